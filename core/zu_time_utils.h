// Unix-epoch milliseconds for the framework's time stamps.
//
//   int64_t now = ZuTimeUtils::CurrentUnixMs();
//   ZuDateTime t = ZuTimeUtils::UnixMsToDateTime(now);
//   int64_t ms = ZuTimeUtils::DateTimeToUnixMs(t);      // ZuArgumentError before 1970 unless noThrow
//   int64_t ninety = ZuTimeUtils::MsOfMinutes(1.5);     // 90000
//
// A ZuDateTime counts 100 ns ticks and carries no time zone: every value is
// taken as UTC. Stateless; any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace ZuFramework {

using ZuTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using ZuDateTime = std::chrono::time_point<std::chrono::system_clock, ZuTicks>;

class ZuTimeUtils {
 public:
  static constexpr std::int64_t MS_OF_SECOND = 1000;
  static constexpr std::int64_t MS_OF_MINUTES = 60000;
  static constexpr std::int64_t MS_OF_HOUR = 3600000;
  static constexpr std::int64_t MS_OF_DAY = 86400000;

  // 1970-01-01 00:00:00.
  static constexpr ZuDateTime UnixEpoch{ZuTicks{0}};

  // Milliseconds since UnixEpoch, cut toward zero. A value before the epoch
  // is a ZuArgumentError (argument "dateTime") unless noThrow, which gives a
  // negative number.
  static std::int64_t DateTimeToUnixMs(ZuDateTime dateTime, bool noThrow = false);
  static ZuDateTime UnixMsToDateTime(std::int64_t ms);
  static std::int64_t CurrentUnixMs();

  // The count in milliseconds, cut toward zero.
  static std::int64_t MsOfSeconds(double count) { return static_cast<std::int64_t>(count * MS_OF_SECOND); }
  static std::int64_t MsOfMinutes(double count) { return static_cast<std::int64_t>(count * MS_OF_MINUTES); }
  static std::int64_t MsOfHours(double count) { return static_cast<std::int64_t>(count * MS_OF_HOUR); }
  static std::int64_t MsOfDays(double count) { return static_cast<std::int64_t>(count * MS_OF_DAY); }
};

}  // namespace ZuFramework
