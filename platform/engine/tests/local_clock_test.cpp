// The application's local date and time: the device's clock in its zone,
// or a set moment that runs on with the engine's unscaled clock.
#include "engine/local_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/engine.h"

namespace {

using engine::FormatLocalTime;
using engine::LocalClock;
using engine::MakeLocalTime;
using namespace std::chrono_literals;

class LocalClockTest : public ::testing::Test {
 protected:
  ~LocalClockTest() override { LocalClock::ResetForTests(); }
};

TEST_F(LocalClockTest, FormatsCalendarMoments) {
  struct Case {
    engine::LocalTime time;
    const char* text;
  };
  const Case cases[] = {
      {MakeLocalTime(2024, 5, 1, 12, 0, 0), "2024-05-01 12:00:00"},
      {MakeLocalTime(2024, 2, 29, 23, 59, 59) + 999ms, "2024-02-29 23:59:59"},  // the fraction is cut
      {MakeLocalTime(2023, 12, 31, 23, 59, 59) + 1s, "2024-01-01 00:00:00"},
      {MakeLocalTime(2023, 2, 29), "2023-03-01 00:00:00"},  // runs into the next month
      {MakeLocalTime(1999, 1, 1, 7, 5, 3), "1999-01-01 07:05:03"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLocalTime(c.time), c.text);
}

TEST_F(LocalClockTest, SetMomentRunsOnWithTheUnscaledClock) {
  engine::Engine engine;
  engine.RunFor(3.0);  // the moment counts from when it was set, not from the start
  LocalClock::SetForTests(MakeLocalTime(2024, 5, 1, 12, 0, 0));
  EXPECT_EQ(FormatLocalTime(LocalClock::Now()), "2024-05-01 12:00:00");
  engine.SetTimeScale(0);  // paused game time does not stop the calendar
  engine.RunFor(2.5);
  EXPECT_EQ(LocalClock::Now(), MakeLocalTime(2024, 5, 1, 12, 0, 2) + 500ms);
}

TEST_F(LocalClockTest, DeviceClockReadsTheTimeZone) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  setenv("TZ", "XST-9", 1);  // nine hours ahead of UTC
  tzset();
  const auto utc = std::chrono::system_clock::now();
  const auto local = LocalClock::Now();
  saved ? setenv("TZ", before.c_str(), 1) : unsetenv("TZ");
  tzset();
  const auto ahead = local.time_since_epoch() - utc.time_since_epoch();
  EXPECT_GT(ahead, 9h - 1min);
  EXPECT_LT(ahead, 9h + 1min);
}

}  // namespace
