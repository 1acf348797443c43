// Rectangles, canvases and the event system for the scripts.
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/lua/lua_api_parts.h"
#include "engine/ui/rect_transform.h"
#include "lua/class_builder.h"

namespace ui::lua_api {

namespace {

using engine::Vector2;
using engine::Vector3;
using R = RectTransform;

// Copies the four corners in order into a vector, which the script sees as a sequence counted from
// 1: the C++ corner 0 (x min, y min) is corners[1] and corner 2 (x max, y max) is corners[3].
std::vector<Vector3> Corners(const std::array<Vector3, 4>& c) {
  return {c.begin(), c.end()};
}

// Binds the rectangle class, then its static helpers. Where a setter is bound by member pointer,
// its own check for finite values also guards writes that come from a script.
void RegisterRectTransform(lua::LuaState& state) {
  using R = RectTransform;
  // rect has a getter and no setter, because it is worked out from the anchors, sizeDelta, pivot
  // and the parent's rectangle; a script changes it through those.
  lua::ClassBuilder<R>(state, "Engine.UI.RectTransform")
      .Base<engine::Component>()
      .StaticMethod("GetOrAdd", [](engine::GameObject* go) { return R::GetOrAdd(go); })
      .Property("anchorMin", &R::anchorMin, &R::SetAnchorMin)
      .Property("anchorMax", &R::anchorMax, &R::SetAnchorMax)
      .Property("pivot", &R::pivot, &R::SetPivot)
      .Property("sizeDelta", &R::sizeDelta, &R::SetSizeDelta)
      .Property("anchoredPosition", &R::anchoredPosition, &R::SetAnchoredPosition)
      .Property("anchoredPosition3D", &R::anchoredPosition3D, &R::SetAnchoredPosition3D)
      .Property("offsetMin", &R::offsetMin, &R::SetOffsetMin)
      .Property("offsetMax", &R::offsetMax, &R::SetOffsetMax)
      .Property("rect", &R::rect)
      .Method("GetLocalCorners", [](const R& r) { return Corners(r.GetLocalCorners()); })
      .Method("GetWorldCorners", [](const R& r) { return Corners(r.GetWorldCorners()); })
      .Method("SetSizeWithCurrentAnchors",
              [](R& r, int axis, float size) {
                // The comparison folds the script's number to 0 or 1 before the cast, so an axis
                // of 7 counts as 1 and raises no error.
                r.SetSizeWithCurrentAnchors(static_cast<R::Axis>(axis != 0), size);
              })
      .Method("SetInsetAndSizeFromParentEdge",
              [](R& r, int edge, float inset, float size) {
                // The check has to come before the cast. The C++ method compares against the named
                // edges, so a number such as 4 would match none of them and be placed as a
                // vertical edge measured from the start.
                if (edge < 0 || edge > 3)
                  throw std::invalid_argument("SetInsetAndSizeFromParentEdge: edge 0 .. 3");
                // From here the number is 0 to 3; the method itself still refuses an inset or size
                // that is not finite.
                r.SetInsetAndSizeFromParentEdge(static_cast<R::Edge>(edge), inset, size);
              })
      .Method("SetAsFirstSibling", &R::SetAsFirstSibling)
      .Method("SetAsLastSibling", &R::SetAsLastSibling);

  // The camera argument of the rectangle forms is accepted and not used:
  // every canvas here is a screen overlay. WorldToScreenPoint projects
  // through a camera when it is given one.
  lua::ClassBuilder<RectTransformUtility>(state, "Engine.UI.RectTransformUtility")
      .StaticMethod(
          "ScreenPointToLocalPointInRectangle",
          [](R* rect, Vector2 point, engine::Component*) {
            // The script gets two results, a flag and a point, in place of the C++ out parameter.
            // The point is filled in only when the rectangle's plane is met, so callers must look
            // at the flag first.
            Vector2 local;
            // The null test comes first because the C++ function takes a reference; a nil
            // rectangle gives false.
            bool ok = rect != nullptr &&
                      RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, point, &local);
            return std::make_tuple(ok, local);
          },
          lua::Defaults(static_cast<engine::Component*>(nullptr)))
      .StaticMethod(
          "RectangleContainsScreenPoint",
          [](R* rect, Vector2 point, engine::Component*) {
            // A nil rectangle contains no point, so the script gets false and no error.
            return rect != nullptr && RectTransformUtility::RectangleContainsScreenPoint(*rect, point);
          },
          lua::Defaults(static_cast<engine::Component*>(nullptr)))
      .StaticMethod("WorldToScreenPoint", [](engine::Component* camera, Vector3 world) {
        // The cast gives null for nil and also for a component that is not a camera. Both then
        // take the overlay path, where the world point (1, 2, 10) reads as the screen point (1,
        // 2).
        return RectTransformUtility::WorldToScreenPoint(dynamic_cast<engine::Camera*>(camera), world);
      });
}

// Binds the components that size and place children. Enum values cross to the scripts as plain
// numbers, so the setters check them before casting.
void RegisterLayoutComponents(lua::LuaState& state) {
  using E = LayoutElement;
  lua::ClassBuilder<E>(state, "Engine.UI.LayoutElement")
      .Base<engine::Component>()
      .Property("preferredWidth", &E::preferredWidth, &E::SetPreferredWidth)
      .Property("preferredHeight", &E::preferredHeight, &E::SetPreferredHeight);

  using G = HorizontalOrVerticalLayoutGroup;
  // What the horizontal and vertical groups share is bound once on this base; the two classes
  // below add no members of their own.
  lua::ClassBuilder<G>(state, "Engine.UI.HorizontalOrVerticalLayoutGroup")
      .Base<engine::Component>()
      .PushAsRuntimeClass()
      .Method("SetPadding",
              [](G& g, int left, int right, int top, int bottom) {
                // The braces fill the padding by position, so the argument order left, right, top,
                // bottom must stay in line with the fields of the type that SetPadding takes.
                g.SetPadding({left, right, top, bottom});
              })
      .Property("spacing", &G::spacing, &G::SetSpacing)
      .Property(
          "childAlignment", [](const G& g) { return static_cast<int>(g.childAlignment()); },
          [](G& g, int a) {
            // A number outside 0 to 8 throws before the cast, so a bad value such as 9 leaves the
            // group's alignment as it was.
            if (a < 0 || a > 8) throw std::invalid_argument("childAlignment: 0 .. 8");
            g.SetChildAlignment(static_cast<TextAnchor>(a));
          })
      .Property("childControlWidth", &G::childControlWidth, &G::SetChildControlWidth)
      .Property("childControlHeight", &G::childControlHeight, &G::SetChildControlHeight)
      .Property("childForceExpandWidth", &G::childForceExpandWidth, &G::SetChildForceExpandWidth)
      .Property("childForceExpandHeight", &G::childForceExpandHeight, &G::SetChildForceExpandHeight);
  lua::ClassBuilder<HorizontalLayoutGroup>(state, "Engine.UI.HorizontalLayoutGroup").Base<G>();
  lua::ClassBuilder<VerticalLayoutGroup>(state, "Engine.UI.VerticalLayoutGroup").Base<G>();

  using F = ContentSizeFitter;
  // Turns a script number into a fit mode and refuses everything but 0 and 2, so 1 throws as well.
  // The setters below capture it by value because they run long after this local has gone.
  auto mode = [](int m) {
    if (m != 0 && m != 2)
      throw std::invalid_argument("ContentSizeFitter: fit 0 (unconstrained) or 2 (preferred)");
    return static_cast<F::FitMode>(m);
  };
  lua::ClassBuilder<F>(state, "Engine.UI.ContentSizeFitter")
      .Base<engine::Component>()
      .Property(
          "horizontalFit", [](const F& f) { return static_cast<int>(f.horizontalFit()); },
          [mode](F& f, int m) { f.SetHorizontalFit(mode(m)); })
      .Property(
          "verticalFit", [](const F& f) { return static_cast<int>(f.verticalFit()); },
          [mode](F& f, int m) { f.SetVerticalFit(mode(m)); });

  // The two functions treat nil at different places: the immediate rebuild takes a reference, so
  // nil is dropped here, while the marking function takes a pointer and is handed the nil as it
  // is.
  lua::ClassBuilder<LayoutRebuilder>(state, "Engine.UI.LayoutRebuilder")
      .StaticMethod("ForceRebuildLayoutImmediate",
                    [](R* rect) {
                      if (rect != nullptr) LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
                    })
      .StaticMethod("MarkLayoutForRebuild", [](R* rect) { LayoutRebuilder::MarkLayoutForRebuild(rect); });
}

// Binds the canvas, its scaler, the canvas group and the raycaster, nearly all by member pointers,
// so the rules for the values are those of the C++ setters.
void RegisterCanvases(lua::LuaState& state) {
  // referencePixelsPerUnit, isRootCanvas and rootCanvas can only be read here. The layer name
  // setter takes its string by value, so it can move the text on into the canvas.
  lua::ClassBuilder<Canvas>(state, "Engine.UI.Canvas")
      .Base<engine::Component>()
      .Property(
          "sortingLayerName", [](const Canvas& c) { return c.sortingLayerName(); },
          [](Canvas& c, std::string name) { c.SetSortingLayerName(std::move(name)); })
      .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
      .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
      .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor)
      .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
      .Property("isRootCanvas", &Canvas::isRootCanvas)
      .Property("rootCanvas", &Canvas::rootCanvas)
      .StaticMethod("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);

  using S = CanvasScaler;
  // scaleFactor and referencePixelsPerUnit share their names with properties of Canvas but belong
  // to the scaler; here a script can also write referencePixelsPerUnit, which it cannot on Canvas.
  lua::ClassBuilder<S>(state, "Engine.UI.CanvasScaler")
      .Base<engine::Component>()
      .Property("uiScaleMode", &S::uiScaleMode, &S::SetUiScaleMode)
      .Property("scaleFactor", &S::scaleFactor, &S::SetScaleFactor)
      .Property("referenceResolution", &S::referenceResolution, &S::SetReferenceResolution)
      .Property("screenMatchMode", &S::screenMatchMode, &S::SetScreenMatchMode)
      .Property("matchWidthOrHeight", &S::matchWidthOrHeight, &S::SetMatchWidthOrHeight)
      .Property("referencePixelsPerUnit", &S::referencePixelsPerUnit, &S::SetReferencePixelsPerUnit);

  using G = CanvasGroup;
  lua::ClassBuilder<G>(state, "Engine.UI.CanvasGroup")
      .Base<engine::Component>()
      .Property("alpha", &G::alpha, &G::SetAlpha)
      .Property("interactable", &G::interactable, &G::SetInteractable)
      .Property("blocksRaycasts", &G::blocksRaycasts, &G::SetBlocksRaycasts)
      .Property("ignoreParentGroups", &G::ignoreParentGroups, &G::SetIgnoreParentGroups);

  // No members are bound beyond what the component base offers.
  lua::ClassBuilder<GraphicRaycaster>(state, "Engine.UI.GraphicRaycaster").Base<engine::Component>();
}

// Copies a result into shared ownership, so a script can keep it after the event data or hit list
// it came from has changed or gone. Two reads of the same property give two separate copies.
std::shared_ptr<RaycastResult> Shared(const RaycastResult& r) {
  return std::make_shared<RaycastResult>(r);
}

// Binds the event data and the event system. The base event data is registered before the pointer
// data that names it as its base.
void RegisterEvents(lua::LuaState& state) {
  // Plain fields are wrapped in lambdas that read them, with no setters, so a script cannot alter
  // a result. gameObject goes through Get to hand out the object and not the handle.
  lua::ClassBuilder<RaycastResult>(state, "Engine.UI.RaycastResult")
      .Property("gameObject", [](const RaycastResult& r) { return r.gameObject.Get(); })
      .Property("isValid", &RaycastResult::isValid)
      .Property("depth", [](const RaycastResult& r) { return r.depth; })
      .Property("sortingLayer", [](const RaycastResult& r) { return r.sortingLayer; })
      .Property("sortingOrder", [](const RaycastResult& r) { return r.sortingOrder; })
      .Property("screenPosition", [](const RaycastResult& r) { return r.screenPosition; })
      .Property("index", [](const RaycastResult& r) { return r.index; });

  // used has no setter; a script marks an event through Use, which the pointer data below
  // inherits.
  lua::ClassBuilder<BaseEventData>(state, "Engine.UI.BaseEventData")
      .Property("used", &BaseEventData::used)
      .Method("Use", &BaseEventData::Use);

  using P = PointerEventData;
  // Every property here is read-only, so listeners can look at a press or drag but not redirect
  // it. The button goes out as a number, and the two raycasts go out as copies made by Shared.
  lua::ClassBuilder<P>(state, "Engine.UI.PointerEventData")
      .Base<BaseEventData>()
      .Property("pointerId", [](const P& p) { return p.pointerId; })
      .Property("button", [](const P& p) { return static_cast<int>(p.button); })
      .Property("position", [](const P& p) { return p.position; })
      .Property("delta", [](const P& p) { return p.delta; })
      .Property("pressPosition", [](const P& p) { return p.pressPosition; })
      .Property("pointerCurrentRaycast", [](const P& p) { return Shared(p.pointerCurrentRaycast); })
      .Property("pointerPressRaycast", [](const P& p) { return Shared(p.pointerPressRaycast); })
      .Property("pointerEnter", [](const P& p) { return p.pointerEnter.Get(); })
      .Property("pointerPress", [](const P& p) { return p.pointerPress.Get(); })
      .Property("rawPointerPress", [](const P& p) { return p.rawPointerPress.Get(); })
      .Property("pointerDrag", [](const P& p) { return p.pointerDrag.Get(); })
      .Property("dragging", [](const P& p) { return p.dragging; })
      // Every canvas is a screen overlay, so no camera took the press.
      .Property("pressEventCamera", [](const P&) { return std::optional<bool>(); })
      .Property("eligibleForClick", [](const P& p) { return p.eligibleForClick; })
      .Property("clickCount", [](const P& p) { return p.clickCount; })
      .Property("clickTime", [](const P& p) { return p.clickTime; });

  // The selected object is read as a property but changed through SetSelectedGameObject;
  // pixelDragThreshold can be written directly.
  lua::ClassBuilder<EventSystem>(state, "Engine.UI.EventSystem")
      .Base<engine::Component>()
      .StaticProperty("current", [] { return EventSystem::current(); })
      .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
      .Property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold)
      .Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject)
      .Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject)
      .Method("RaycastAll", [](const EventSystem& e, Vector2 at) {
        // Each hit is copied into its own shared object, because the list that RaycastAll returned
        // ends with the loop. The order of the hits is kept, and no hits give an empty list.
        std::vector<std::shared_ptr<RaycastResult>> out;
        for (const auto& hit : e.RaycastAll(at)) out.push_back(Shared(hit));
        return out;
      });

  lua::ClassBuilder<EventTrigger>(state, "Engine.UI.EventTrigger").Base<engine::Component>();
}

}  // namespace

// Expects engine::Component to be registered already, since many of the classes bound here name it
// as their base.
void RegisterLayout(lua::LuaState& state) {
  RegisterRectTransform(state);
  RegisterLayoutComponents(state);
  RegisterCanvases(state);
  RegisterEvents(state);
}

}  // namespace ui::lua_api
