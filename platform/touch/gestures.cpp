#include "touch/gestures.h"

#include <algorithm>
#include <exception>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/graphic_raycaster.h"

namespace touch {

namespace {

struct State {
  engine::Event<const FingerPtr&> down, up, tap, swipe;
  engine::Event<const std::vector<FingerPtr>&> gesture;
  std::vector<FingerPtr> fingers;  // down now, and those that went up this frame
  TouchSettings settings;
  engine::Engine* attached = nullptr;
};

State& S() {
  static State state;
  return state;
}

bool OverGui(engine::Vector2 at) {
  return !ui::GraphicRaycaster::RaycastAll(at).empty();
}

template <class E, class A>
void Raise(E& event, const A& argument) {
  try {
    event.Invoke(argument);
  } catch (...) {
    engine::Console::Exception(std::current_exception());
  }
}

FingerPtr Find(int index) {
  for (auto& f : S().fingers) {
    if (f->index == index && f->set) return f;
  }
  return nullptr;
}

// How a release reads: a short, short-moving one is a tap; a quick, long one a swipe.
void Judge(Finger& f, const TouchSettings& s) {
  float distance = engine::Vector2::Distance(f.screenPosition, f.startScreenPosition);
  f.tap = f.age <= s.tapSeconds && f.farthest <= s.tapDistance;
  f.swipe = !f.tap && f.age <= s.swipeSeconds && distance >= s.swipeDistance;
}

}  // namespace

engine::Event<const FingerPtr&>& Gestures::OnFingerDown() {
  Attach();
  return S().down;
}

engine::Event<const FingerPtr&>& Gestures::OnFingerUp() {
  Attach();
  return S().up;
}

engine::Event<const FingerPtr&>& Gestures::OnFingerTap() {
  Attach();
  return S().tap;
}

engine::Event<const FingerPtr&>& Gestures::OnFingerSwipe() {
  Attach();
  return S().swipe;
}

engine::Event<const std::vector<FingerPtr>&>& Gestures::OnGesture() {
  Attach();
  return S().gesture;
}

std::vector<FingerPtr> Gestures::Fingers() {
  std::vector<FingerPtr> out;
  for (const auto& f : S().fingers) {
    if (f->set) out.push_back(f);
  }
  return out;
}

TouchSettings& Gestures::Settings() {
  return S().settings;
}

void Gestures::Attach() {
  engine::Engine* engine = engine::Engine::Current();
  State& s = S();
  // A subscriber leaving while the engine is destroyed (an OnDisable) must
  // not hook the dying engine again: the next engine may reuse its address.
  if (engine == nullptr || engine->isDisposing() || engine == s.attached) return;
  s.attached = engine;
  s.fingers.clear();
  engine->AddFrameStep(engine::FrameStepPoint::EarlyUpdate, &Gestures::Update);
  engine->disposing().Add([] {
    S().attached = nullptr;
    S().fingers.clear();
  });
}

void Gestures::ResetForTests() {
  State& s = S();
  s.down.Clear();
  s.up.Clear();
  s.tap.Clear();
  s.swipe.Clear();
  s.gesture.Clear();
  s.fingers.clear();
  s.settings = {};
}

void Gestures::Update() {
  State& s = S();
  double dt = engine::Time::unscaledDeltaTime();
  std::erase_if(s.fingers, [](const FingerPtr& f) { return !f->set; });
  for (auto& f : s.fingers) {
    f->down = f->tap = f->swipe = false;
    f->lastScreenPosition = f->screenPosition;
    f->age += dt;
  }
  for (const engine::Touch& t : engine::Input::touches()) {
    if (t.phase == engine::TouchPhase::Began) {
      auto f = std::make_shared<Finger>();
      f->index = t.fingerId;
      f->screenPosition = f->startScreenPosition = f->lastScreenPosition = t.position;
      f->down = true;
      f->isOverGui = f->startedOverGui = OverGui(t.position);
      s.fingers.push_back(f);
      continue;
    }
    FingerPtr f = Find(t.fingerId);
    if (f == nullptr) continue;  // went down before the library was attached
    f->screenPosition = t.position;
    f->farthest = std::max(f->farthest, engine::Vector2::Distance(t.position, f->startScreenPosition));
    f->isOverGui = OverGui(t.position);
    if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) {
      f->set = false;
      f->up = true;
      if (t.phase == engine::TouchPhase::Ended) Judge(*f, s.settings);
    }
  }
  // A copy: subscribers may touch the library.
  std::vector<FingerPtr> fingers = s.fingers;
  for (const auto& f : fingers) {
    if (f->down) Raise(s.down, f);
  }
  for (const auto& f : fingers) {
    if (!f->up) continue;
    if (f->tap) Raise(s.tap, f);
    if (f->swipe) Raise(s.swipe, f);
    Raise(s.up, f);
  }
  std::vector<FingerPtr> set = Fingers();
  if (!set.empty()) Raise(s.gesture, set);
}

}  // namespace touch
