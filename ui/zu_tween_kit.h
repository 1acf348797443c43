// ZuTweenKit: one-call tweens for the scripts. Each shortcut finds the
// component of the object that carries the property, starts the tween
// library's tween of it with the library's defaults and returns it wrapped,
// ready for chained settings. A missing component is std::invalid_argument
// "<shortcut>: no <component>" (a Lua error in the script); no tween starts.
//
//   ZuTweenKit.DOLocalMove(go, Vector3(0, 2, 0), 0.5):SetEase(Tween.Ease.OutBack)
//   ZuTweenKit.NoneTo(1):OnComplete(function() print("a second later") end)
//   ZuTweenKit.ValueTo(function(v) label.text = tostring(v) end, 0, 100, 2)
//
// The Bezier shortcuts share the caller's point array: changing its elements
// while the tween runs changes the path. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"
#include "ui/tween.h"

namespace engine {
class GameObject;
}

namespace ZuFramework::UIKit {

class ZuTweenKit {
 public:
  using V2 = engine::Vector2;
  using V3 = engine::Vector3;
  using TweenerPtr = std::shared_ptr<Tweener>;
  using SequencePtr = std::shared_ptr<Sequence>;
  using Points = std::shared_ptr<std::vector<V3>>;

  static TweenerPtr DOMove(engine::GameObject* go, V3 pos, float duration);
  static TweenerPtr DOLocalMove(engine::GameObject* go, V3 pos, float duration);
  static TweenerPtr DOAnchorPos(engine::GameObject* go, V2 pos, float duration);
  static TweenerPtr DOAnchorPos3D(engine::GameObject* go, V3 pos, float duration);
  static TweenerPtr DOAnchorPosX(engine::GameObject* go, float x, float duration);
  static TweenerPtr DOAnchorPosY(engine::GameObject* go, float y, float duration);
  static TweenerPtr DOSizeDelta(engine::GameObject* go, V3 sizeDelta, float duration);
  static TweenerPtr DOSizeDeltaX(engine::GameObject* go, float width, float duration);
  static TweenerPtr DOSizeDeltaY(engine::GameObject* go, float hight, float duration);
  static TweenerPtr DOText(engine::GameObject* go, std::string endValue, float duration);
  static TweenerPtr DOPath(engine::GameObject* go, std::vector<V3> pathNodes, float duration);
  static TweenerPtr DOScale(engine::GameObject* go, V3 scale, float duration);
  static TweenerPtr DOScaleX(engine::GameObject* go, float x, float duration);
  static TweenerPtr DOScaleY(engine::GameObject* go, float y, float duration);
  static TweenerPtr DORotate(engine::GameObject* go, V3 angle, float duration);
  static TweenerPtr DORotate(engine::GameObject* go, V3 angle, int rotateMode, float duration);
  static TweenerPtr DOFade(engine::GameObject* go, float alpha, float duration);
  static TweenerPtr DOCanvasGroupFade(engine::GameObject* go, float alpha, float duration);
  static TweenerPtr DOColor(engine::GameObject* go, engine::Color color, float duration);
  static SequencePtr DOMaterialFade(engine::GameObject* go, const std::string& property, float alpha,
                                    float duration);
  static SequencePtr DOMaterialColor(engine::GameObject* go, const std::string& property, engine::Color color,
                                     float duration);
  static TweenerPtr DOOffsetMin(engine::GameObject* go, V2 offsetMin, float duration);
  static TweenerPtr DOOffsetMax(engine::GameObject* go, V2 offsetMax, float duration);
  static TweenerPtr DOPreferredSize(engine::GameObject* go, V2 size, float duration, bool snapping);
  static TweenerPtr DONormalizedPos(engine::GameObject* go, V2 endValue, float duration, bool snapping);
  static TweenerPtr DOHorizontalNormalizedPos(engine::GameObject* go, float endValue, float duration,
                                              bool snapping);
  static TweenerPtr DOVerticalNormalizedPos(engine::GameObject* go, float endValue, float duration,
                                            bool snapping);
  static TweenerPtr DOFillAmount(engine::GameObject* go, float endValue, float duration);
  static TweenerPtr DOBezier(engine::GameObject* go, Points points, float duration);
  static TweenerPtr DOLocalBezier(engine::GameObject* go, Points points, float duration);
  static TweenerPtr DOAnchorBezier(engine::GameObject* go, Points points, float duration);

  static TweenerPtr NoneTo(float duration);
  static TweenerPtr ValueTo(lua::LuaFunctionPtr setter, double startValue, double endValue, float duration);
  static float EasedValue(float from, float to, float normalizedTime, std::uint32_t ease);
};

}  // namespace ZuFramework::UIKit
