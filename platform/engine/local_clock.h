// The application's local date and time: the device's clock in its time
// zone, or a moment a test set, which from then on runs with the engine's
// unscaled clock (the virtual clock in tests), so a run never reads the wall.
//
//   engine::LocalTime now = engine::LocalClock::Now();
//   engine::LocalClock::SetForTests(engine::MakeLocalTime(2024, 5, 1, 12, 0, 0));
//   std::string text = engine::FormatLocalTime(now + std::chrono::seconds(30));   // "2024-05-01 12:00:30"
#pragma once

#include <chrono>
#include <string>

namespace engine {

// A moment on the local calendar, to the millisecond.
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

// Main thread only.
class LocalClock {
 public:
  static LocalTime Now();
  // Now() reads `now` at once and then `now` plus the engine's unscaled time
  // since this call (never less than `now`).
  static void SetForTests(LocalTime now);
  // Back to the device's clock.
  static void ResetForTests();
};

// Month and day count from 1. A day past the month's end runs into the next.
LocalTime MakeLocalTime(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);
// "yyyy-MM-dd HH:mm:ss"; a fraction of a second is cut.
std::string FormatLocalTime(LocalTime time);

}  // namespace engine
