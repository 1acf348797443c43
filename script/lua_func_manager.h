// LuaFuncManager: named events from any thread to the one Lua listener
// registered under each name, delivered on the main thread in the next frame.
//
//   LuaFuncManager::dispatchCustomEvent("Firebase:initCompleted", std::string("{}"));  // any thread
//   LuaFuncManager::Instance()->addCustomListener("Firebase:initCompleted", fn);       // main thread
//
// Each frame (Update) delivers every waiting byte event, then every bool
// event, then every text event, each queue in posting order. An event posted
// during the delivery (by a listener, or by another thread) to a queue not
// yet passed, or to the one being passed, is delivered in the same frame,
// for up to kDeliveryPasses passes over that queue; past that it waits for the
// next frame, so a listener that posts to itself cannot hold the frame. An
// event whose name has no listener at delivery is dropped. A listener's Lua
// error is not caught: it ends that frame's delivery (its event is consumed)
// and goes on to the engine; the rest wait for the next frame. The queues are
// process-wide and exist before any component, so early events wait for the
// component's first frame.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/zu_component.h"
#include "lua/lua_ref.h"
#include "lua/stack.h"
#include "tasks/main_thread_queue.h"

namespace ZuFramework {

class LuaFuncManager : public ZuComponent {
 public:
  // Passes over one queue in one frame's delivery (see above).
  static constexpr int kDeliveryPasses = 16;

  static LuaFuncManager* Instance() { return s_instance; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The function becomes the name's listener, replacing an earlier one; a
  // null function leaves the name registered without one (its events drop).
  void addCustomListener(const std::string& name, lua::LuaFunctionPtr func);
  void removeCustomListener(const std::string& name);
  bool hasCustomListener(const std::string& name) const;

  // Any thread: queue a (name, payload) pair for the next delivery.
  static void dispatchCustomEvent(std::string name, lua::Bytes payload);
  static void dispatchCustomEvent(std::string name, bool payload);
  static void dispatchCustomEvent(std::string name, std::string payload);
  // A text literal is text (without this it would convert to the bool form).
  static void dispatchCustomEvent(std::string name, const char* payload) {
    dispatchCustomEvent(std::move(name), std::string(payload ? payload : ""));
  }

  // Events waiting in all three queues (any thread).
  static std::size_t PendingCount();
  // Drops every waiting event; for tests.
  static void ClearQueuesForTests();

 private:
  template <class P>
  void Drain(tasks::MainThreadQueue<std::pair<std::string, P>>& queue);

  static inline LuaFuncManager* s_instance = nullptr;

  std::map<std::string, lua::LuaFunctionPtr, std::less<>> luaFuncDic;

  // Each queue holds its own lock; without an error hook, a listener's error
  // ends the delivery.
  static inline tasks::MainThreadQueue<std::pair<std::string, lua::Bytes>> mByteEvents;
  static inline tasks::MainThreadQueue<std::pair<std::string, bool>> mBoolEvents;
  static inline tasks::MainThreadQueue<std::pair<std::string, std::string>> mStringEvents;
};

}  // namespace ZuFramework
