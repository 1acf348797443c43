// BezierTweener: moves its object along the Bezier curve of its points (3 to
// 6) with a linear 0-to-1 library tween, as anchored, local or world
// position, and calls one Lua function once when the motion completes.
//
//   local bt = go:GetComponent("BezierTweener")
//   bt:OnComplete(function() print("landed") end)
//   bt:To({Vector3(0,0,0), Vector3(1,2,0), Vector3(2,0,0)}, 0.5, 0)
//
// The points are read at every step: changing them during the motion
// changes the path. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/zu_logger.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"
#include "tween/value_tween.h"
#include "ui/tween.h"

namespace ZuFramework::UIKit {

class BezierTweener : public engine::Component {
 public:
  enum class TweenType : std::int32_t { AnchoredPos = 1, LocalPostion = 2, Postion = 3 };

  static IZuLogger& s_logger();

  TweenType _tweenType = TweenType::AnchoredPos;
  std::vector<engine::Vector3> _points;
  engine::Handle<ui::RectTransform> _rectTransform;
  engine::Vector3 _currentValue{0, 0, 0};
  lua::LuaFunctionPtr _onComplete;
  std::shared_ptr<::tween::ValueTween> _tween;

  TweenType tweenType() const { return _tweenType; }
  void tweenType(TweenType type) { _tweenType = type; }
  const std::vector<engine::Vector3>& points() const { return _points; }
  void points(std::vector<engine::Vector3> points) { _points = std::move(points); }
  void SetPoints(std::vector<engine::Vector3> points) { _points = std::move(points); }

  // Null (and an error logged, a running tween left going) when the points
  // are not 3 to 6.
  std::shared_ptr<Tweener> To(float duration, float delay);
  // Sets the points, then as above; returns nothing.
  void To(std::vector<engine::Vector3> points, float duration, float delay);
  void Kill(bool complte);
  void OnComplete(lua::LuaFunctionPtr func);

  void Awake() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void Step(float t);
  void Completed();
};

}  // namespace ZuFramework::UIKit
