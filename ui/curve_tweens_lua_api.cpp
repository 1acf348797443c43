/*
 * Makes the Bezier and curve tween classes available to Lua and registers their components as data
 * types. RegisterCurveTweensLuaApi runs one helper per class, each of which binds methods by
 * address or, where C++ overloads or argument types need it, through lambdas.
 * RegisterCurveTweenTypes is a separate step that describes the stored fields of the components,
 * with custom readers and writers for the animation curves because these are held by shared
 * pointer. Neither entry point calls the other.
 */
#include "ui/curve_tweens_lua_api.h"

#include <functional>
#include <memory>
#include <vector>

#include "core/register.h"
#include "engine/component_type.h"
#include "lua/class_builder.h"
#include "lua/delegate.h"
#include "lua/lua_state.h"
#include "ui/bezier.h"
#include "ui/bezier_tweener.h"
#include "ui/normalized_tweener.h"
#include "ui/zu_tween_kit.h"

namespace ZuFramework::UIKit {

namespace {

using engine::GameObject;
using V2 = engine::Vector2;
using V3 = engine::Vector3;
using Points = std::vector<V3>;

// GetPoint is registered five times under one name: once for a table of points and once each for
// 3, 4, 5 and 6 separate points. The lambdas pin down the C++ overload, since the bare address of
// GetPoint would be ambiguous.
void RegisterBezier(lua::LuaState& state) {
  lua::ClassBuilder<Bezier>(state, "ZuFramework.Bezier")
      .StaticMethod("GetPoint", [](const Points& p, float time) { return Bezier::GetPoint(p, time); })
      .StaticMethod("GetPoint", [](V3 a, V3 b, V3 c, float t) { return Bezier::GetPoint(a, b, c, t); })
      .StaticMethod("GetPoint",
                    [](V3 a, V3 b, V3 c, V3 d, float t) { return Bezier::GetPoint(a, b, c, d, t); })
      .StaticMethod("GetPoint",
                    [](V3 a, V3 b, V3 c, V3 d, V3 e, float t) { return Bezier::GetPoint(a, b, c, d, e, t); })
      .StaticMethod("GetPoint", [](V3 a, V3 b, V3 c, V3 d, V3 e, V3 f, float t) {
        return Bezier::GetPoint(a, b, c, d, e, f, t);
      });
}

void RegisterBezierTweener(lua::LuaState& state) {
  using B = BezierTweener;
  // The getters and setters share a name in C++, so lambdas select the one that is meant. The
  // points getter returns its vector by value: changing what it returned does not change the
  // component until it is assigned back. The two forms of To differ in their result as well,
  // because only the one without points returns the Tweener, which is null when the stored points
  // are rejected.
  lua::ClassBuilder<B>(state, "ZuFramework.BezierTweener")
      .Base<engine::Component>()
      .Property(
          "tweenType", [](const B& b) { return b.tweenType(); }, [](B& b, B::TweenType t) { b.tweenType(t); })
      .Property(
          "points", [](const B& b) { return b.points(); }, [](B& b, Points p) { b.points(std::move(p)); })
      .Method("SetPoints", &B::SetPoints)
      .Method("To", [](B& b, float duration, float delay) { return b.To(duration, delay); })
      .Method("To", [](B& b, Points p, float duration, float delay) { b.To(std::move(p), duration, delay); })
      .Method("Kill", &B::Kill)
      .Method("OnComplete", &B::OnComplete);
}

void RegisterNormalizedTweener(lua::LuaState& state) {
  using N = NormalizedTweener;
  lua::ClassBuilder<N>(state, "ZuFramework.NormalizedTweener")
      .Base<engine::Component>()
      .Method("To", &N::To)
      .Method("By", &N::By)
      .Method("Kill", &N::Kill)
      .Method("OnComplete", &N::OnComplete)
      .Method("OnCompleteCS", &N::OnCompleteCS);
}

// A Lua table of points becomes one array the tween shares.
ZuTweenKit::Points Shared(Points p) {
  // In the body Points is the plain vector, while the return type is ZuTweenKit's shared pointer
  // to such an array. Moving the vector in avoids copying the points a second time.
  return std::make_shared<Points>(std::move(p));
}

void RegisterZuTweenKit(lua::LuaState& state) {
  using K = ZuTweenKit;
  // New hands Lua a shared instance, while the other entries are static functions. DORotate is
  // bound twice, with and without the integer mode, and the lambdas choose the overload. The three
  // Bezier calls take the points as a vector and pass them through Shared, because the tween needs
  // the array after the Lua call has returned.
  lua::ClassBuilder<K>(state, "ZuFramework.ZuTweenKit")
      .StaticMethod("New", [] { return std::make_shared<K>(); })
      .StaticMethod("DOMove", &K::DOMove)
      .StaticMethod("DOLocalMove", &K::DOLocalMove)
      .StaticMethod("DOAnchorPos", &K::DOAnchorPos)
      .StaticMethod("DOAnchorPos3D", &K::DOAnchorPos3D)
      .StaticMethod("DOAnchorPosX", &K::DOAnchorPosX)
      .StaticMethod("DOAnchorPosY", &K::DOAnchorPosY)
      .StaticMethod("DOSizeDelta", &K::DOSizeDelta)
      .StaticMethod("DOSizeDeltaX", &K::DOSizeDeltaX)
      .StaticMethod("DOSizeDeltaY", &K::DOSizeDeltaY)
      .StaticMethod("DOText", &K::DOText)
      .StaticMethod("DOPath", &K::DOPath)
      .StaticMethod("DOScale", &K::DOScale)
      .StaticMethod("DOScaleX", &K::DOScaleX)
      .StaticMethod("DOScaleY", &K::DOScaleY)
      .StaticMethod("DORotate", [](GameObject* go, V3 angle, float d) { return K::DORotate(go, angle, d); })
      .StaticMethod("DORotate", [](GameObject* go, V3 angle, int mode,
                                   float d) { return K::DORotate(go, angle, mode, d); })
      .StaticMethod("DOFade", &K::DOFade)
      .StaticMethod("DOCanvasGroupFade", &K::DOCanvasGroupFade)
      .StaticMethod("DOColor", &K::DOColor)
      .StaticMethod("DOMaterialFade", &K::DOMaterialFade)
      .StaticMethod("DOMaterialColor", &K::DOMaterialColor)
      .StaticMethod("DOOffsetMin", &K::DOOffsetMin)
      .StaticMethod("DOOffsetMax", &K::DOOffsetMax)
      .StaticMethod("DOPreferredSize", &K::DOPreferredSize)
      .StaticMethod("DONormalizedPos", &K::DONormalizedPos)
      .StaticMethod("DOHorizontalNormalizedPos", &K::DOHorizontalNormalizedPos)
      .StaticMethod("DOVerticalNormalizedPos", &K::DOVerticalNormalizedPos)
      .StaticMethod("DOFillAmount", &K::DOFillAmount)
      .StaticMethod("DOBezier",
                    [](GameObject* go, Points p, float d) { return K::DOBezier(go, Shared(p), d); })
      .StaticMethod("DOLocalBezier",
                    [](GameObject* go, Points p, float d) { return K::DOLocalBezier(go, Shared(p), d); })
      .StaticMethod("DOAnchorBezier",
                    [](GameObject* go, Points p, float d) { return K::DOAnchorBezier(go, Shared(p), d); })
      .StaticMethod("NoneTo", &K::NoneTo)
      .StaticMethod("ValueTo", &K::ValueTo)
      .StaticMethod("EasedValue", &K::EasedValue);
}

}  // namespace

void RegisterCurveTweensLuaApi(lua::LuaState& state) {
  RegisterBezier(state);
  RegisterBezierTweener(state);
  RegisterNormalizedTweener(state);
  RegisterZuTweenKit(state);
}

// Describes which members of each component are stored as data. Run-time state such as the
// BezierTweener's tween, callback and rectangle transform is not listed, so it is neither read nor
// written here.
void RegisterCurveTweenTypes(di::TypeRegistry& registry) {
  using engine::ComponentType;
  const char* ns = "ZuFramework";
  auto& m = registry.Module(Core::kModuleName);
  using B = BezierTweener;
  m.Class<B>("BezierTweener", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<B>().Field("_tweenType", &B::_tweenType).Field("_points", &B::_points));
  using N = NormalizedTweener;
  // Makes the reader and writer for one curve member, so the three axes share the same code. The
  // member pointer is captured by value because both lambdas outlive this call.
  auto curve = [](CurvePtr N::*member) {
    return std::pair{[member](N& n, const engine::FieldValue& v) {
                       // Each read makes a new curve, so components read from the same data do not
                       // share one and can be changed separately.
                       n.*member = std::make_shared<engine::AnimationCurve>(v.As<engine::AnimationCurve>());
                     },
                     [member](const N& n, const engine::FieldOutput& out) {
                       // A curve that is not set is written as JSON null, since there is nothing
                       // to dereference.
                       return n.*member ? out.Encode(*(n.*member)) : nlohmann::json();
                     }};
  };
  auto nType = ComponentType::Of<N>().Field("_tweenType", &N::_tweenType);
  // Adds the fields _curveX, _curveY and _curveZ, each tied to its own member through the pair.
  for (auto [name, member] : {std::pair{"_curveX", &N::_curveX}, std::pair{"_curveY", &N::_curveY},
                              std::pair{"_curveZ", &N::_curveZ}}) {
    auto [read, write] = curve(member);
    nType.CustomField<N>(name, read, write);
  }
  // The type is moved into the attribute, so every field has to be added before this line.
  m.Class<N>("NormalizedTweener", ns).Base<engine::Component>().NoFactory().Attribute(std::move(nType));
  // The authoring helpers: templates only, no script class.
  using E = NormalizedTweenerEditor;
  auto eType = ComponentType::Of<E>()
                   .Field("tweenType", &E::tweenType)
                   .Field("startValue", &E::startValue)
                   .Field("endValue", &E::endValue)
                   .Field("duration", &E::duration)
                   .Field("delay", &E::delay)
                   .Field("play", &E::play)
                   .Field("reset", &E::reset);
  // The same conversion as above, written out again because the earlier lambda accepts only
  // members of NormalizedTweener. There are two curves here, x and y, and an unset one is again
  // written as null.
  for (auto [name, member] : {std::pair{"curveX", &E::curveX}, std::pair{"curveY", &E::curveY}}) {
    eType.CustomField<E>(
        name,
        [member](E& e, const engine::FieldValue& v) {
          e.*member = std::make_shared<engine::AnimationCurve>(v.As<engine::AnimationCurve>());
        },
        [member](const E& e, const engine::FieldOutput& out) {
          return e.*member ? out.Encode(*(e.*member)) : nlohmann::json();
        });
  }
  m.Class<E>("NormalizedTweenerEditor", ns).Base<engine::Component>().NoFactory().Attribute(std::move(eType));
  using C = NormalizedTweenerController;
  // All four members are plain values, so no custom reader or writer is needed.
  m.Class<C>("NormalizedTweenerController", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<C>()
                     .Field("play", &C::play)
                     .Field("reset", &C::reset)
                     .Field("timeScale", &C::timeScale)
                     .Field("time", &C::time));
}

}  // namespace ZuFramework::UIKit
