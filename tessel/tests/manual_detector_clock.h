// A detector clock for tests: its time stands still until the test moves it,
// and the test can block (on the clock's condition variable, never a sleep)
// until the detector is asleep in it.
//
//   auto clock = std::make_shared<ManualDetectorClock>();
//   ZuThreadMonitor::SetClockForTests(clock);
//   monitor->StartWatchDog();
//   EXPECT_EQ(clock->NextSleep(), 500);   // the detector now sleeps 500 ms
//   clock->Advance(500);                  // and wakes
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "tessel/zu_thread_monitor.h"

namespace Zuvanti::Tessel::Core::testing {

class ManualDetectorClock final : public ZuDetectorClock {
 public:
  bool SleepFor(std::int64_t ms, const std::function<bool()>& stopped) override {
    std::unique_lock lock(mutex_);
    const std::int64_t deadline = now_ + ms;
    sleeps_.push_back(ms);
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopped() || now_ >= deadline; });
    return !stopped();
  }

  void Wake() override {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }

  // Blocks until the detector is in a sleep that no earlier call returned;
  // gives that sleep's length in milliseconds.
  std::int64_t NextSleep() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return seen_ < sleeps_.size(); });
    return sleeps_[seen_++];
  }

  void Advance(std::int64_t ms) {
    {
      std::lock_guard lock(mutex_);
      now_ += ms;
    }
    changed_.notify_all();
  }

  // Every sleep begun so far, in order.
  std::vector<std::int64_t> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t now_ = 0;              // guarded by mutex_
  std::vector<std::int64_t> sleeps_;  // guarded by mutex_
  std::size_t seen_ = 0;              // guarded by mutex_
};

}  // namespace Zuvanti::Tessel::Core::testing
