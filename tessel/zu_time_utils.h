// The kit's time helpers: points in time are milliseconds since
// 1970-01-01 00:00:00 UTC, durations are milliseconds; the device's uptime
// through the native bridge; the log service's time from the last login.
//
//   std::int64_t now = ZuTimeUtils::CurrentUnixMs();        // the kit's one UTC clock
//   ZuTimeUtils::UpdateServerTime(reply.svrtimestamp());     // at login
//   std::int64_t server = ZuTimeUtils::ServerTimeFromUptimeNow();
//   std::int64_t ms = ZuTimeUtils::MsOfMinutes(1.5);         // 90000
//   ZuTimeUtils::SetUtcClock(&FixedClock);                   // tests: a clock of their own
//
// Dates are the framework's ZuDateTime (100 ns ticks, no time zone). Any
// thread; the three server-time values are published together.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;

using ZuDateTime = ZuFramework::ZuDateTime;

class ZuTimeUtils {
 public:
  using UtcClock = std::int64_t (*)();

  static constexpr std::int64_t MS_OF_SECOND = ZuFramework::ZuTimeUtils::MS_OF_SECOND;
  static constexpr std::int64_t MS_OF_MINUTES = ZuFramework::ZuTimeUtils::MS_OF_MINUTES;
  static constexpr std::int64_t MS_OF_HOUR = ZuFramework::ZuTimeUtils::MS_OF_HOUR;
  static constexpr std::int64_t MS_OF_DAY = ZuFramework::ZuTimeUtils::MS_OF_DAY;
  static constexpr ZuDateTime UnixEpoch = ZuFramework::ZuTimeUtils::UnixEpoch;

  // The values of the last UpdateServerTime; all 0 before it.
  struct ServerTimeRecord {
    std::int64_t s_serverTime = 0;   // the service's time at that login; 0 = not set
    std::int64_t s_uptime = 0;       // GetUptime at that moment
    std::int64_t s_sysDateTime = 0;  // CurrentUnixMs at that moment
  };

  // Milliseconds since UnixEpoch, cut toward zero. Before the epoch a
  // ZuArgumentError ("DateTime value may not be before the epoch",
  // "dateTime") unless doNotThrow, which gives the (negative) count.
  static std::int64_t DateTimeToUnixMs(ZuDateTime dateTime, bool doNotThrow = false) {
    return ZuFramework::ZuTimeUtils::DateTimeToUnixMs(dateTime, doNotThrow);
  }
  static ZuDateTime UnixMsToDateTime(std::int64_t unixMs) {
    return ZuFramework::ZuTimeUtils::UnixMsToDateTime(unixMs);
  }
  // The kit's UTC clock: the system clock unless replaced.
  static std::int64_t CurrentUnixMs();
  // Replaces the clock for every reader (null restores the system clock).
  static void SetUtcClock(UtcClock clock) { s_utcClock.store(clock, std::memory_order_release); }

  // The native bridge's uptime: on Android milliseconds since boot, sleep
  // included; the stand-alone bridge gives CurrentUnixMs. Its errors reach
  // the caller.
  static std::int64_t GetUptime();

  // Reads the uptime, then the UTC clock, and publishes both with
  // serverTime as one record (0 leaves the server time unset).
  static void UpdateServerTime(std::int64_t serverTime);
  // uptime + server time - uptime at login. Without a server time: a warning
  // and CurrentUnixMs.
  static std::int64_t UptimeToServerTime(std::int64_t uptime);
  static std::int64_t ServerTimeFromUptimeNow() { return UptimeToServerTime(GetUptime()); }
  // A device-clock reading shifted by the server's offset at login. Without
  // a server time: a warning and localTime.
  static std::int64_t LocalDateTime2ServerTime(std::int64_t localTime);
  static std::int64_t ServerTimeFromLocalDateTimeNow() { return LocalDateTime2ServerTime(CurrentUnixMs()); }
  // The record the conversions use now.
  static ServerTimeRecord ServerTime();

  // The count in milliseconds, cut toward zero. A count that is not a
  // number, or whose product lies outside int64 (infinities included), is a
  // ZuArgumentError ("count").
  static std::int64_t MsOfSeconds(double count);
  static std::int64_t MsOfMinutes(double count);
  static std::int64_t MsOfHours(double count);
  static std::int64_t MsOfDays(double count);

  // The server time unset and the system clock back; for tests.
  static void ResetForTests();

  // The class's logger (tag "ZuTimeUtils", prefix "Tessel").
  static IZuLogger& s_logger();

 private:
  static inline std::atomic<UtcClock> s_utcClock{nullptr};
  static std::mutex s_serverTimeMutex;
  static ServerTimeRecord s_serverTimeRecord;  // guarded by s_serverTimeMutex
};

}  // namespace Zuvanti::Tessel::Core
