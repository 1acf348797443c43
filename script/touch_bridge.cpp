#include "script/touch_bridge.h"

#include <vector>

#include "lua/stack.h"
#include "touch/gestures.h"

namespace ZuFramework {

namespace {

bool OverGui(const touch::Finger& f) {
  return f.isOverGui || f.startedOverGui;
}

template <class E>
void Unsubscribe(E& event, engine::EventToken& token) {
  if (token != 0) event.Remove(token);
  token = 0;
}

}  // namespace

void TouchBridge::Awake() {
  s_instance = this;
}

void TouchBridge::OnDestroy() {
  Detach();
  if (s_instance == this) s_instance = nullptr;
}

void TouchBridge::Initialize(lua::LuaTablePtr touchManager) {
  // Attaching twice would deliver every event twice and leave the earlier
  // table held after one detach: let the earlier attachment go first.
  Detach();
  _touchManager = std::move(touchManager);
  using touch::Gestures;
  downToken_ =
      Gestures::OnFingerDown().Add([this](const touch::FingerPtr& f) { OnFinger("onFingerDown", f, false); });
  upToken_ =
      Gestures::OnFingerUp().Add([this](const touch::FingerPtr& f) { OnFinger("onFingerUp", f, false); });
  tapToken_ =
      Gestures::OnFingerTap().Add([this](const touch::FingerPtr& f) { OnFinger("onFingerTap", f, false); });
  swipeToken_ = Gestures::OnFingerSwipe().Add(
      [this](const touch::FingerPtr& f) { OnFinger("onFingerSwipe", f, true); });
  gestureToken_ =
      Gestures::OnGesture().Add([this](const std::vector<touch::FingerPtr>& fingers) { OnGesture(fingers); });
}

void TouchBridge::Detach() {
  if (_touchManager) {
    if (_touchManager->IsAlive()) _touchManager->Release();
    _touchManager = nullptr;
  }
  using touch::Gestures;
  Unsubscribe(Gestures::OnFingerDown(), downToken_);
  Unsubscribe(Gestures::OnFingerUp(), upToken_);
  Unsubscribe(Gestures::OnFingerTap(), tapToken_);
  Unsubscribe(Gestures::OnFingerSwipe(), swipeToken_);
  Unsubscribe(Gestures::OnGesture(), gestureToken_);
}

void TouchBridge::OnFinger(const char* function, const touch::FingerPtr& finger, bool withSwipeDelta) const {
  if (!_touchManager || OverGui(*finger)) return;
  if (withSwipeDelta) {
    _touchManager->CallMethod(function, finger->screenPosition, finger->swipeScreenDelta());
  } else {
    _touchManager->CallMethod(function, finger->screenPosition);
  }
}

void TouchBridge::OnGesture(const std::vector<touch::FingerPtr>& fingers) const {
  if (!_touchManager) return;
  for (const auto& f : fingers) {
    if (OverGui(*f)) return;
  }
  _touchManager->CallMethod("onFingerGesture", fingers);
}

}  // namespace ZuFramework
