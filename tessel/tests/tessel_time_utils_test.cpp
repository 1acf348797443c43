// The kit's time: date conversions, the uptime through the Android bridge
// stand-in, the server time of the last login and the millisecond counts.
#include "tessel/zu_time_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/zu_argument_error.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

std::atomic<std::int64_t> g_utcNow{0};

// Android (the default platform): the uptime is the host's boot time plus
// the engine's real time, which stands at 0 while no frame runs.
class TimeUtilsTest : public testing::KitTest {
 protected:
  TimeUtilsTest() {
    engine::JavaVm::ResetForTests();
    AsyncUtils::Install();
    ZuTimeUtils::SetUtcClock([] { return g_utcNow.load(); });
    g_utcNow = kUtc;
    SetUptime(kUptime);
  }
  static void SetUptime(std::int64_t ms) {
    engine::AndroidHostApp::Current().Update([ms](engine::AndroidHostState& s) { s.bootMillis = ms; });
  }
  std::size_t Warnings() const {
    return CountContaining("[Warning][Tessel][ZuTimeUtils] " + std::string(kNotSet));
  }

  static constexpr const char* kNotSet = "Server time not set!!! use sys datetime instead.";
  static constexpr std::int64_t kUtc = 1'700'000'000'000;
  static constexpr std::int64_t kUptime = 3'600'000;
  static constexpr std::int64_t kServer = 1'700'000'090'000;  // the service's clock runs 90 s ahead
};

TEST_F(TimeUtilsTest, DatesAreTheFrameworksTicks) {
  using std::chrono::milliseconds;
  EXPECT_EQ(ZuTimeUtils::DateTimeToUnixMs(ZuTimeUtils::UnixEpoch), 0);
  const ZuDateTime justBefore = ZuTimeUtils::UnixEpoch - ZuFramework::ZuTicks(5000);  // 23:59:59.9995
  EXPECT_EQ(ZuTimeUtils::DateTimeToUnixMs(justBefore, true), 0);
  try {
    ZuTimeUtils::DateTimeToUnixMs(justBefore);
    ADD_FAILURE() << "no error";
  } catch (const ZuFramework::ZuArgumentError& e) {
    EXPECT_STREQ(e.what(), "DateTime value may not be before the epoch");
    EXPECT_EQ(e.ParamName(), "dateTime");
  }
  EXPECT_EQ(ZuTimeUtils::UnixMsToDateTime(86'400'000), ZuTimeUtils::UnixEpoch + std::chrono::hours(24));
  EXPECT_EQ(ZuTimeUtils::CurrentUnixMs(), kUtc);
  EXPECT_EQ(ZuTimeUtils::GetUptime(), kUptime);
}

TEST_F(TimeUtilsTest, ServerTimeFollowsTheUptimeAndTheDeviceClockFromTheLogin) {
  // Before any login: the warning and the fallbacks.
  EXPECT_EQ(ZuTimeUtils::UptimeToServerTime(12345), kUtc);
  EXPECT_EQ(ZuTimeUtils::LocalDateTime2ServerTime(kUtc + 7), kUtc + 7);
  EXPECT_EQ(Warnings(), 2u);

  ZuTimeUtils::UpdateServerTime(kServer);
  const auto record = ZuTimeUtils::ServerTime();
  EXPECT_EQ(record.s_serverTime, kServer);
  EXPECT_EQ(record.s_uptime, kUptime);
  EXPECT_EQ(record.s_sysDateTime, kUtc);
  EXPECT_EQ(ZuTimeUtils::UptimeToServerTime(kUptime + 5000), kServer + 5000);
  EXPECT_EQ(ZuTimeUtils::LocalDateTime2ServerTime(kUtc + 7), kServer + 7);

  // The device clock jumps back an hour; the uptime goes on 250 ms.
  g_utcNow = kUtc - 3'600'000;
  SetUptime(kUptime + 250);
  EXPECT_EQ(ZuTimeUtils::ServerTimeFromUptimeNow(), kServer + 250) << "the wall clock plays no part";
  EXPECT_EQ(ZuTimeUtils::ServerTimeFromLocalDateTimeNow(), kServer - 3'600'000);
  EXPECT_EQ(Warnings(), 2u);

  // A login reply without a time stamp leaves the server time unset.
  ZuTimeUtils::UpdateServerTime(0);
  EXPECT_EQ(ZuTimeUtils::ServerTimeFromUptimeNow(), kUtc - 3'600'000);
  EXPECT_EQ(ZuTimeUtils::LocalDateTime2ServerTime(99), 99);
  EXPECT_EQ(Warnings(), 4u);
}

TEST_F(TimeUtilsTest, ReadersSeeOneWholeUpdateOrThePreviousOne) {
  // Each update i publishes uptime i, device clock i + 1 and server time
  // i + 2; a reader of a mixed record would see other distances.
  constexpr int kRounds = 2000;
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0}, seen{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&] {
      while (!done.load()) {
        const auto record = ZuTimeUtils::ServerTime();
        if (record.s_serverTime == 0) continue;
        ++seen;
        if (record.s_sysDateTime != record.s_uptime + 1 || record.s_serverTime != record.s_uptime + 2)
          ++mixed;
      }
    });
  std::thread writer([&] {
    for (std::int64_t i = 1; i <= kRounds; ++i) {
      SetUptime(i * 10);
      g_utcNow = i * 10 + 1;
      ZuTimeUtils::UpdateServerTime(i * 10 + 2);
    }
    done = true;
  });
  writer.join();
  for (auto& r : readers) r.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_EQ(ZuTimeUtils::ServerTime().s_serverTime, kRounds * 10 + 2);
  EXPECT_EQ(ZuTimeUtils::UptimeToServerTime(5), 7);
}

TEST_F(TimeUtilsTest, MillisecondCountsAreCutTowardZeroAndMustFitInt64) {
  struct Case {
    std::function<std::int64_t(double)> ms;
    double count;
    std::int64_t expected;
  };
  const Case cases[] = {
      {&ZuTimeUtils::MsOfSeconds, 1.5, 1500},
      {&ZuTimeUtils::MsOfMinutes, -0.5, -30000},
      {&ZuTimeUtils::MsOfHours, 2, 7'200'000},
      {&ZuTimeUtils::MsOfDays, 1.25, 108'000'000},
      {&ZuTimeUtils::MsOfSeconds, -0.0009, 0},
      {&ZuTimeUtils::MsOfSeconds, 0.0019, 1},
      {&ZuTimeUtils::MsOfDays, 1e8, 8'640'000'000'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ms(c.count), c.expected) << c.count;

  const double inf = std::numeric_limits<double>::infinity();
  const double bad[] = {std::nan(""), inf, -inf, 1e300, -1e300, 9.3e15};
  for (auto ms : {&ZuTimeUtils::MsOfSeconds, &ZuTimeUtils::MsOfMinutes, &ZuTimeUtils::MsOfHours,
                  &ZuTimeUtils::MsOfDays}) {
    for (double count : bad) {
      try {
        ms(count);
        ADD_FAILURE() << count << ": no error";
      } catch (const ZuFramework::ZuArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "count");
      }
    }
  }
  try {
    ZuTimeUtils::MsOfMinutes(std::nan(""));
  } catch (const ZuFramework::ZuArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("MsOfMinutes: the count nan is not a number"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
