#include "core/zu_time_utils.h"

#include "core/zu_argument_error.h"

namespace ZuFramework {

std::int64_t ZuTimeUtils::DateTimeToUnixMs(ZuDateTime dateTime, bool noThrow) {
  const std::int64_t ticks = (dateTime - UnixEpoch).count();
  if (ticks < 0 && !noThrow) throw ZuArgumentError("DateTime value may not be before the epoch", "dateTime");
  return ticks / 10000;  // integer division cuts toward zero
}

ZuDateTime ZuTimeUtils::UnixMsToDateTime(std::int64_t ms) {
  return UnixEpoch + std::chrono::milliseconds(ms);
}

std::int64_t ZuTimeUtils::CurrentUnixMs() {
  return DateTimeToUnixMs(std::chrono::time_point_cast<ZuTicks>(std::chrono::system_clock::now()));
}

}  // namespace ZuFramework
