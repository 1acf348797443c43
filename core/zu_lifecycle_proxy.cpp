#include "core/zu_lifecycle_proxy.h"

#include <random>

#include "engine/console.h"
#include "engine/engine.h"

namespace ZuFramework {

namespace {
std::string ObjectName(const engine::Component& c) {
  return c.gameObject() ? c.gameObject()->name() : std::string();
}
}  // namespace

ZuLifecycleProxy::ZuLifecycleProxy() = default;

void ZuLifecycleProxy::PostConstruct() {
  // The scene object is known only once the component is attached.
  engine::Console::Log(ObjectName(*this) + "ZuLifecycleProxy created ");
}

void ZuLifecycleProxy::Startup() {
  engine::Console::Log("ZuFramework Startup");
  std::random_device seed;
  std::uniform_int_distribution<int> pick(0, 2147483646);
  engine::GameObject* holder =
      engine::GameObject::Create("ZuLifecycleProxy[" + std::to_string(pick(seed)) + "]");
  engine::DontDestroyOnLoad(holder);
  holder->SetHidden(true);
  s_instance = holder->AddComponent<ZuLifecycleProxy>();
}

void ZuLifecycleProxy::Shutdown() {
  engine::Console::Log("ZuFramework Shutdown");
  ZuLifecycleProxy* instance = s_instance;
  s_instance = nullptr;
  if (instance) engine::DestroyImmediate(instance);
}

void ZuLifecycleProxy::Relay(engine::Event<>& event, const char* name) {
  engine::Console::Log(ObjectName(*this) + "ZuLifecycleProxy " + name);
  try {
    event.Invoke();
  } catch (const std::exception& e) {
    engine::Console::Log(e.what());
  } catch (...) {
    engine::Console::Log("unknown error");
  }
}

void ZuLifecycleProxy::Reset() {
  Relay(OnReset, "Reset");
}
void ZuLifecycleProxy::Awake() {
  Relay(OnAwake, "Awake");
}
void ZuLifecycleProxy::OnEnable() {
  Relay(OnEnabled, "OnEnable");
}
void ZuLifecycleProxy::Start() {
  Relay(OnStart, "Start");
}
void ZuLifecycleProxy::OnDisable() {
  Relay(OnDisabled, "OnDisable");
}
void ZuLifecycleProxy::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
  Relay(OnDestroyed, "OnDestroy");
}

}  // namespace ZuFramework
