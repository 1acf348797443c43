// The UI event system: each frame it takes the engine's touch pointers,
// raycasts each over the canvases and sends the objects under it pointer
// enter, exit, down, up and click, moves the selection on a press, and
// carries drags (engine/ui/drag_handlers.h).
//
//   engine::GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
//   engine::Input::PressPointer(0, {540, 960});
//   engine.Tick();                                // enter, then down, on what lies under (540, 960)
//   engine::Input::ReleasePointer(0);
//   engine.Tick();                                // up, click (when released over the pressed object), exit
//
// docs/ui-engine.md gives the routing. One event system works at a time: the
// one enabled last. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/input.h"
#include "engine/ui/event_data.h"

namespace ui {

class EventSystem : public engine::Component {
 public:
  static EventSystem* current() { return s_current; }

  // Every raycaster's hits at the screen point, front first.
  std::vector<RaycastResult> RaycastAll(engine::Vector2 screenPoint) const;
  // Whether the pointer (down now) is over a UI object.
  bool IsPointerOverGameObject(int pointerId) const;
  // The data of a pointer that is down; null for others.
  std::shared_ptr<PointerEventData> PointerData(int pointerId) const;

  // How far (screen pixels) a pressed pointer must move before its drag
  // begins; 10 by default. A negative value is std::invalid_argument.
  int pixelDragThreshold() const { return pixelDragThreshold_; }
  void SetPixelDragThreshold(int pixels);

  engine::GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  // Deselects the current object (its deselect handlers), then selects this
  // one (its select handlers). Null selects nothing. Ignored while a
  // selection change is running.
  void SetSelectedGameObject(engine::GameObject* object);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  void Process(const engine::Touch& touch);
  void Press(PointerEventData& data, engine::GameObject* over);
  void Release(PointerEventData& data, engine::GameObject* over, bool canceled);
  void EnterAndExit(PointerEventData& data, engine::GameObject* over);
  // The drag steps (event_system_drag.cpp): the potential drag at the press,
  // begin or drag at a move, end at the release.
  void InitializeDrag(PointerEventData& data, engine::GameObject* over);
  void ProcessDrag(PointerEventData& data);
  void EndDrag(PointerEventData& data);

  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
  engine::Handle<engine::GameObject> selected_;
  bool selecting_ = false;
  int pixelDragThreshold_ = 10;

  static inline EventSystem* s_current = nullptr;
};

}  // namespace ui
