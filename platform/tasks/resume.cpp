#include "tasks/resume.h"

#include <deque>
#include <exception>

#include "tasks/main_loop.h"

namespace tasks {

namespace {

struct Trampoline {
  bool running = false;
  std::deque<std::coroutine_handle<>> queue;
};

thread_local Trampoline t_trampoline;

// Tasks of this library never throw out of a resumption; a foreign coroutine
// that does must not take the coroutines queued behind it down with it.
void ResumeGuarded(std::coroutine_handle<> handle) {
  try {
    handle.resume();
  } catch (...) {
    ReportUnobservedFailure(std::current_exception());
  }
}

}  // namespace

void ResumeHere(std::coroutine_handle<> handle) {
  Trampoline& t = t_trampoline;
  if (t.running) {
    t.queue.push_back(handle);
    return;
  }
  t.running = true;
  ResumeGuarded(handle);
  while (!t.queue.empty()) {
    std::coroutine_handle<> next = t.queue.front();
    t.queue.pop_front();
    ResumeGuarded(next);
  }
  t.running = false;
}

}  // namespace tasks
