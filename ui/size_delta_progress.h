// A progress bar drawn by the size delta of a rect transform: a value in
// 0 .. 1 maps to a size between _minSize (smallest positive value) and
// _maxSize (1) on one axis, 0 giving size 0; changes are animated by the
// tween library's size-delta tween when they are large enough.
//
//   float seconds = bar->SetValue(0.75f, true, onFilled);   -- from Lua: bar:SetValue(0.75, true, fn)
//   float shown = bar->GetValue();                          // from the bar's size now
//
// The callback is called directly (not through LuaFunctionHelper): an error
// in it reaches the caller, or the tween library's dispatch (logged) when the
// tween completes. A callback whose tween a new value kills is released
// without being called. Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "lua/lua_ref.h"
#include "tween/tween_base.h"

namespace ZuFramework::UIKit {

class SizeDeltaProgress : public engine::Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  // Returns the animation's duration in seconds, 0 when the size was set at once.
  float SetValue(float value, bool playAnim = true, lua::LuaFunctionPtr callback = nullptr);
  // The value the bar's size shows now, in 0 .. 1; 0 without a target. With
  // _maxSize equal to _minSize the last value set.
  float GetValue() const;
  float GetDestValue() const { return _destValue; }

  // Puts the bar on _destValue without animation (size 0 at start).
  void Awake() override;
  void RemapReferences(const engine::CloneMap& map) override;
  // A copy runs no tween of its own until it is given a value.
  std::unique_ptr<engine::Component> Clone() const override;

  // Set in the scene.
  Axis _axis = Axis::Horizontal;
  engine::Handle<ui::RectTransform> _target;
  float _minSize = 0, _maxSize = 0;
  float _minDuration = 0.1f, _maxDuration = 1;
  float _minAnimSize = 2;
  float _destValue = 0;
  tween::TweenPtr _tween;

 private:
  float SizeOnAxis() const;
  engine::Vector2 WithSize(float size) const;
  // Kills the running tween; its callback is released uncalled.
  void KillTween();

  lua::LuaFunctionPtr tweenCallback_;  // the running tween's callback
};

}  // namespace ZuFramework::UIKit
