#include "tasks/task.h"

#include "tasks/main_loop.h"
#include "tasks/resume.h"

namespace tasks::detail {

bool OnMainThread() {
  return MainLoop::Main().IsMainThread();
}

void Dispatch(const Continuation& continuation) {
  if (continuation.onMainThread && !OnMainThread()) {
    MainLoop::Main().PostResume(continuation.handle, continuation.isTask);
  } else {
    ResumeHere(continuation.handle);
  }
}

StateBase::~StateBase() {
  if (status_.load(std::memory_order_acquire) == TaskStatus::Failed && !observed_.load()) {
    ReportUnobservedFailure(error_);
  }
}

bool StateBase::AddContinuation(std::coroutine_handle<> handle, bool isTask) {
  Continuation continuation{handle, OnMainThread(), isTask};
  std::lock_guard lock(mutex_);
  if (status_.load(std::memory_order_relaxed) != TaskStatus::Running) return false;
  continuations_.push_back(continuation);
  return true;
}

bool StateBase::Fail(std::exception_ptr error) {
  if (!error) error = std::make_exception_ptr(std::logic_error("task failed without an exception"));
  TaskStatus status = TaskStatus::Failed;
  try {
    std::rethrow_exception(error);
  } catch (const TaskCanceled&) {
    status = TaskStatus::Canceled;
  } catch (...) {
  }
  return Complete(status, std::move(error), [] {});
}

std::exception_ptr StateBase::Error() {
  observed_.store(true);
  std::lock_guard lock(mutex_);
  return error_;
}

void StateBase::RethrowIfFailed() {
  observed_.store(true);
  std::exception_ptr error;
  {
    std::lock_guard lock(mutex_);
    error = error_;
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace tasks::detail
