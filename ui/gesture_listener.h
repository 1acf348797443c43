// GestureListener: the UI event system's drags on its object, handed to Lua
// listeners (begin, drag and end with the pointer's screen x and y), and at
// the end of a quick drag a swipe up, down, left or right decided from the
// latest movements.
//
//   local gl = go:GetComponent("GestureListener")
//   gl.AngleHorizontal = 90
//   gl:AddLeftListener(function() pager:NextScreen() end)
//   gl:AddEndDragListener(function(x, y) ... end)
//
// Listeners are called directly through the binding, from a copy of the
// event's list: an error leaves the handler (the event system logs it) and
// skips the rest of that event. One GestureListener per object (a second one
// disables itself). Main thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/ui/drag_handlers.h"
#include "lua/lua_ref.h"

namespace Game {

enum class GestureType { begin_drag = 0, drag = 1, end_drag = 2, left = 3, right = 4, up = 5, down = 6 };

// One movement: the pointer's move since its previous event (screen pixels,
// y up) and the game time of the event.
struct DragDelta {
  float x = 0;
  float y = 0;
  float time = 0;
};

class GestureListener : public engine::Component,
                        public ui::IBeginDragHandler,
                        public ui::IDragHandler,
                        public ui::IEndDragHandler {
 public:
  static constexpr int maxDeltas = 5;

  // Full widths (degrees) of the left/right and up/down direction windows.
  float AngleHorizontal = 60;
  float AngleVertical = 60;
  // Every kept movement must be younger than this (seconds) at the end.
  float TimeLimit = 0.5f;
  int pointerID = 0;
  std::deque<DragDelta> deltas;
  std::map<GestureType, std::vector<lua::LuaFunctionPtr>> listenerMap;

  // A function already in the event's list is not added again; a removed
  // one is not released.
  void AddListener(GestureType type, const lua::LuaFunctionPtr& func);
  void RemoveListener(GestureType type, const lua::LuaFunctionPtr& func);

  void AddBeginDragListener(const lua::LuaFunctionPtr& f) { AddListener(GestureType::begin_drag, f); }
  void RemoveBeginDragListener(const lua::LuaFunctionPtr& f) { RemoveListener(GestureType::begin_drag, f); }
  void AddDragListener(const lua::LuaFunctionPtr& f) { AddListener(GestureType::drag, f); }
  void RemoveDragListener(const lua::LuaFunctionPtr& f) { RemoveListener(GestureType::drag, f); }
  void AddEndDragListener(const lua::LuaFunctionPtr& f) { AddListener(GestureType::end_drag, f); }
  void RemoveEndDragListener(const lua::LuaFunctionPtr& f) { RemoveListener(GestureType::end_drag, f); }
  void AddLeftListener(const lua::LuaFunctionPtr& f) { AddListener(GestureType::left, f); }
  void RemoveLeftListener(const lua::LuaFunctionPtr& f) { RemoveListener(GestureType::left, f); }
  void AddRightListener(const lua::LuaFunctionPtr& f) { AddListener(GestureType::right, f); }
  void RemoveRightListener(const lua::LuaFunctionPtr& f) { RemoveListener(GestureType::right, f); }
  void AddUpListener(const lua::LuaFunctionPtr& f) { AddListener(GestureType::up, f); }
  void RemoveUpListener(const lua::LuaFunctionPtr& f) { RemoveListener(GestureType::up, f); }
  void AddDownListener(const lua::LuaFunctionPtr& f) { AddListener(GestureType::down, f); }
  void RemoveDownListener(const lua::LuaFunctionPtr& f) { RemoveListener(GestureType::down, f); }

  void OnBeginDrag(ui::PointerEventData& data) override;
  void OnDrag(ui::PointerEventData& data) override;
  void OnEndDrag(ui::PointerEventData& data) override;
  void Awake() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void Record(const ui::PointerEventData& data);
  void CallListeners(GestureType type, const ui::PointerEventData* data);
  void Swipe();
};

}  // namespace Game
