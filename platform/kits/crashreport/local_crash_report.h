// The local stand-in of the crash-report kit, the process-wide kit of this
// build: it keeps its configuration and reports nothing; a test crash is
// recorded and crashes nothing.
//
//   kits::crashreport::LocalCrashReport::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <optional>
#include <string>

#include "kits/crashreport/crash_report.h"
#include "kits/kit_calls.h"

namespace kits::crashreport {

class CrashReportDriver;

class LocalCrashReport final : public ICrashReport {
 public:
  static LocalCrashReport& Instance();

  void ConfigDebugMode(bool enabled) override;
  void ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                     long delay) override;
  void ConfigAutoReportLogLevel(LogSeverity level) override;
  void ConfigCrashServerUrl(const std::string& url) override;
  void InitWithAppId(const std::string& appId) override;
  void EnableExceptionHandler() override;
  void SetUserId(const std::string& userId) override;
  void TestJavaCrash() override;

  // What it was asked, in order (the driver's header lists the call names).
  // The application id and address are kept only here and in the state.
  KitCallLog& log() { return log_; }

  // Nothing configured, not started, no test crash, empty log.
  void ResetForTests();

 private:
  friend class CrashReportDriver;

  KitCallLog log_;
  std::optional<bool> debugMode_;
  std::optional<std::string> userId_;  // ConfigDefault's user, then SetUserId's
  std::optional<LogSeverity> autoReportLevel_;
  std::optional<std::string> serverUrl_;
  std::optional<std::string> appId_;
  bool exceptionHandler_ = false;
  int testCrashes_ = 0;
};

}  // namespace kits::crashreport
