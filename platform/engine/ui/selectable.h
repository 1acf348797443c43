// Selectable: the base of the UI controls (button, toggle, slider, dropdown,
// input field): an interactable switch that canvas groups above can veto, a
// target graphic, the pointer state, and selection on a press.
//
//   auto* button = object->AddComponent<ui::Button>();
//   button->SetInteractable(false);            // clicks do nothing now
//   bool can = button->IsInteractable();       // its own switch and the canvas groups
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"

namespace ui {

class Selectable : public engine::Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // Its own switch, and no canvas group above turns interaction off.
  bool IsInteractable() const;
  bool IsActive() const { return isActiveAndEnabled(); }

  // The graphic that shows the control's state; the object's own graphic by default.
  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }

  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool hasSelection() const { return selected_; }
  // Makes it the event system's selected object.
  void Select();

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;

  void Awake() override;
  void OnDisable() override;
  void RemapReferences(const engine::CloneMap& map) override { targetGraphic_ = map.Map(targetGraphic_); }

 protected:
  Selectable() = default;
  // A copy keeps the settings, not the state.
  Selectable(const Selectable& other)
      : engine::Component(other), interactable_(other.interactable_), targetGraphic_(other.targetGraphic_) {}

 private:
  bool interactable_ = true;
  engine::Handle<Graphic> targetGraphic_;
  bool pointerInside_ = false, pointerDown_ = false, selected_ = false;
};

}  // namespace ui
