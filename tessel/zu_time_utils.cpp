/*
 * Converts between uptime, Unix time and server time, and turns counts of larger units into
 * milliseconds. UpdateServerTime stores one reading of each clock as a single record, and the
 * conversions work on a copy of it, adding the server time and subtracting the reading of the
 * clock they start from. A stored server time of 0 counts as not set: they then log a warning and
 * fall back to system time.
 */
#include "tessel/zu_time_utils.h"

#include <sstream>
#include <string>

#include "core/zu_argument_error.h"
#include "tessel/tessel_core_native.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

namespace {

constexpr const char* kServerTimeNotSet = "Server time not set!!! use sys datetime instead.";

// The product must survive the cut toward zero into int64: it lies in
// [-2^63, 2^63), which a double holds exactly at both ends. NaN fails too.
void CheckProduct(const char* member, double count, std::int64_t unit) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  const double product = count * static_cast<double>(unit);
  if (product >= -kLimit && product < kLimit) return;
  std::ostringstream message;
  // count != count holds only for NaN and picks the wording.
  message << member << ": the count " << count
          << (count != count ? " is not a number" : " gives milliseconds outside the 64-bit range");
  throw ZuFramework::ZuArgumentError(message.str(), "count");
}

}  // namespace

std::mutex ZuTimeUtils::s_serverTimeMutex;
ZuTimeUtils::ServerTimeRecord ZuTimeUtils::s_serverTimeRecord;

std::int64_t ZuTimeUtils::CurrentUnixMs() {
  // The pointer is loaded once, so a clock replaced by another thread between the test and the
  // call does no harm.
  if (UtcClock clock = s_utcClock.load(std::memory_order_acquire)) return clock();
  return ZuFramework::ZuTimeUtils::CurrentUnixMs();
}

std::int64_t ZuTimeUtils::GetUptime() {
  return TesselCoreNative::Instance()->GetUptime();
}

// The clocks are read before the lock is taken, so an error from the bridge keeps the old record
// and no reader waits on a native call.
void ZuTimeUtils::UpdateServerTime(std::int64_t serverTime) {
  ServerTimeRecord record;
  record.s_uptime = GetUptime();
  record.s_sysDateTime = CurrentUnixMs();
  record.s_serverTime = serverTime;
  std::lock_guard lock(s_serverTimeMutex);
  s_serverTimeRecord = record;
}

ZuTimeUtils::ServerTimeRecord ZuTimeUtils::ServerTime() {
  std::lock_guard lock(s_serverTimeMutex);
  return s_serverTimeRecord;
}

// With server time 1000000 stored at uptime 5000, uptime 7500 gives 1002500. Without a server time
// the argument is ignored and the current Unix time returned.
std::int64_t ZuTimeUtils::UptimeToServerTime(std::int64_t uptime) {
  const ServerTimeRecord record = ServerTime();
  if (record.s_serverTime != 0) return uptime + record.s_serverTime - record.s_uptime;
  s_logger().Warn(kServerTimeNotSet);
  return CurrentUnixMs();
}

// Expects Unix milliseconds, since it subtracts the system reading: with 5000 stored at system
// time 2000, 2600 gives 5600.
std::int64_t ZuTimeUtils::LocalDateTime2ServerTime(std::int64_t localTime) {
  const ServerTimeRecord record = ServerTime();
  if (record.s_serverTime != 0) return localTime + record.s_serverTime - record.s_sysDateTime;
  s_logger().Warn(kServerTimeNotSet);
  return localTime;
}

std::int64_t ZuTimeUtils::MsOfSeconds(double count) {
  // Checked first, as converting an out-of-range double to a 64-bit integer is undefined in C++;
  // the three functions below do the same.
  CheckProduct("MsOfSeconds", count, MS_OF_SECOND);
  return ZuFramework::ZuTimeUtils::MsOfSeconds(count);
}

std::int64_t ZuTimeUtils::MsOfMinutes(double count) {
  CheckProduct("MsOfMinutes", count, MS_OF_MINUTES);
  return ZuFramework::ZuTimeUtils::MsOfMinutes(count);
}

std::int64_t ZuTimeUtils::MsOfHours(double count) {
  CheckProduct("MsOfHours", count, MS_OF_HOUR);
  return ZuFramework::ZuTimeUtils::MsOfHours(count);
}

std::int64_t ZuTimeUtils::MsOfDays(double count) {
  CheckProduct("MsOfDays", count, MS_OF_DAY);
  return ZuFramework::ZuTimeUtils::MsOfDays(count);
}

void ZuTimeUtils::ResetForTests() {
  SetUtcClock(nullptr);
  std::lock_guard lock(s_serverTimeMutex);
  s_serverTimeRecord = ServerTimeRecord{};
}

IZuLogger& ZuTimeUtils::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("ZuTimeUtils");
  return logger;
}

}  // namespace Zuvanti::Tessel::Core
