// A debug check of thread affinity for the entry of main-thread-only
// functions (the Lua state and its references, the engine's tick and object
// creation, the components whose headers say "main thread only").
//
//   void LuaState::DoString(std::string_view chunk, std::string_view name) {
//     ZU_DCHECK_MAIN_THREAD();
//     ...
//
// Compiled in only when the build defines ZU_MAIN_THREAD_CHECKS (the CMake
// option of that name: on for Debug builds and in the tree `make test`
// builds); otherwise it is nothing at all. It fires when MainLoop::Main() is
// bound to a thread and the caller is another one: one line on standard error
// ("main-thread check failed: <function> ..."), then std::abort(). Before any
// thread is bound (a test without an engine) no thread is wrong.
#pragma once

#include "tasks/main_loop.h"

namespace tasks {

#if defined(ZU_MAIN_THREAD_CHECKS)
inline constexpr bool kMainThreadChecks = true;
#else
inline constexpr bool kMainThreadChecks = false;
#endif

namespace detail {
[[noreturn]] void MainThreadCheckFailed(const char* function, const char* file, int line);
}  // namespace detail

}  // namespace tasks

#if defined(ZU_MAIN_THREAD_CHECKS)
#define ZU_DCHECK_MAIN_THREAD()                                                                       \
  do {                                                                                                \
    const ::tasks::MainLoop& zuMainLoop = ::tasks::MainLoop::Main();                                  \
    if (zuMainLoop.HasMainThread() && !zuMainLoop.IsMainThread())                                     \
      ::tasks::detail::MainThreadCheckFailed(static_cast<const char*>(__func__), __FILE__, __LINE__); \
  } while (false)
#else
#define ZU_DCHECK_MAIN_THREAD() static_cast<void>(0)
#endif
