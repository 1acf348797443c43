/*
 * Builds tweens that animate one property of a game object, or a bare value, over a duration. A
 * shortcut first resolves its target through Object, which checks the thread and the object, then
 * passes the transform or component to a property tween maker and wraps the result as a Tweener.
 * The offset and Bezier shortcuts instead build generic tweens whose closures hold handles,
 * because the target may be destroyed while the tween runs. The material shortcuts return a
 * Sequence with one child per material. Shortcut names travel along so that an error can say which
 * call lacked its target.
 */
#include "ui/zu_tween_kit.h"

#include <functional>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "lua/lua.h"
#include "tasks/main_thread_check.h"
#include "tween/property_tweens.h"
#include "ui/bezier.h"

namespace ZuFramework::UIKit {

namespace props = ::tween::props;
using TweenerPtr = ZuTweenKit::TweenerPtr;
using V2 = engine::Vector2;
using V3 = engine::Vector3;

namespace {

// Callers get the Tweener wrapper and not the library's own tween, so each shortcut that returns a
// TweenerPtr ends here.
TweenerPtr Wrap(std::shared_ptr<::tween::ValueTween> t) {
  return std::make_shared<Tweener>(std::move(t));
}

// The common gate of the shortcuts that take an object: the thread check comes first, then a null
// object raises an error that names the shortcut. Past this call the object may be dereferenced.
engine::GameObject& Object(engine::GameObject* go, const char* shortcut) {
  ZU_DCHECK_MAIN_THREAD();
  if (go == nullptr) props::ThrowNoTarget(shortcut, "GameObject");
  return *go;
}

engine::Transform* TransformOf(engine::GameObject* go, const char* shortcut) {
  return Object(go, shortcut).transform();
}

template <class C>
C* Find(engine::GameObject* go, const char* shortcut) {
  // Only the object is checked here. A missing component comes back as null, which the caller must
  // test or hand on to a tween maker together with the shortcut's name.
  return Object(go, shortcut).GetComponent<C>();
}

// The material shortcuts: one tween per shared material, all at 0.
template <class Make>
ZuTweenKit::SequencePtr PerMaterial(engine::GameObject* go, const char* shortcut, Make make) {
  auto* renderer = Find<engine::MeshRenderer>(go, shortcut);
  if (renderer == nullptr) props::ThrowNoTarget(shortcut, "Renderer");
  auto sequence = std::make_shared<Sequence>();
  // Every child starts at 0, so they run side by side: three materials with a duration of 2 give a
  // sequence of length 2, not 6. A renderer without materials gives an empty sequence.
  for (const auto& material : renderer->materials()) {
    // The Tweener is a local that dies at the end of each pass, so its address is good only during
    // Insert.
    Tweener child(make(material));
    sequence->Insert(0, &child);
  }
  return sequence;
}

// The offset shortcuts: a generic 2D tween on the rectangle transform found once.
TweenerPtr Offset(engine::GameObject* go, V2 end, float duration, bool max, const char* shortcut) {
  auto* rect = Find<ui::RectTransform>(go, shortcut);
  if (rect == nullptr) props::ThrowNoTarget(shortcut, "RectTransform");
  // The closures below outlive this call, so they hold a handle that turns false when the
  // component is destroyed, not the raw pointer.
  engine::Handle<ui::RectTransform> handle(rect);
  auto t = ::tween::Tween::To<V2>(
      [handle, max]() -> V2 {
        if (!handle) return {0, 0};
        return max ? handle->offsetMax() : handle->offsetMin();
      },
      [handle, max](V2 v) {
        if (!handle) return;
        if (max) {
          handle->SetOffsetMax(v);
        } else {
          handle->SetOffsetMin(v);
        }
      },
      end, duration);
  // The same test as in the getter and setter, given to the tween so that it can find out for
  // itself that its target is gone.
  t->SetTargetCheck([handle] { return static_cast<bool>(handle); });
  return Wrap(t);
}

// Which position the Bezier setter writes; Anchored is the one choice that needs a rect transform.
enum class Space { World, Local, Anchored };

// The Bezier shortcuts: a float tween 0..1 whose value picks the point.
TweenerPtr AlongBezier(engine::GameObject* go, ZuTweenKit::Points points, float duration, Space space,
                       const char* shortcut) {
  // Must come before the rect transform look-up below, which dereferences go without a test of its
  // own.
  engine::Transform* transform = TransformOf(go, shortcut);
  // The setter dereferences the list at every step, so a null one becomes an empty one here.
  if (!points) points = std::make_shared<std::vector<V3>>();
  engine::Handle<engine::Transform> handle(transform);
  engine::Handle<ui::RectTransform> rect(go->GetComponent<ui::RectTransform>());
  // Copied into a string because the setter may need the name long after this call has returned.
  std::string name = shortcut;
  // The getter gives 0 whatever the object's position, so the object starts at the curve's own
  // first point and does not travel there from where it stands.
  auto t = ::tween::Tween::To<float>(
      [] { return 0.0f; },
      [handle, rect, points, space, name](float v) {
        if (!handle) return;
        // The list is shared, not copied, so a caller who edits it while the tween runs changes
        // the rest of the path.
        const V3 p = Bezier::GetPoint(*points, v);
        if (space == Space::World) {
          handle->SetPosition(p);
        } else if (space == Space::Local) {
          handle->SetLocalPosition(p);
        } else if (rect) {
          rect->SetAnchoredPosition3D(p);
        } else {
          // Raised from the setter, so DOAnchorBezier returns normally for an object without a
          // rect transform, and the error appears when the tween first writes a position.
          throw std::invalid_argument(name + ": the transform is not a RectTransform");
        }
      },
      1.0f, duration);
  t->SetTargetCheck([handle] { return static_cast<bool>(handle); });
  return Wrap(t);
}

const std::function<void(float)>& NothingSetter() {
  static const std::function<void(float)> setter = [](float) {};
  return setter;
}

}  // namespace

TweenerPtr ZuTweenKit::DOMove(engine::GameObject* go, V3 pos, float duration) {
  // The false is the snapping flag, which DOPreferredSize and the normalized-position shortcuts
  // leave to their callers; the move, anchor and size-delta shortcuts keep it off.
  return Wrap(props::Move(TransformOf(go, "DOMove"), pos, duration, false, "DOMove"));
}

TweenerPtr ZuTweenKit::DOLocalMove(engine::GameObject* go, V3 pos, float duration) {
  return Wrap(props::LocalMove(TransformOf(go, "DOLocalMove"), pos, duration, false, "DOLocalMove"));
}

TweenerPtr ZuTweenKit::DOAnchorPos(engine::GameObject* go, V2 pos, float duration) {
  return Wrap(
      props::AnchorPos(Find<ui::RectTransform>(go, "DOAnchorPos"), pos, duration, false, "DOAnchorPos"));
}

TweenerPtr ZuTweenKit::DOAnchorPos3D(engine::GameObject* go, V3 pos, float duration) {
  return Wrap(props::AnchorPos3D(Find<ui::RectTransform>(go, "DOAnchorPos3D"), pos, duration, false,
                                 "DOAnchorPos3D"));
}

TweenerPtr ZuTweenKit::DOAnchorPosX(engine::GameObject* go, float x, float duration) {
  // Axis 0 is x and axis 1 is y, as in the scale shortcuts; for normalized positions they mean
  // horizontal and vertical.
  return Wrap(props::AnchorPosAxis(Find<ui::RectTransform>(go, "DOAnchorPosX"), 0, x, duration, false,
                                   "DOAnchorPosX"));
}

TweenerPtr ZuTweenKit::DOAnchorPosY(engine::GameObject* go, float y, float duration) {
  return Wrap(props::AnchorPosAxis(Find<ui::RectTransform>(go, "DOAnchorPosY"), 1, y, duration, false,
                                   "DOAnchorPosY"));
}

TweenerPtr ZuTweenKit::DOSizeDelta(engine::GameObject* go, V3 sizeDelta, float duration) {
  // Only x and y are used; the z of the argument is dropped.
  return Wrap(props::SizeDelta(Find<ui::RectTransform>(go, "DOSizeDelta"), {sizeDelta.x, sizeDelta.y},
                               duration, false, "DOSizeDelta"));
}

TweenerPtr ZuTweenKit::DOSizeDeltaX(engine::GameObject* go, float width, float duration) {
  auto* rect = Find<ui::RectTransform>(go, "DOSizeDeltaX");
  const float height = rect ? rect->sizeDelta().y : 0;  // the height now, kept for the whole tween
  // The target covers both axes: a 100 by 50 size delta with a width of 300 aims at 300 by 50.
  // With no rect transform the height of 0 is only a filler, and the null goes on to the tween
  // maker.
  return Wrap(props::SizeDelta(rect, {width, height}, duration, false, "DOSizeDeltaX"));
}

TweenerPtr ZuTweenKit::DOSizeDeltaY(engine::GameObject* go, float hight, float duration) {
  auto* rect = Find<ui::RectTransform>(go, "DOSizeDeltaY");
  // Read when the shortcut is called, not when the tween starts, so a width changed in between is
  // not picked up.
  const float width = rect ? rect->sizeDelta().x : 0;
  return Wrap(props::SizeDelta(rect, {width, hight}, duration, false, "DOSizeDeltaY"));
}

TweenerPtr ZuTweenKit::DOText(engine::GameObject* go, std::string endValue, float duration) {
  return Wrap(props::TypeText(Find<ui::Text>(go, "DOText"), std::move(endValue), duration, true, "DOText"));
}

TweenerPtr ZuTweenKit::DOPath(engine::GameObject* go, std::vector<V3> pathNodes, float duration) {
  // A Catmull-Rom curve runs through its nodes, so the object visits the given points themselves.
  return Wrap(props::Path(TransformOf(go, "DOPath"), std::move(pathNodes), duration,
                          ::tween::PathType::CatmullRom, ::tween::PathMode::Full3D, 10, "DOPath"));
}

TweenerPtr ZuTweenKit::DOScale(engine::GameObject* go, V3 scale, float duration) {
  return Wrap(props::Scale(TransformOf(go, "DOScale"), scale, duration, "DOScale"));
}

TweenerPtr ZuTweenKit::DOScaleX(engine::GameObject* go, float x, float duration) {
  return Wrap(props::ScaleAxis(TransformOf(go, "DOScaleX"), 0, x, duration, "DOScaleX"));
}

TweenerPtr ZuTweenKit::DOScaleY(engine::GameObject* go, float y, float duration) {
  return Wrap(props::ScaleAxis(TransformOf(go, "DOScaleY"), 1, y, duration, "DOScaleY"));
}

TweenerPtr ZuTweenKit::DORotate(engine::GameObject* go, V3 angle, float duration) {
  // Mode 0 is the default. With three arguments the last one is the duration, so DORotate(go,
  // angle, 1) sets a duration of 1, not a mode.
  return DORotate(go, angle, 0, duration);
}

TweenerPtr ZuTweenKit::DORotate(engine::GameObject* go, V3 angle, int rotateMode, float duration) {
  // The cast does not check the number, so callers must pass a value that RotateMode defines.
  return Wrap(props::Rotate(TransformOf(go, "DORotate"), angle, duration,
                            static_cast<::tween::RotateMode>(rotateMode), "DORotate"));
}

TweenerPtr ZuTweenKit::DOFade(engine::GameObject* go, float alpha, float duration) {
  return Wrap(props::Fade(Find<ui::Graphic>(go, "DOFade"), alpha, duration, "DOFade"));
}

TweenerPtr ZuTweenKit::DOCanvasGroupFade(engine::GameObject* go, float alpha, float duration) {
  engine::GameObject& object = Object(go, "DOCanvasGroupFade");
  auto* group = object.GetComponent<ui::CanvasGroup>();
  // A missing group is added on the spot, so this shortcut works on an object without one. The new
  // group stays on the object after the tween ends.
  if (group == nullptr) group = object.AddComponent<ui::CanvasGroup>();
  return Wrap(props::Fade(group, alpha, duration, "DOCanvasGroupFade"));
}

TweenerPtr ZuTweenKit::DOColor(engine::GameObject* go, engine::Color color, float duration) {
  return Wrap(props::Color(Find<ui::Graphic>(go, "DOColor"), color, duration, "DOColor"));
}

ZuTweenKit::SequencePtr ZuTweenKit::DOMaterialFade(engine::GameObject* go, const std::string& property,
                                                   float alpha, float duration) {
  // Capturing by reference is enough because PerMaterial calls the lambda before it returns and
  // does not keep it.
  return PerMaterial(go, "DOMaterialFade", [&](const engine::MaterialPtr& m) {
    return props::MaterialFade(m, property, alpha, duration, "DOMaterialFade");
  });
}

ZuTweenKit::SequencePtr ZuTweenKit::DOMaterialColor(engine::GameObject* go, const std::string& property,
                                                    engine::Color color, float duration) {
  return PerMaterial(go, "DOMaterialColor", [&](const engine::MaterialPtr& m) {
    return props::MaterialColor(m, property, color, duration, "DOMaterialColor");
  });
}

TweenerPtr ZuTweenKit::DOOffsetMin(engine::GameObject* go, V2 offsetMin, float duration) {
  // The flag picks the corner: false tweens offsetMin, true, as in DOOffsetMax, tweens offsetMax.
  return Offset(go, offsetMin, duration, false, "DOOffsetMin");
}

TweenerPtr ZuTweenKit::DOOffsetMax(engine::GameObject* go, V2 offsetMax, float duration) {
  return Offset(go, offsetMax, duration, true, "DOOffsetMax");
}

TweenerPtr ZuTweenKit::DOPreferredSize(engine::GameObject* go, V2 size, float duration, bool snapping) {
  return Wrap(props::PreferredSize(Find<ui::LayoutElement>(go, "DOPreferredSize"), size, duration, snapping,
                                   "DOPreferredSize"));
}

TweenerPtr ZuTweenKit::DONormalizedPos(engine::GameObject* go, V2 endValue, float duration, bool snapping) {
  return Wrap(props::NormalizedPos(Find<ui::ScrollRect>(go, "DONormalizedPos"), endValue, duration, snapping,
                                   "DONormalizedPos"));
}

TweenerPtr ZuTweenKit::DOHorizontalNormalizedPos(engine::GameObject* go, float endValue, float duration,
                                                 bool snapping) {
  return Wrap(props::NormalizedPosAxis(Find<ui::ScrollRect>(go, "DOHorizontalNormalizedPos"), 0, endValue,
                                       duration, snapping, "DOHorizontalNormalizedPos"));
}

TweenerPtr ZuTweenKit::DOVerticalNormalizedPos(engine::GameObject* go, float endValue, float duration,
                                               bool snapping) {
  return Wrap(props::NormalizedPosAxis(Find<ui::ScrollRect>(go, "DOVerticalNormalizedPos"), 1, endValue,
                                       duration, snapping, "DOVerticalNormalizedPos"));
}

TweenerPtr ZuTweenKit::DOFillAmount(engine::GameObject* go, float endValue, float duration) {
  return Wrap(props::FillAmount(Find<ui::Image>(go, "DOFillAmount"), endValue, duration, "DOFillAmount"));
}

TweenerPtr ZuTweenKit::DOBezier(engine::GameObject* go, Points points, float duration) {
  return AlongBezier(go, std::move(points), duration, Space::World, "DOBezier");
}

TweenerPtr ZuTweenKit::DOLocalBezier(engine::GameObject* go, Points points, float duration) {
  return AlongBezier(go, std::move(points), duration, Space::Local, "DOLocalBezier");
}

TweenerPtr ZuTweenKit::DOAnchorBezier(engine::GameObject* go, Points points, float duration) {
  return AlongBezier(go, std::move(points), duration, Space::Anchored, "DOAnchorBezier");
}

TweenerPtr ZuTweenKit::NoneTo(float duration) {
  // No object is involved, so Object never runs and the thread check is made here.
  ZU_DCHECK_MAIN_THREAD();
  // Runs from 0 to 1 and writes nothing, which leaves a tween that only takes up time.
  return Wrap(::tween::Tween::To<float>([] { return 0.0f; }, NothingSetter(), 1.0f, duration));
}

TweenerPtr ZuTweenKit::ValueTo(lua::LuaFunctionPtr setter, double startValue, double endValue,
                               float duration) {
  ZU_DCHECK_MAIN_THREAD();
  // Keeps the current value between steps, since there is no target to read it from. It is a
  // double like Lua's own numbers: 16777217 stays exact here, while a float would round it.
  struct Holder {
    double value;
    lua::LuaFunctionPtr setter;
  };
  // The holder, and so the Lua function, goes with the tween when the library drops it.
  auto holder = std::make_shared<Holder>(Holder{startValue, std::move(setter)});
  return Wrap(::tween::Tween::To<double>([holder] { return holder->value; },
                                         [holder](double v) {
                                           // Stored before the script is called, so the getter
                                           // reports the new value even when the call raises an
                                           // error. Without a setter the value still advances.
                                           holder->value = v;
                                           if (holder->setter)
                                             holder->setter->Call(v);  // an error goes on to the library
                                         },
                                         endValue, duration));
}

float ZuTweenKit::EasedValue(float from, float to, float normalizedTime, std::uint32_t ease) {
  // Works out one value without creating a tween: from 10 to 20 at time 0.5, a linear ease gives
  // 15. The ease number is cast unchecked, so it must be one that Ease defines.
  return ::tween::Tween::EasedValue(from, to, normalizedTime, static_cast<::tween::Ease>(ease));
}

}  // namespace ZuFramework::UIKit
