#include "tessel/zu_time_utils.h"

#include "core/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {

std::int64_t ZuTimeUtils::CurrentUnixMs() {
  if (UtcClock clock = s_utcClock.load(std::memory_order_acquire)) return clock();
  return ZuFramework::ZuTimeUtils::CurrentUnixMs();
}

}  // namespace Zuvanti::Tessel::Core
