// What the UI event system hands to the handlers of an event: the pointer's
// positions, what it is over and what it pressed, and the raycast hits.
//
//   void OnPointerClick(ui::PointerEventData& data) override {
//     engine::Vector2 where = data.position;               // screen pixels
//     engine::GameObject* pressed = data.pointerPress.Get();
//   }
//
// The event system keeps one PointerEventData per pointer for as long as it
// is down; handlers that keep it take data.shared_from_this(). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/vector.h"

namespace ui {

class GraphicRaycaster;

// One hit of a raycast, front first in a list of hits.
struct RaycastResult {
  engine::Handle<engine::GameObject> gameObject;
  engine::Handle<GraphicRaycaster> module;
  int depth = 0;         // the graphic's place in its sorting canvas
  int sortingLayer = 0;  // the sorting canvas's layer value
  int sortingOrder = 0;  // and order
  engine::Vector2 screenPosition;
  int index = 0;  // place in the list of hits

  bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }

 private:
  bool used_ = false;
};

class PointerEventData : public BaseEventData, public std::enable_shared_from_this<PointerEventData> {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  int pointerId = 0;
  InputButton button = InputButton::Left;
  engine::Vector2 position;       // now, screen pixels
  engine::Vector2 delta;          // since the last frame (the pointer's previous event)
  engine::Vector2 pressPosition;  // where it went down
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // The object the pointer is over (the one that got enter) and every object
  // entered above it.
  engine::Handle<engine::GameObject> pointerEnter;
  std::vector<engine::Handle<engine::GameObject>> hovered;
  // The object that took the press (its down handler, else its click
  // handler), and the object hit at the press.
  engine::Handle<engine::GameObject> pointerPress;
  engine::Handle<engine::GameObject> rawPointerPress;
  engine::Handle<engine::GameObject> lastPress;
  // The camera that saw the press: null for overlay canvases, whose screen
  // points are their world points.
  engine::Handle<engine::Camera> pressEventCamera;
  // The object that takes the pointer's drag (null when none does), whether
  // the drag has begun, and whether it waits for the drag threshold.
  engine::Handle<engine::GameObject> pointerDrag;
  bool dragging = false;
  bool useDragThreshold = true;
  bool eligibleForClick = false;
  int clickCount = 0;
  double clickTime = 0;  // unscaled time of the last press
};

}  // namespace ui
