// The UI events a component can handle, and how the event system delivers
// them to the components of an object.
//
//   class Glow : public engine::Component, public ui::IPointerEnterHandler {
//     void OnPointerEnter(ui::PointerEventData& data) override { ... }
//   };
//   ui::ExecuteEvents::Execute(target, data, &ui::IPointerClickHandler::OnPointerClick);
//
// A handler is called while its component is active and enabled. An
// exception from a handler is written to the console and the other handlers
// still run. Main thread only.
#pragma once

#include <exception>
#include <vector>

#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui/event_data.h"

namespace ui {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSubmit(BaseEventData& data) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData& data) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData& data) = 0;
};

struct ExecuteEvents {
  // The active and enabled components of the object that handle H.
  template <class H>
  static std::vector<engine::Handle<engine::Component>> Handlers(const engine::GameObject* target) {
    std::vector<engine::Handle<engine::Component>> out;
    if (target == nullptr || target->IsDestroyed() || !target->activeInHierarchy()) return out;
    for (engine::Component* c : target->components()) {
      if (dynamic_cast<H*>(c) != nullptr && c->isActiveAndEnabled()) out.emplace_back(c);
    }
    return out;
  }

  // Calls the handlers of the object; whether there was one.
  template <class H, class D>
  static bool Execute(engine::GameObject* target, D& data, void (H::*method)(D&)) {
    auto handlers = Handlers<H>(target);
    for (auto& handle : handlers) {
      engine::Component* c = handle.Get();
      if (c == nullptr || !c->isActiveAndEnabled()) continue;
      try {
        (dynamic_cast<H*>(c)->*method)(data);
      } catch (...) {
        engine::Console::Exception(std::current_exception());
      }
    }
    return !handlers.empty();
  }

  // The object itself or the nearest one above it with a handler of H.
  template <class H>
  static engine::GameObject* GetEventHandler(engine::GameObject* target) {
    for (engine::Transform* t = target != nullptr ? target->transform() : nullptr; t != nullptr;
         t = t->parent()) {
      if (!Handlers<H>(t->gameObject()).empty()) return t->gameObject();
    }
    return nullptr;
  }

  // Delivers to the nearest object from target up that handles H; that object, or null.
  template <class H, class D>
  static engine::GameObject* ExecuteHierarchy(engine::GameObject* target, D& data, void (H::*method)(D&)) {
    engine::GameObject* handler = GetEventHandler<H>(target);
    if (handler != nullptr) Execute(handler, data, method);
    return handler;
  }
};

}  // namespace ui
