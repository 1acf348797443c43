#include "script/u_behaviour_s_protecter.h"

#include <algorithm>

#include "engine/game_object.h"
#include "script/u_behaviour_s.h"

namespace ZuFramework {

IZuLogger& UBehaviourSProtecter::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("UBehaviourSProtecter");
  return *logger;
}

void UBehaviourSProtecter::SetHostObject(engine::GameObject* host) {
  s_host = host;
}

UBehaviourSProtecter* UBehaviourSProtecter::getInstance() {
  if (UBehaviourSProtecter* live = s_instance.Get()) return live;
  engine::GameObject* host = s_host.Get();
  if (host == nullptr) {
    // A scene started without the launch object (a GameManager entry, a
    // tool) still gets its sweeps: the protector makes its own persistent home.
    host = engine::GameObject::Create("UBehaviourSProtecter");
    engine::DontDestroyOnLoad(host);
  }
  UBehaviourSProtecter* made = host->AddComponent<UBehaviourSProtecter>();
  s_instance = made;
  return made;
}

void UBehaviourSProtecter::Awake() {
  s_instance = this;
  StartRoutine(SweepLoop());
}

void UBehaviourSProtecter::OnDestroy() {
  // The components still listed keep their instances until they are destroyed themselves.
  for (Leaker& leaker : leakersList_) {
    if (!leaker.component && leaker.lua) leaker.lua->DestroyStep();
  }
  leakersList_.clear();
}

engine::Routine UBehaviourSProtecter::SweepLoop() {
  for (;;) {
    co_await engine::WaitForSeconds{kSweepSeconds};
    Sweep();
  }
}

void UBehaviourSProtecter::Sweep() {
  for (std::size_t i = leakersList_.size(); i-- > 0;) {
    Leaker& leaker = leakersList_[i];
    if (!leaker.component) {
      std::shared_ptr<UBehaviourLuaSide> lua = std::move(leaker.lua);
      leakersList_.erase(leakersList_.begin() + static_cast<std::ptrdiff_t>(i));
      if (lua) lua->DestroyStep();
    } else if (leaker.component->HasAwake()) {
      leakersList_.erase(leakersList_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void UBehaviourSProtecter::registerLeaker(UBehaviourS* component) {
  if (component == nullptr) return;
  leakersList_.push_back({component, component->luaSide()});
}

void UBehaviourSProtecter::removeLeaker(UBehaviourS* component) {
  auto found = std::find_if(leakersList_.begin(), leakersList_.end(),
                            [component](const Leaker& l) { return l.component.Get() == component; });
  if (found != leakersList_.end()) leakersList_.erase(found);
}

void UBehaviourSProtecter::ResetForTests() {
  s_instance.Reset();
  s_host.Reset();
}

}  // namespace ZuFramework
