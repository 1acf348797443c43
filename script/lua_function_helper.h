// LuaFunctionHelper: guarded calls from the host into Lua functions that the
// scripts handed to a component. A missing or released function is skipped;
// an error inside the call is caught, logged under "LuaFunctionHelper" and
// kept in CaughtException, and never reaches the caller.
//
//   LuaFunctionHelper::Call(onDone, true, result);            // 0 to 3 arguments
//   int n = LuaFunctionHelper::Invoke<int, int>(count, 7);    // 0 on error or with no function
//   if (LuaFunctionHelper::CaughtException()) { ... }         // the last call failed
//   LuaFunctionHelper::Dispose(onDone);                       // skipped while it is being called
//
// Main thread only; CaughtException is one process-wide slot.
#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/zu_logger.h"
#include "lua/lua_ref.h"
#include "lua/stack.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

class LuaFunctionHelper {
 public:
  LuaFunctionHelper() = delete;

  // The error of the most recent helper operation, or null when it succeeded.
  static std::exception_ptr CaughtException() { return s_caughtException; }
  static void SetCaughtException(std::exception_ptr error) { s_caughtException = std::move(error); }

  static void Call(const lua::LuaFunctionPtr& func) {
    Guard(func, [&] { func->Call(); });
  }
  template <class T1>
  static void Call(const lua::LuaFunctionPtr& func, const T1& a1) {
    Guard(func, [&] { func->Call(a1); });
  }
  template <class T1, class T2>
  static void Call(const lua::LuaFunctionPtr& func, const T1& a1, const T2& a2) {
    Guard(func, [&] { func->Call(a1, a2); });
  }
  template <class T1, class T2, class T3>
  static void Call(const lua::LuaFunctionPtr& func, const T1& a1, const T2& a2, const T3& a3) {
    Guard(func, [&] { func->Call(a1, a2, a3); });
  }

  // The function's first result converted to R; R's default (value-initialised:
  // 0, an empty optional, a null reference) on error or with no function.
  template <class T1, class R>
  static R Invoke(const lua::LuaFunctionPtr& func, const T1& a1) {
    R result{};
    Guard(func, [&] { result = func->Invoke<R>(a1); });
    return result;
  }
  template <class T1, class T2, class R>
  static R Invoke(const lua::LuaFunctionPtr& func, const T1& a1, const T2& a2) {
    R result{};
    Guard(func, [&] { result = func->Invoke<R>(a1, a2); });
    return result;
  }

  // Releases the function unless it is none or a call on it is running (then
  // the binding's collection takes it later). An error while releasing is
  // caught, logged and kept like a call's.
  static void Dispose(const lua::LuaFunctionPtr& func);

  // The helper's logger: tag "LuaFunctionHelper", framework prefix tag.
  static IZuLogger& s_logger();

 private:
  template <class F>
  static void Guard(const lua::LuaFunctionPtr& func, F&& call) {
    ZU_DCHECK_MAIN_THREAD();
    s_caughtException = nullptr;
    if (!func || func->IsReleased()) return;
    try {
      call();
    } catch (const std::exception& e) {
      Caught(std::current_exception(), e);
    }
  }
  static void Caught(std::exception_ptr error, const std::exception& e);

  static inline std::exception_ptr s_caughtException;
};

}  // namespace ZuFramework
