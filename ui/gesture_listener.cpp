/*
 * Begin and drag events record their movement and call their listeners; the end event calls its
 * own and then lets Swipe judge the recorded movements. pointerID holds the pointer that began a
 * drag last, and drag and end events of other pointers are dropped. As OnDrag discards old
 * movements, a swipe is judged by the last stretch of the drag, not its whole path.
 */
#include "ui/gesture_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "lua/lua.h"

namespace Game {

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

void GestureListener::Awake() {
  // Walks the components up to this one: the first meets itself and stays enabled, a later one
  // meets an earlier one and disables itself.
  for (GestureListener* other : gameObject()->GetComponents<GestureListener>()) {
    if (other == this) break;
    engine::Console::Error("GestureListener: '" + gameObject()->name() +
                           "' already has one; the second is disabled");
    SetEnabled(false);
    return;
  }
}

void GestureListener::AddListener(GestureType type, const lua::LuaFunctionPtr& func) {
  if (!func) return;
  auto& list = listenerMap[type];
  bool present = std::any_of(list.begin(), list.end(), [&](const auto& f) { return f->RefersTo(*func); });
  if (!present) list.push_back(func);
}

void GestureListener::RemoveListener(GestureType type, const lua::LuaFunctionPtr& func) {
  auto it = listenerMap.find(type);
  if (!func || it == listenerMap.end()) return;
  std::erase_if(it->second, [&](const auto& f) { return f->RefersTo(*func); });
  if (it->second.empty()) listenerMap.erase(it);
}

void GestureListener::CallListeners(GestureType type, const ui::PointerEventData* data) {
  auto it = listenerMap.find(type);
  if (it == listenerMap.end()) return;
  // A copy: a listener may add or remove listeners while the list runs.
  std::vector<lua::LuaFunctionPtr> list = it->second;
  for (const auto& func : list) {
    // The copied list may still hold a function that an earlier listener released during this same
    // run.
    if (func->IsReleased()) continue;
    if (data != nullptr) {
      func->Call(data->position.x, data->position.y);
    } else {
      func->Call();
    }
  }
}

void GestureListener::Record(const ui::PointerEventData& data) {
  deltas.push_back({data.delta.x, data.delta.y, static_cast<float>(engine::Time::time())});
}

void GestureListener::OnBeginDrag(ui::PointerEventData& data) {
  pointerID = data.pointerId;
  Record(data);
  CallListeners(GestureType::begin_drag, &data);
}

void GestureListener::OnDrag(ui::PointerEventData& data) {
  if (data.pointerId != pointerID) return;
  // Makes room before the push: with five kept, the oldest goes and the new one makes five again.
  if (deltas.size() > maxDeltas - 1) deltas.pop_front();
  Record(data);
  CallListeners(GestureType::drag, &data);
}

void GestureListener::OnEndDrag(ui::PointerEventData& data) {
  if (data.pointerId != pointerID) return;
  CallListeners(GestureType::end_drag, &data);
  Swipe();
}

void GestureListener::Swipe() {
  float t0 = deltas.empty() ? 0 : deltas.front().time;
  float x = 0, y = 0;
  for (const DragDelta& d : deltas) {
    x += d.x;
    y += d.y;
  }
  // Cleared ahead of the returns and listener calls below, so the next drag starts without
  // leftovers.
  deltas.clear();
  // atan2(0, 0) is 0, which would pass for a swipe to the right.
  if (x == 0 && y == 0) return;
  if (static_cast<float>(engine::Time::time()) - t0 >= TimeLimit) return;  // too slow for a swipe
  float angle = std::atan2(y, x) * 180 / kPi;
  float v = AngleVertical / 2;
  // 0 degrees is right and 90 is up. At width 60, up covers 60 to 120 and right covers -30 to 30,
  // so 45 is no swipe.
  if (90 - v <= angle && angle <= 90 + v) {
    CallListeners(GestureType::up, nullptr);
  } else if (-90 - v <= angle && angle <= -90 + v) {
    CallListeners(GestureType::down, nullptr);
  }
  // Tested apart from up and down, so wide windows can overlap: with both widths at 120, 45
  // degrees reports up and then right.
  float h = AngleHorizontal / 2;
  if (-h <= angle && angle <= h) {
    CallListeners(GestureType::right, nullptr);
  } else if (angle <= h - 180 || angle >= 180 - h) {
    // Left straddles the jump from 180 to -180, hence two tests: at width 60, from 150 up or from
    // -150 down.
    CallListeners(GestureType::left, nullptr);
  }
}

std::unique_ptr<engine::Component> GestureListener::Clone() const {
  auto copy = CloneOf(*this);
  auto& listener = static_cast<GestureListener&>(*copy);
  listener.listenerMap.clear();  // Lua functions belong to the original's scripts
  listener.deltas.clear();
  return copy;
}

}  // namespace Game
