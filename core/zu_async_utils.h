// The main thread's identity: the start-up records it, and any code asks
// whether it runs there.
//
//   ZuAsyncUtils::SetMainThreadID(ZuAsyncUtils::CurrentManagedThreadId());   // start-up only
//   if (ZuAsyncUtils::IsInEngineThread()) { ... }
//
// Thread ids are small process-wide numbers handed out on a thread's first
// ask, starting at 1; they are never reused.
#pragma once

#include <atomic>
#include <climits>
#include <functional>

namespace ZuFramework {

class ZuAsyncUtils {
 public:
  // INT_MAX until the start-up records the main thread: no thread counts as
  // the main thread before that.
  static int MainThreadID() { return s_mainThreadId.load(std::memory_order_acquire); }
  static void SetMainThreadID(int id) { s_mainThreadId.store(id, std::memory_order_release); }
  static bool IsInEngineThread() { return CurrentManagedThreadId() == MainThreadID(); }

  // The calling thread's id.
  static int CurrentManagedThreadId();

  // On the main thread: runs the action before returning (its exception
  // reaches the caller). Elsewhere: queues it on ThreadLoom for the next
  // frame's run. Defined with ThreadLoom (thread_loom.cpp).
  static void RunInEngineThread(std::function<void()> action);

  // Back to "no main thread"; for tests.
  static void ResetForTests() { SetMainThreadID(INT_MAX); }

 private:
  static inline std::atomic<int> s_mainThreadId{INT_MAX};
};

}  // namespace ZuFramework
