// The main thread's dispatch context: work posted to it from any thread runs
// on the main thread in the next frame.
//
//   tasks::MainThreadContext::Install();          // at start-up, on the main thread
//   if (tasks::MainThreadContext::Current() == nullptr) {
//     tasks::MainThreadContext::Instance().Post([] { /* main thread, next frame */ });
//   }
//
// It is a view of MainLoop::Main(): awaits started on the main thread resume
// there through it.
#pragma once

#include <functional>

namespace tasks {

class MainThreadContext {
 public:
  // The calling thread becomes the main thread.
  static void Install();
  // The context on the main thread; null on every other thread.
  static MainThreadContext* Current();
  static MainThreadContext& Instance();

  // Any thread. Runs at the next DrainPosted of the main loop.
  void Post(std::function<void()> action);

 private:
  MainThreadContext() = default;
};

}  // namespace tasks
