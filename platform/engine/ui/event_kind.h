// One kind of UI event sent to an object's handlers of that kind, for code
// that forwards an event it received (a touch passed on to the objects
// below the one that took it).
//
//   for (const ui::RaycastResult& hit : ui::EventSystem::current()->RaycastAll(data.position))
//     ui::ExecuteEventKind(hit.gameObject.Get(), data, ui::PointerEventKind::Down);
#pragma once

#include "engine/game_object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"

namespace ui {

enum class PointerEventKind { Down, Up, Click, Submit };

// Calls the active and enabled components of target that handle the kind
// (ExecuteEvents::Execute); whether there was one.
inline bool ExecuteEventKind(engine::GameObject* target, PointerEventData& data, PointerEventKind kind) {
  switch (kind) {
    case PointerEventKind::Down:
      return ExecuteEvents::Execute(target, data, &IPointerDownHandler::OnPointerDown);
    case PointerEventKind::Up:
      return ExecuteEvents::Execute(target, data, &IPointerUpHandler::OnPointerUp);
    case PointerEventKind::Click:
      return ExecuteEvents::Execute(target, data, &IPointerClickHandler::OnPointerClick);
    case PointerEventKind::Submit: {
      BaseEventData& base = data;
      return ExecuteEvents::Execute(target, base, &ISubmitHandler::OnSubmit);
    }
  }
  return false;
}

}  // namespace ui
