// The crash-report kit: its configuration before the start (debug mode,
// channel, version, user, delay, the log level reported by itself, the
// upload address), the start with the application id, the exception handler,
// the reported user id and a test crash. Main thread.
//
//   auto& crashes = kits::crashreport::CrashReport();
//   crashes.ConfigDefault("English", "1.4.2", userId, 0);
//   crashes.InitWithAppId(appId);
#pragma once

#include <string>

namespace kits::crashreport {

// The kit's severity scale: log lines at or above the configured level are
// reported by themselves.
enum class LogSeverity { Log = 0, Debug = 1, Info = 2, Warning = 3, Assert = 4, Error = 5, Exception = 6 };

class ICrashReport {
 public:
  virtual ~ICrashReport() = default;

  // The kit's own diagnostics (test builds).
  virtual void ConfigDebugMode(bool enabled) = 0;
  // What every report carries; delay: seconds before the start.
  virtual void ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                             long delay) = 0;
  virtual void ConfigAutoReportLogLevel(LogSeverity level) = 0;
  virtual void ConfigCrashServerUrl(const std::string& url) = 0;
  virtual void InitWithAppId(const std::string& appId) = 0;
  // Uncaught exceptions are reported from now on.
  virtual void EnableExceptionHandler() = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  // The native side raises a crash to check the report pipeline.
  virtual void TestJavaCrash() = 0;
};

// The process-wide kit: the local stand-in (kits/crashreport/local_crash_report.h).
ICrashReport& CrashReport();

}  // namespace kits::crashreport
