// A stand-in for the engine in these tests: binds MainLoop::Main() to the
// test's thread and runs frames in the engine's order (drain, fixed steps,
// Update, LateUpdate, EndOfFrame) on a virtual clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tasks/main_loop.h"

namespace tasks::testing {

class FramePump {
 public:
  static constexpr double kFixedStep = 0.02;

  FramePump() {
    MainLoop::Main().Reset();
    MainLoop::Main().BindToCurrentThread();
    MainLoop::Main().SetFrameTime(now_);
    SetUnobservedFailureHandler([this](std::exception_ptr error) {
      std::lock_guard lock(failuresMutex_);
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        failures_.push_back(e.what());
      } catch (...) {
        failures_.push_back("unknown");
      }
    });
  }
  ~FramePump() {
    MainLoop::Main().Reset();
    SetUnobservedFailureHandler(nullptr);
  }

  // One frame of dt seconds of real time; game time advances by dt * scale.
  void Frame(double dt = 1.0 / 60) {
    now_.frameCount += 1;
    now_.realTime += dt;
    now_.unscaledTime += dt;
    now_.unscaledDeltaTime = dt;
    now_.deltaTime = dt * timeScale;
    now_.time += now_.deltaTime;
    MainLoop& loop = MainLoop::Main();
    loop.SetFrameTime(now_);
    loop.DrainPosted();
    fixedDebt_ += now_.deltaTime;
    while (fixedDebt_ + 1e-9 >= kFixedStep) {
      fixedDebt_ -= kFixedStep;
      Mark(FramePoint::FixedUpdate);
      loop.RunPoint(FramePoint::FixedUpdate);
    }
    Mark(FramePoint::Update);
    loop.RunPoint(FramePoint::Update);
    Mark(FramePoint::LateUpdate);
    loop.RunPoint(FramePoint::LateUpdate);
    Mark(FramePoint::EndOfFrame);
    loop.RunPoint(FramePoint::EndOfFrame);
  }

  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }

  // Frames until `done` holds or `cap` of wall time has passed (work on other
  // threads is involved). True when `done` held.
  bool FramesUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds cap = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + cap;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
      std::this_thread::yield();
    }
    return true;
  }

  const FrameTime& Now() const { return now_; }
  // The point the pump is about to run, for tests that note where they resumed.
  FramePoint CurrentPoint() const { return point_; }

  std::vector<std::string> Failures() {
    std::lock_guard lock(failuresMutex_);
    return failures_;
  }

  double timeScale = 1;

 private:
  void Mark(FramePoint point) { point_ = point; }

  FrameTime now_;
  double fixedDebt_ = 0;
  FramePoint point_ = FramePoint::Update;
  std::mutex failuresMutex_;
  std::vector<std::string> failures_;
};

}  // namespace tasks::testing
