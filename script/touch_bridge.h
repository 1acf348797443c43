// TouchBridge: forwards the touch-gesture library's finger events to the
// scripts' touch manager (a Lua table), skipping every touch that is or
// began over the user interface. A component of the launch table.
//
//   TouchBridge::Instance()->Initialize(touchManager);   // touchManager:onFingerTap(pos) and the rest
//   TouchBridge::Instance()->OnManagerDestroy();          // detached: no more calls
//
// Calls are direct (not guarded): a missing function or a Lua error goes on
// to the gesture library's dispatch, which the engine logs. Initialize called
// again first detaches the earlier table. Main thread only.
#pragma once

#include "core/zu_component.h"
#include "engine/event.h"
#include "lua/lua_ref.h"
#include "touch/finger.h"

namespace ZuFramework {

class TouchBridge : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static TouchBridge* Instance() { return s_instance; }

  // Keeps the table and subscribes to the library's finger down, up, tap,
  // swipe and gesture events, after detaching what an earlier call attached.
  void Initialize(lua::LuaTablePtr touchManager);
  // The scripts' way to detach; as Restart.
  void OnManagerDestroy() { Detach(); }
  // Releases the table and unsubscribes.
  void Restart() override { Detach(); }

  bool attached() const { return static_cast<bool>(_touchManager); }

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  void Detach();
  void OnFinger(const char* function, const touch::FingerPtr& finger, bool withSwipeDelta) const;
  void OnGesture(const std::vector<touch::FingerPtr>& fingers) const;

  lua::LuaTablePtr _touchManager;
  engine::EventToken downToken_ = 0, upToken_ = 0, tapToken_ = 0, swipeToken_ = 0, gestureToken_ = 0;

  static inline TouchBridge* s_instance = nullptr;
};

}  // namespace ZuFramework
