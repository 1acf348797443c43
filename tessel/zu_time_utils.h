// The kit's time helpers: points in time are milliseconds since
// 1970-01-01 00:00:00 UTC, durations are milliseconds.
//
//   std::int64_t now = ZuTimeUtils::CurrentUnixMs();   // the kit's one UTC clock
//   ZuTimeUtils::SetUtcClock(&FixedClock);               // tests: a clock of their own
//   ZuTimeUtils::SetUtcClock(nullptr);                   // back to the system clock
//
// Any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace Zuvanti::Tessel::Core {

class ZuTimeUtils {
 public:
  using UtcClock = std::int64_t (*)();

  // The kit's UTC clock: the system clock unless replaced.
  static std::int64_t CurrentUnixMs();
  // Replaces the clock for every reader (null restores the system clock).
  static void SetUtcClock(UtcClock clock) { s_utcClock.store(clock, std::memory_order_release); }

 private:
  static inline std::atomic<UtcClock> s_utcClock{nullptr};
};

}  // namespace Zuvanti::Tessel::Core
