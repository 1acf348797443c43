/*
 * Keeps a control's pointer and selection flags in step with UI events. A press on an active,
 * interactable control asks the event system to select the object; selected_ itself changes only
 * in OnSelect, OnDeselect and OnDisable.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace ui {

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::Awake() {
  RectTransform::GetOrAdd(gameObject());
  // A graphic already assigned is kept; only an empty handle is filled from the object.
  if (!targetGraphic_) targetGraphic_ = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = false;
  // The event system is cleared only if it still names this object, so a selection that has moved
  // elsewhere survives.
  if (selected_ && EventSystem::current() != nullptr &&
      EventSystem::current()->currentSelectedGameObject() == gameObject())
    EventSystem::current()->SetSelectedGameObject(nullptr);
  selected_ = false;
}

void Selectable::Select() {
  if (EventSystem::current() != nullptr) EventSystem::current()->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  pointerDown_ = true;
  Select();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // No interactable check here, so a control switched off during a press still drops its pressed
  // state.
  pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
}

void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
}

void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
}

}  // namespace ui
