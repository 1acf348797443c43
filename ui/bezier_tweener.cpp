/*
 * Drives an object's position along a Bezier curve. To checks the points and starts a linear tween
 * through CurveMotion, whose progress comes back to Step, which evaluates the curve and writes the
 * position; the end comes back to Completed, which calls the Lua callback and drops it. The
 * component owns that callback and disposes it when it is replaced, used or left over at
 * destruction.
 */
#include "ui/bezier_tweener.h"

#include "engine/game_object.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"
#include "ui/bezier.h"
#include "ui/curve_motion.h"

namespace ZuFramework::UIKit {

namespace {
CurveMotion::Kind KindOf(BezierTweener::TweenType type) {
  switch (type) {
    case BezierTweener::TweenType::Postion:
      return CurveMotion::Kind::WorldPosition;
    case BezierTweener::TweenType::LocalPostion:
      return CurveMotion::Kind::LocalPosition;
    default:
      return CurveMotion::Kind::Anchored;  // 1 and any other value
  }
}
}  // namespace

IZuLogger& BezierTweener::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("BezierTweener");
  return *logger;
}

std::shared_ptr<Tweener> BezierTweener::To(float duration, float delay) {
  ZU_DCHECK_MAIN_THREAD();
  if (_points.size() < 3 || _points.size() > 6) {
    s_logger().Error("Points can't be null, and it's length must be in the range [3, 6]");
    return nullptr;
  }
  // The old tween is stopped only after the points passed the check, and before the new one is
  // stored; otherwise both would write the position.
  if (_tween) _tween->Kill();
  _tween = CurveMotion::Start<BezierTweener>(
      this, duration, delay, [](BezierTweener& b, float t) { b.Step(t); },
      [](BezierTweener& b) { b.Completed(); });
  return std::make_shared<Tweener>(_tween);
}

void BezierTweener::To(std::vector<engine::Vector3> points, float duration, float delay) {
  // The new points are stored before the count is checked, so they stay in place even when no
  // motion starts.
  _points = std::move(points);
  To(duration, delay);
}

void BezierTweener::Kill(bool complte) {
  ZU_DCHECK_MAIN_THREAD();
  if (_tween) _tween->Kill(complte);
}

void BezierTweener::OnComplete(lua::LuaFunctionPtr func) {
  ZU_DCHECK_MAIN_THREAD();
  // Setting the same function again must not dispose it, since it is about to be stored once more.
  if (_onComplete != func) LuaFunctionHelper::Dispose(_onComplete);
  _onComplete = std::move(func);
}

void BezierTweener::Step(float t) {
  _currentValue = Bezier::GetPoint(_points, t);
  CurveMotion::Write(KindOf(_tweenType), *gameObject(), _rectTransform, _currentValue);
}

void BezierTweener::Completed() {
  // Cleared before the callback runs, so that a callback which calls To keeps the new tween;
  // clearing it afterwards would lose that one.
  _tween = nullptr;
  LuaFunctionHelper::Call(_onComplete);
  LuaFunctionHelper::Dispose(_onComplete);
  _onComplete = nullptr;
}

void BezierTweener::Awake() {
  _rectTransform = gameObject()->GetComponent<ui::RectTransform>();
}

// The tween is not killed here; the target check set by CurveMotion::Start ends it.
void BezierTweener::OnDestroy() {
  LuaFunctionHelper::Dispose(_onComplete);
  _onComplete = nullptr;
}

std::unique_ptr<engine::Component> BezierTweener::Clone() const {
  auto copy = std::make_unique<BezierTweener>();
  // Only the settings are copied. The callback and the running tween stay with the source, so the
  // Lua function keeps one owner.
  copy->_tweenType = _tweenType;
  copy->_points = _points;
  return copy;
}

}  // namespace ZuFramework::UIKit
