// CrashReportDriver: a test's hold on the crash-report kit: what it was told
// and the configuration it holds.
//
//   kits::crashreport::CrashReportDriver crashes;   // resets the stand-in
//   EXPECT_EQ(crashes.userId(), "42");
#pragma once

#include <optional>
#include <string>

#include "kits/crashreport/local_crash_report.h"

namespace kits::crashreport {

// One driver at a time; made and ended, it resets the stand-in. The kit
// answers nothing, so there is nothing to fire.
class CrashReportDriver {
 public:
  CrashReportDriver();
  ~CrashReportDriver();
  CrashReportDriver(const CrashReportDriver&) = delete;
  CrashReportDriver& operator=(const CrashReportDriver&) = delete;

  // Call names: "ConfigDebugMode" ("true"/"false"), "ConfigDefault" (channel,
  // version, user, delay), "ConfigAutoReportLogLevel" (the level's number),
  // "ConfigCrashServerUrl" (url), "InitWithAppId" (id),
  // "EnableExceptionHandler", "SetUserId" (id), "TestJavaCrash".
  const KitCallLog& log() const { return kit().log(); }

  // What the kit holds; none until told.
  std::optional<bool> debugMode() const { return kit().debugMode_; }
  // The reported user: ConfigDefault's, then the latest SetUserId.
  std::optional<std::string> userId() const { return kit().userId_; }
  std::optional<LogSeverity> autoReportLevel() const { return kit().autoReportLevel_; }
  std::optional<std::string> serverUrl() const { return kit().serverUrl_; }
  std::optional<std::string> appId() const { return kit().appId_; }
  bool exceptionHandlerEnabled() const { return kit().exceptionHandler_; }
  int testCrashes() const { return kit().testCrashes_; }

 private:
  static LocalCrashReport& kit() { return LocalCrashReport::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::crashreport
