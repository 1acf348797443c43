// The scroll view: a content rectangle moved inside a viewport (or the
// scroll view's own rectangle), read and placed through its normalized
// position per axis: 0 puts the content's left (bottom) edge on the
// viewport's, 1 its right (top) edge on the viewport's.
//
//   scroll->SetContent(list); scroll->SetViewport(view);
//   scroll->SetVerticalNormalizedPosition(1);        // the top of the content shows
//   scroll->onValueChanged()->AddListener(ui::MakeAction([](engine::Vector2 p) { ... }));
//
// Writes are clamped to 0 .. 1 and do nothing on an axis where the content
// is not larger than the viewport. A drag moves the content with the pointer
// on the axes it scrolls, kept inside the content's ends
// (scroll_rect_drag.cpp); a derived component may override the four drag
// handlers. There is no inertia and no elasticity.
// onValueChanged runs once per change: at once for a write that moves the
// content, and at LateUpdate for a move or resize made by anyone else.
// docs/ui-engine.md gives the mapping. Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/drag_handlers.h"
#include "engine/ui/ui_event.h"
#include "engine/vector.h"

namespace ui {

class RectTransform;

class ScrollRect : public engine::Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  ScrollRect() = default;
  // A copy has the original's settings and a value-changed event of its own
  // (what derived views copy from too).
  ScrollRect(const ScrollRect& other);

  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* content);
  RectTransform* viewport() const { return viewport_.Get(); }
  void SetViewport(RectTransform* viewport);
  // The viewport, or the scroll view's own rect transform without one.
  RectTransform* viewRect() const;
  // Whether a drag scrolls along the axis (writes of the normalized position
  // do not look at them).
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }

  // (viewport's min - content's min) / (content's size - viewport's size) on
  // each axis, in the view's space; 0 where the content is not larger.
  engine::Vector2 normalizedPosition() const;
  float horizontalNormalizedPosition() const { return Normalized(0); }
  float verticalNormalizedPosition() const { return Normalized(1); }
  // Not a number is std::invalid_argument.
  void SetNormalizedPosition(engine::Vector2 position);
  void SetHorizontalNormalizedPosition(float value);
  void SetVerticalNormalizedPosition(float value);

  // No inertia: always zero; StopMovement has nothing to stop.
  engine::Vector2 velocity() const { return {}; }
  void StopMovement() {}

  const UIEventPtr<engine::Vector2>& onValueChanged() const { return onValueChanged_; }

  // Dragging: the content follows the pointer from where the drag began.
  bool isDragging() const { return dragging_; }
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

  void Awake() override;
  void OnEnable() override { Record(); }
  void LateUpdate() override;
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  struct Bounds {
    engine::Vector2 min, max;
    bool operator==(const Bounds&) const = default;
  };
  bool Measure(Bounds* view, Bounds* content) const;
  float Normalized(int axis) const;
  // Moves the content so that the axis reads the value; whether it moved.
  bool Place(int axis, float value);
  // Moves the content by a shift in the view's space.
  void MoveContent(engine::Vector2 shift);
  // The screen point in the view's space; false when it is not on its plane.
  bool ViewPoint(engine::Vector2 screen, engine::Vector2* point) const;
  void Finish(engine::Vector2 before);
  void Record();

  engine::Handle<RectTransform> content_;
  engine::Handle<RectTransform> viewport_;
  bool horizontal_ = true, vertical_ = true;
  UIEventPtr<engine::Vector2> onValueChanged_ = std::make_shared<UIEvent<engine::Vector2>>();
  Bounds lastView_, lastContent_;
  bool dragging_ = false;
  engine::Vector2 dragStartPointer_, dragStartContentMin_;
};

}  // namespace ui
