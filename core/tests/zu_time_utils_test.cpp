#include "core/zu_time_utils.h"

#include <gtest/gtest.h>

#include "core/zu_argument_error.h"
#include "core/zu_system_info.h"
#include "engine/application.h"

namespace ZuFramework {
namespace {

using namespace std::chrono;

TEST(ZuTimeUtils, BeforeEpochCutsTowardZeroWithNoThrowAndIsRefusedWithout) {
  // 1969-12-31 23:59:59.9995
  const ZuDateTime t = ZuTimeUtils::UnixEpoch - ZuTicks(5000);
  EXPECT_EQ(ZuTimeUtils::DateTimeToUnixMs(t, true), 0);
  EXPECT_EQ(ZuTimeUtils::DateTimeToUnixMs(ZuTimeUtils::UnixEpoch - milliseconds(1500), true), -1500);
  try {
    ZuTimeUtils::DateTimeToUnixMs(t);
    FAIL();
  } catch (const ZuArgumentError& e) {
    EXPECT_STREQ(e.what(), "DateTime value may not be before the epoch");
    EXPECT_EQ(e.ParamName(), "dateTime");
  }
}

TEST(ZuTimeUtils, ConversionTable) {
  EXPECT_EQ(ZuTimeUtils::UnixMsToDateTime(0), ZuTimeUtils::UnixEpoch);
  const ZuDateTime y2020 = time_point_cast<ZuTicks>(sys_days{year{2020} / 1 / 1});
  EXPECT_EQ(ZuTimeUtils::DateTimeToUnixMs(y2020), 1577836800000);
  EXPECT_EQ(ZuTimeUtils::UnixMsToDateTime(1577836800123), y2020 + milliseconds(123));
  EXPECT_EQ(ZuTimeUtils::DateTimeToUnixMs(y2020 + ZuTicks(19999)), 1577836800001);  // 1.9999 ms -> 1

  struct Case {
    std::int64_t (*fn)(double);
    double count;
    std::int64_t expected;
  };
  const Case cases[] = {
      {ZuTimeUtils::MsOfSeconds, 2, 2000},    {ZuTimeUtils::MsOfSeconds, -0.0015, -1},
      {ZuTimeUtils::MsOfMinutes, 1.5, 90000}, {ZuTimeUtils::MsOfHours, 0.5, 1800000},
      {ZuTimeUtils::MsOfDays, 1, 86400000},   {ZuTimeUtils::MsOfSeconds, 0.0019, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.count), c.expected) << c.count;
}

TEST(ZuTimeUtils, CurrentUnixMsFollowsTheSystemClock) {
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const auto now = ZuTimeUtils::CurrentUnixMs();
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(ZuSystemInfo, PlatformTable) {
  using P = engine::RuntimePlatform;
  struct Case {
    P platform;
    bool android, ios, mac, webgl;
  };
  const Case cases[] = {
      {P::Android, true, false, false, false},        {P::IPhonePlayer, false, true, false, false},
      {P::OSXEditor, false, false, true, false},      {P::OSXPlayer, false, false, true, false},
      {P::WebGLPlayer, false, false, false, true},    {P::LinuxEditor, false, false, false, false},
      {P::WindowsEditor, false, false, false, false},
  };
  for (const auto& c : cases) {
    engine::Application::SetPlatform(c.platform);
    SCOPED_TRACE(std::string(engine::ToString(c.platform)));
    EXPECT_EQ(ZuSystemInfo::IsAndroid(), c.android);
    EXPECT_EQ(ZuSystemInfo::IsiOS(), c.ios);
    EXPECT_EQ(ZuSystemInfo::IsMacOS(), c.mac);
    EXPECT_EQ(ZuSystemInfo::IsWebGL(), c.webgl);
  }
  engine::Application::ResetForTests();
}

}  // namespace
}  // namespace ZuFramework
