/*
 * Turns a value into a size on one axis and sets it at once or through a tween. SetValue first
 * kills the running tween, then stores the clamped target and compares it with the value read back
 * from the bar's present size, so an interrupted animation continues from where the bar stands.
 */
#include "ui/size_delta_progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/mathf.h"
#include "script/lua_function_helper.h"
#include "tween/property_tweens.h"

namespace ZuFramework::UIKit {

namespace {

// Calls the callback straight through its reference, so that an error passes
// on, and releases it whether or not the call failed.
void CallAndRelease(const lua::LuaFunctionPtr& callback) {
  if (!callback || callback->IsReleased()) return;
  try {
    callback->Call();
  } catch (...) {
    LuaFunctionHelper::Dispose(callback);
    throw;
  }
  LuaFunctionHelper::Dispose(callback);
}

}  // namespace

float SizeDeltaProgress::SizeOnAxis() const {
  const engine::Vector2 size = _target->sizeDelta();
  return _axis == Axis::Horizontal ? size.x : size.y;
}

engine::Vector2 SizeDeltaProgress::WithSize(float size) const {
  engine::Vector2 out = _target->sizeDelta();
  (_axis == Axis::Horizontal ? out.x : out.y) = size;
  return out;
}

void SizeDeltaProgress::KillTween() {
  if (_tween) _tween->Kill(false);
  _tween.reset();
  if (tweenCallback_) LuaFunctionHelper::Dispose(std::exchange(tweenCallback_, nullptr));
}

float SizeDeltaProgress::GetValue() const {
  if (!_target) return 0;
  const float range = _maxSize - _minSize;
  // Equal sizes (the defaults) have no value of their own to show.
  if (range == 0) return _destValue;
  return engine::Mathf::Clamp01((SizeOnAxis() - _minSize) / range);
}

float SizeDeltaProgress::SetValue(float value, bool playAnim, lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  if (!_target) return 0;
  KillTween();
  float size;
  // Written as a negated test so that NaN, for which every comparison is false, lands here too.
  if (!(value > 0)) {  // below 0 (or not a number): empty
    value = 0;
    size = 0;
  } else {
    value = std::min(value, 1.0f);
    // With sizes 20 and 220, 0.5 gives 20 + 0.5 * 200 = 120. A tiny positive value gives about 20,
    // but 0 gives 0.
    size = _minSize + value * (_maxSize - _minSize);
  }
  _destValue = value;

  if (playAnim) {
    const float d = std::fabs(GetValue() - value);
    // With sizes 20 and 220 and default durations, going from 0.25 to 0.75 gives d = 0.5: 100
    // units reach the minimum of 2, and the tween lasts 0.1 + 0.5 * 0.9 = 0.55 seconds.
    if (d * (_maxSize - _minSize) >= _minAnimSize) {
      const float duration = _minDuration + std::min(d, 1.0f) * (_maxDuration - _minDuration);
      _tween = tween::props::SizeDelta(_target.Get(), WithSize(size), duration, false);
      if (callback) {
        tweenCallback_ = callback;
        _tween->OnComplete([callback] { CallAndRelease(callback); });
      }
      return duration;
    }
  }
  _target->SetSizeDelta(WithSize(size));
  CallAndRelease(callback);
  return 0;
}

void SizeDeltaProgress::Awake() {
  SetValue(_destValue, false, nullptr);
}

void SizeDeltaProgress::RemapReferences(const engine::CloneMap& map) {
  _target = map.Map(_target);
}

std::unique_ptr<engine::Component> SizeDeltaProgress::Clone() const {
  auto copy = CloneOf(*this);
  // A shared tween would let the copy's next SetValue kill the original's animation.
  static_cast<SizeDeltaProgress&>(*copy)._tween.reset();
  static_cast<SizeDeltaProgress&>(*copy).tweenCallback_.reset();
  return copy;
}

}  // namespace ZuFramework::UIKit
