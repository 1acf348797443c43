// NormalizedTweener: moves or rotates its object from a start value to an end
// value with a shaping curve per axis (set in the scene), over a linear
// 0-to-1 library tween, and calls one Lua function once at completion.
// NormalizedTweenerEditor and NormalizedTweenerController are the authoring
// helpers of the same motion (play, reset, scrub); the scripts do not see them.
//
//   local nt = go:GetComponent("NormalizedTweener")
//   nt:OnComplete(function() print("there") end)
//   nt:To(Vector3(5, 0, 0), 0.5, 0)     -- from where it is now
//   nt:By(Vector3(0, 0, 0), 0.5, 0)     -- from (0,0,0) to where it is now
//
// A curve left unset is an error at the first step (the tween library logs it
// and kills the tween; no completion). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/zu_logger.h"
#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"
#include "tween/value_tween.h"
#include "ui/tween.h"

namespace ZuFramework::UIKit {

using CurvePtr = std::shared_ptr<engine::AnimationCurve>;

class NormalizedTweener : public engine::Component {
 public:
  enum class TweenType : std::int32_t { AnchoredPos = 0, LocalPostion = 1, Postion = 2, Rotation = 3 };

  TweenType _tweenType = TweenType::AnchoredPos;
  CurvePtr _curveX, _curveY, _curveZ;
  engine::Handle<ui::RectTransform> _rectTransform;
  engine::Vector3 _startValue{0, 0, 0}, _endValue{0, 0, 0}, _currentValue{0, 0, 0};
  lua::LuaFunctionPtr _onComplete;
  std::function<void()> _onEndCS;
  std::shared_ptr<::tween::ValueTween> _tween;

  std::shared_ptr<Tweener> To(engine::Vector3 endValue, float duration, float delay);
  std::shared_ptr<Tweener> By(engine::Vector3 startValue, float duration, float delay);
  void Kill(bool complte);
  void OnComplete(lua::LuaFunctionPtr func);
  void OnCompleteCS(std::function<void()> action) { _onEndCS = std::move(action); }

  void Awake() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  std::shared_ptr<Tweener> Run(float duration, float delay);
  void Step(float t);
  void Completed();
};

class NormalizedTweenerEditor : public engine::Component {
 public:
  enum class TweenType : std::int32_t { AnchoredPos = 0, LocalPostion = 1, Postion = 2 };

  static IZuLogger& s_logger();

  TweenType tweenType = TweenType::AnchoredPos;
  CurvePtr curveX, curveY;
  engine::Vector2 startValue{0, 0}, endValue{0, 0};
  float duration = 0.5f;
  float delay = 0;
  bool play = false;
  bool reset = false;
  engine::Vector2 _currentValue{0, 0};
  engine::Handle<ui::RectTransform> _rectTransform;
  std::shared_ptr<::tween::ValueTween> _tween;
  // The editor of the template this object was made from; only the
  // authoring tool links it.
  engine::Handle<NormalizedTweenerEditor> _prefabScript;

  // Shows the motion at normalised time t, without a tween.
  void ShowAt(float t);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void Play();
  void Write(engine::Vector2 value);
};

class NormalizedTweenerController : public engine::Component {
 public:
  bool play = false;
  bool reset = false;
  float timeScale = 1;
  float time = 0;
  float _currentTime = 0;
  std::vector<engine::Handle<NormalizedTweenerEditor>> _editors;

  void Awake() override;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace ZuFramework::UIKit
