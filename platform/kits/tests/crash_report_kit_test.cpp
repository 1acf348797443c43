// The crash-report kit's stand-in: the configuration it holds, the reported
// user, a recorded test crash, and the reset a driver's end makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kits/crashreport/crash_report_driver.h"

namespace kits::crashreport {
namespace {

// Drives the crash-report kit through its setters and reads the values back from the driver and
// its log. The inner block matters: the first driver must end before next is built, since that end
// clears the configuration and the call log that the last checks expect to be gone. A user id can
// come from ConfigDefault or SetUserId, and here the later call wins.
TEST(CrashReportKit, HoldsItsConfigurationAndTheLatestUser) {
  {
    CrashReportDriver driver;
    auto& kit = CrashReport();
    EXPECT_FALSE(driver.userId().has_value());
    kit.ConfigDebugMode(false);
    kit.ConfigDefault("English", "1.0.0", "device-7", 0);
    kit.ConfigAutoReportLogLevel(LogSeverity::Error);
    kit.ConfigCrashServerUrl("https://crash.example/rqd/pb/async");
    kit.InitWithAppId("0a1b2c3d4e");
    kit.EnableExceptionHandler();
    EXPECT_EQ(driver.userId(), "device-7");
    kit.SetUserId("42");
    kit.TestJavaCrash();  // recorded, nothing crashes
    EXPECT_EQ(driver.userId(), "42");
    EXPECT_EQ(driver.debugMode(), false);
    EXPECT_EQ(driver.autoReportLevel(), LogSeverity::Error);
    EXPECT_EQ(driver.serverUrl(), "https://crash.example/rqd/pb/async");
    EXPECT_EQ(driver.appId(), "0a1b2c3d4e");
    EXPECT_TRUE(driver.exceptionHandlerEnabled());
    EXPECT_EQ(driver.testCrashes(), 1);
    EXPECT_EQ(driver.log().Last("ConfigDefault")->args,
              (std::vector<std::string>{"English", "1.0.0", "device-7", "0"}));
    // The log writes the severity as its number, so Error appears as 5 and not by name.
    EXPECT_EQ(driver.log().Last("ConfigAutoReportLogLevel")->args[0], "5");
  }
  CrashReportDriver next;
  EXPECT_TRUE(next.log().calls().empty());
  EXPECT_FALSE(next.appId().has_value());
  EXPECT_FALSE(next.exceptionHandlerEnabled());
  EXPECT_EQ(next.testCrashes(), 0);
}

}  // namespace
}  // namespace kits::crashreport
