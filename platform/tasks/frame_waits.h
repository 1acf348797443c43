// Waits that resume at a point of a later frame of MainLoop::Main().
//
//   co_await tasks::NextFrame();                          // Update of the next frame
//   co_await tasks::DelayFrames(60, tasks::FramePoint::LateUpdate);
//   co_await tasks::Delay(1.5);                           // game (scaled) seconds
//   co_await tasks::Delay(10, tasks::DelayType::RealTime, tasks::FramePoint::Update, token);
//   co_await tasks::WaitUntil([&] { return ready; });
//
// They may be awaited on any thread and resume on the main thread (a wait
// that needs no waiting goes on where it is).
// Frames are counted by MainLoop::FrameNumber, clocks are those the driver
// publishes with SetFrameTime; a wait is looked at from the next run of its
// frame point on. A canceled token ends
// the wait with TaskCanceled at that point (at once when it is canceled
// before the await). A coroutine suspended in one of these waits must be
// destroyed only on the main thread.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "tasks/cancellation.h"
#include "tasks/main_loop.h"
#include "tasks/task.h"

namespace tasks {

enum class DelayType {
  GameTime,  // FrameTime::time: scaled, stops while the time scale is 0
  RealTime,  // FrameTime::realTime
};

namespace detail {

// The shared part of every frame wait: registration, cancellation, errors.
class FrameWait : public FrameWaiter {
 public:
  FrameWait(FramePoint point, CancellationToken token) : point_(point), token_(std::move(token)) {}
  FrameWait(const FrameWait&) = delete;
  FrameWait& operator=(const FrameWait&) = delete;
  ~FrameWait();

  bool await_ready();
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> handle) {
    Register(handle, kIsTaskPromise<Promise>);
  }
  void await_resume();

  bool Poll(const FrameTime& now) final;
  void Resume() final;
  void Drop() final;

 protected:
  // At the await, on the awaiting thread: true to go on without waiting.
  virtual bool ReadyNow() { return false; }
  // Main thread, at each run of the point.
  virtual bool Due(const FrameTime& now) = 0;

 private:
  void Register(std::coroutine_handle<> handle, bool isTask);

  FramePoint point_;
  CancellationToken token_;
  std::coroutine_handle<> handle_;
  std::exception_ptr error_;
  bool registered_ = false;
  bool isTask_ = false;
};

class FramesWait final : public FrameWait {
 public:
  FramesWait(std::int64_t frames, FramePoint point, CancellationToken token);

 protected:
  bool ReadyNow() override { return frames_ <= 0; }
  bool Due(const FrameTime& now) override;

 private:
  std::int64_t frames_;
  std::int64_t startFrame_;
};

class DelayWait final : public FrameWait {
 public:
  DelayWait(double seconds, DelayType type, FramePoint point, CancellationToken token);

 protected:
  bool Due(const FrameTime& now) override;

 private:
  DelayType type_;
  double dueAt_;
};

class ConditionWait final : public FrameWait {
 public:
  ConditionWait(std::function<bool()> condition, FramePoint point, CancellationToken token)
      : FrameWait(point, std::move(token)), condition_(std::move(condition)) {}

 protected:
  bool ReadyNow() override;
  bool Due(const FrameTime&) override { return condition_(); }

 private:
  std::function<bool()> condition_;
};

}  // namespace detail

// Resumes at `point` of the next frame.
inline detail::FramesWait NextFrame(FramePoint point = FramePoint::Update, CancellationToken token = {}) {
  return detail::FramesWait(1, point, std::move(token));
}

// Resumes at `point` of the frame `frames` frames after this one; 0 or less
// goes on at once, on the awaiting thread.
inline detail::FramesWait DelayFrames(std::int64_t frames, FramePoint point = FramePoint::Update,
                                      CancellationToken token = {}) {
  return detail::FramesWait(frames, point, std::move(token));
}

// Resumes at the first run of `point` at which `seconds` of the chosen clock
// have passed since the await (at least the next run of the point).
inline detail::DelayWait Delay(double seconds, DelayType type = DelayType::GameTime,
                               FramePoint point = FramePoint::Update, CancellationToken token = {}) {
  return detail::DelayWait(seconds, type, point, std::move(token));
}

// Goes on once `condition` holds. It is called on the main thread only: at
// the await when that runs on the main thread, then at each run of `point`.
// An exception from it ends the wait with that exception.
inline detail::ConditionWait WaitUntil(std::function<bool()> condition, FramePoint point = FramePoint::Update,
                                       CancellationToken token = {}) {
  return detail::ConditionWait(std::move(condition), point, std::move(token));
}

}  // namespace tasks
