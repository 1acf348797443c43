// The main-thread loop that the engine pumps once a frame, and that tasks,
// routines and other threads hand work back through.
//
//   tasks::MainLoop::Main().Post([] { /* runs on the main thread next frame */ });
//
// The engine binds it to the thread that ticks, publishes the frame's time with
// SetFrameTime, drains posted actions once a frame and calls RunPoint at each
// point of its frame loop. This library does not know the engine; anything
// else can drive a MainLoop the same way (tests do).
//
// A driver calls DrainPosted exactly once a frame, before any RunPoint of that
// frame: frame waits count frames by those calls, whatever frameCount says.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace tasks {

// Points of one frame at which waiting work can resume, in frame order.
// FixedUpdate runs once per fixed step (zero or more times a frame).
enum class FramePoint { FixedUpdate, Update, LateUpdate, EndOfFrame };

struct FrameTime {
  double time = 0;               // scaled game time, seconds
  double unscaledTime = 0;       // game time ignoring the time scale
  double realTime = 0;           // seconds since start-up, wall or virtual clock
  double deltaTime = 0;          // scaled step of this frame
  double unscaledDeltaTime = 0;  // unscaled step of this frame
  std::int64_t frameCount = 0;
};

// Something suspended until a frame point says it may go on. The waits of
// this library implement it; the object lives inside the suspended
// coroutine's frame, so the loop never owns or copies it.
class FrameWaiter {
 public:
  // Main thread, at each RunPoint of the point it was added for (and only
  // from the next RunPoint of that point on). True: take it off the list
  // and call Resume.
  virtual bool Poll(const FrameTime& now) = 0;
  // Main thread. Goes on with the suspended work; the waiter may be gone
  // when this returns.
  virtual void Resume() = 0;
  // Main thread, from Reset: the loop forgets the waiter; it may end the
  // suspended work (destroy it) when that is its own to end.
  virtual void Drop() = 0;

 protected:
  ~FrameWaiter() = default;
};

class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // The process-wide loop. Made on first use and never destroyed, so threads
  // that outlive main can still post to it.
  static MainLoop& Main();

  // The calling thread becomes the main thread. Until a thread is bound, no
  // thread counts as the main thread.
  void BindToCurrentThread();
  bool IsMainThread() const;
  // Whether some thread has been bound (any thread may ask).
  bool HasMainThread() const;

  // Any thread. The action runs on the main thread at the next DrainPosted.
  // An exception escaping it goes to the unobserved-failure handler and the
  // drain goes on.
  void Post(std::function<void()> action);
  // Any thread. Resumes the coroutine on the main thread at the next
  // DrainPosted. Reset destroys it when `destroyOnReset` (the coroutine is a
  // task of this library), else only forgets it: its owner destroys it.
  void PostResume(std::coroutine_handle<> handle, bool destroyOnReset = false);

  // Called on the posting thread after every Post and PostResume, so a driver
  // that sleeps between frames can wake early. A plain function: it must be
  // cheap and thread-safe. Null turns it off.
  using WakeFunction = void (*)();
  void SetWakeFunction(WakeFunction wake);

  // Any thread. The waiter is polled on the main thread at every RunPoint of
  // `point` after the one running now, until its Poll says true.
  void AddWaiter(FramePoint point, FrameWaiter& waiter);
  // Takes a waiter off before it is destroyed unresumed (a coroutine frame
  // destroyed while it waits). Call it on the main thread.
  void RemoveWaiter(FramePoint point, FrameWaiter& waiter);

  // Engine side, main thread. FrameTime is readable from any thread.
  void SetFrameTime(const FrameTime& now);
  FrameTime Now() const;
  // Starts a new frame of the loop and runs what was posted before the call;
  // what those actions post runs at the next drain.
  void DrainPosted();
  // Frames begun so far (DrainPosted calls); any thread.
  std::int64_t FrameNumber() const;
  // Actions and resumptions waiting for the next DrainPosted; any thread.
  std::size_t PostedCount() const;
  void RunPoint(FramePoint point);

  // Drops everything queued and waiting; for tests. Main thread. Waiting
  // tasks of this library are destroyed, so tasks awaiting them end
  // canceled; what that queues again is dropped as well. Other coroutines
  // are only forgotten (their owners destroy them).
  void Reset();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Called with a task failure that nobody awaited. The default writes it to
// standard error; the engine installs one that logs to its console.
// It also receives exceptions that escape posted actions and thread-pool work
// items. It may be called on any thread; an empty handler restores the
// default.
using UnobservedFailureHandler = std::function<void(std::exception_ptr)>;
void SetUnobservedFailureHandler(UnobservedFailureHandler handler);
// Hands a failure to the installed handler (any thread).
void ReportUnobservedFailure(std::exception_ptr error);

}  // namespace tasks
