#include "tasks/frame_waits.h"

#include "tasks/resume.h"

namespace tasks::detail {

namespace {

// Clocks are sums of frame steps; a delay that lands on a frame boundary must
// not slip a frame because of rounding.
constexpr double kClockTolerance = 1e-9;

double Clock(const FrameTime& now, DelayType type) {
  return type == DelayType::RealTime ? now.realTime : now.time;
}

}  // namespace

FrameWait::~FrameWait() {
  if (registered_) MainLoop::Main().RemoveWaiter(point_, *this);
}

bool FrameWait::await_ready() {
  if (token_.IsCancellationRequested()) {
    error_ = std::make_exception_ptr(TaskCanceled());
    return true;
  }
  try {
    return ReadyNow();
  } catch (...) {
    error_ = std::current_exception();
    return true;
  }
}

void FrameWait::Register(std::coroutine_handle<> handle, bool isTask) {
  handle_ = handle;
  isTask_ = isTask;
  registered_ = true;
  // Nothing of this object may be touched after this call: the main thread
  // may resume the coroutine at once.
  MainLoop::Main().AddWaiter(point_, *this);
}

void FrameWait::await_resume() {
  if (error_) std::rethrow_exception(error_);
}

bool FrameWait::Poll(const FrameTime& now) {
  if (token_.IsCancellationRequested()) {
    error_ = std::make_exception_ptr(TaskCanceled());
    return true;
  }
  try {
    return Due(now);
  } catch (...) {
    error_ = std::current_exception();
    return true;
  }
}

void FrameWait::Resume() {
  registered_ = false;
  ResumeHere(handle_);
}

void FrameWait::Drop() {
  registered_ = false;
  // Only tasks are ours to end; another coroutine's owner destroys it.
  if (isTask_) handle_.destroy();
}

FramesWait::FramesWait(std::int64_t frames, FramePoint point, CancellationToken token)
    : FrameWait(point, std::move(token)), frames_(frames), startFrame_(MainLoop::Main().FrameNumber()) {}

bool FramesWait::Due(const FrameTime&) {
  return MainLoop::Main().FrameNumber() >= startFrame_ + frames_;
}

DelayWait::DelayWait(double seconds, DelayType type, FramePoint point, CancellationToken token)
    : FrameWait(point, std::move(token)),
      type_(type),
      dueAt_(Clock(MainLoop::Main().Now(), type) + seconds) {}

bool DelayWait::Due(const FrameTime& now) {
  return Clock(now, type_) + kClockTolerance >= dueAt_;
}

bool ConditionWait::ReadyNow() {
  return MainLoop::Main().IsMainThread() && condition_();
}

}  // namespace tasks::detail
