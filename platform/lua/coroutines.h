// Lua coroutines that wait for host time and host work, resumed by per-frame
// routines of a host component.
//
//   lua::AttachCoroutines(state, launchObject->AddComponent<Host>());
//   lua::ClassBuilder<Loader>(state, "Game.Loader").Method("Load", &Loader::Load);  // returns
//   tasks::Task<int>
//   -- Lua, inside coroutine.start(function() ... end):
//   coroutine.step(2)                         -- two frames
//   coroutine.wait(1.5)                       -- 1.5 s of game time
//   local ok, n = coroutine.waitfor(loader:Load("x"))   -- the frame after the task ends
//
// A bound function returning tasks::Task<T> gives the script a host operation
// (a userdata); coroutine.waitfor resumes with true and the task's value, or
// false and the error message. Waiting coroutines end with their host
// component. A Lua error inside a resumed coroutine goes to the engine,
// which logs it, as a LuaException with the coroutine's traceback.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/component.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "tasks/task.h"

namespace lua {

// Host work a Lua coroutine can wait for.
class HostOperation {
 public:
  virtual ~HostOperation() = default;
  // Main thread, polled once a frame while a coroutine waits.
  virtual bool IsDone() const = 0;
  // Pushes what the waiting coroutine's waitfor returns; the count pushed.
  virtual int PushResults(lua_State* L) const = 0;
};

// The component whose routines resume the state's waiting coroutines.
void AttachCoroutines(LuaState& state, engine::Component* host);

namespace detail {
// Engine frame mark of "now": completion counts as seen from the next frame.
std::int64_t CompletionMark();
std::int64_t CurrentFrame();
void RegisterHostOperationClass(lua_State* L);

template <class T>
class TaskOperation : public HostOperation {
 public:
  explicit TaskOperation(tasks::Task<T> task) : task_(std::move(task)) {}

  static std::shared_ptr<TaskOperation> Start(tasks::Task<T> task) {
    auto op = std::make_shared<TaskOperation>(std::move(task));
    Watch(op);
    return op;
  }

  bool IsDone() const override { return done_ && CurrentFrame() > doneMark_; }

  int PushResults(lua_State* L) const override {
    try {
      if constexpr (std::is_void_v<T>) {
        task_.Result();
        lua_pushboolean(L, 1);
        return 1;
      } else {
        T value = task_.Result();
        lua_pushboolean(L, 1);
        Stack<T>::Push(L, value);
        return 2;
      }
    } catch (const std::exception& e) {
      lua_pushboolean(L, 0);
      lua_pushstring(L, e.what());
      return 2;
    }
  }

 private:
  static tasks::Task<void> Watch(std::shared_ptr<TaskOperation> op) {
    try {
      co_await op->task_;
    } catch (const std::exception&) {
      // The outcome is read again by PushResults.
    }
    op->doneMark_ = CompletionMark();
    op->done_ = true;
  }

  tasks::Task<T> task_;
  std::int64_t doneMark_ = 0;
  bool done_ = false;
};
}  // namespace detail

template <class T>
struct HasValueStack<tasks::Task<T>> : std::true_type {};
template <class T>
struct Stack<tasks::Task<T>> {
  static void Push(lua_State* L, const tasks::Task<T>& task) {
    std::shared_ptr<HostOperation> op = detail::TaskOperation<T>::Start(task);
    detail::RegisterHostOperationClass(L);
    Stack<std::shared_ptr<HostOperation>>::Push(L, op);
  }
};

}  // namespace lua
