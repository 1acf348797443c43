#include "tasks/main_thread_context.h"

#include <utility>

#include "tasks/main_loop.h"

namespace tasks {

void MainThreadContext::Install() {
  MainLoop::Main().BindToCurrentThread();
}

MainThreadContext* MainThreadContext::Current() {
  return MainLoop::Main().IsMainThread() ? &Instance() : nullptr;
}

MainThreadContext& MainThreadContext::Instance() {
  static MainThreadContext context;
  return context;
}

void MainThreadContext::Post(std::function<void()> action) {
  MainLoop::Main().Post(std::move(action));
}

}  // namespace tasks
