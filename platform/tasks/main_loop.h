// The main-thread loop that the engine pumps once a frame, and that tasks,
// routines and other threads hand work back through.
//
//   tasks::MainLoop::Main().Post([] { /* runs on the main thread next frame */ });
//
// The engine binds it to the thread that ticks, publishes the frame's time with
// SetFrameTime, drains posted actions once a frame and calls RunPoint at each
// point of its frame loop. This library does not know the engine; anything
// else can drive a MainLoop the same way (tests do).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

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

class MainLoop {
 public:
  // The process-wide loop. Made on first use.
  static MainLoop& Main();

  // The calling thread becomes the main thread.
  void BindToCurrentThread();
  bool IsMainThread() const;

  // Any thread. The action runs on the main thread at the next DrainPosted.
  void Post(std::function<void()> action);

  // Engine side, main thread. FrameTime is readable from any thread.
  void SetFrameTime(const FrameTime& now);
  FrameTime Now() const;
  void DrainPosted();
  void RunPoint(FramePoint point);

  // Drops everything queued and waiting; for tests.
  void Reset();
};

// Called with a task failure that nobody awaited. The default writes it to
// standard error; the engine installs one that logs to its console.
using UnobservedFailureHandler = std::function<void(std::exception_ptr)>;
void SetUnobservedFailureHandler(UnobservedFailureHandler handler);

}  // namespace tasks
