/*
 * Stands in for the crash reporter by noting each configuring call in log_ and keeping the latest
 * values for a driver to read. There is no lock, so calls must stay on the main thread. No order
 * is enforced: InitWithAppId stores its id whether or not any configuration came first.
 */
#include "kits/crashreport/local_crash_report.h"

namespace kits::crashreport {

ICrashReport& CrashReport() {
  return LocalCrashReport::Instance();
}

LocalCrashReport& LocalCrashReport::Instance() {
  static LocalCrashReport instance;
  return instance;
}

void LocalCrashReport::ConfigDebugMode(bool enabled) {
  log_.Record("ConfigDebugMode", {FlagText(enabled)});
  debugMode_ = enabled;
}

void LocalCrashReport::ConfigDefault(const std::string& channel, const std::string& version,
                                     const std::string& user, long delay) {
  log_.Record("ConfigDefault", {channel, version, user, std::to_string(delay)});
  // Only the user becomes state; channel, version and delay can be read back from the log alone.
  userId_ = user;
}

void LocalCrashReport::ConfigAutoReportLogLevel(LogSeverity level) {
  // Logged as the enum's number, so Warning appears as "3".
  log_.Record("ConfigAutoReportLogLevel", {std::to_string(static_cast<int>(level))});
  autoReportLevel_ = level;
}

void LocalCrashReport::ConfigCrashServerUrl(const std::string& url) {
  log_.Record("ConfigCrashServerUrl", {url});
  serverUrl_ = url;
}

void LocalCrashReport::InitWithAppId(const std::string& appId) {
  log_.Record("InitWithAppId", {appId});
  appId_ = appId;
}

void LocalCrashReport::EnableExceptionHandler() {
  log_.Record("EnableExceptionHandler");
  exceptionHandler_ = true;
}

void LocalCrashReport::SetUserId(const std::string& userId) {
  log_.Record("SetUserId", {userId});
  // Shares its field with ConfigDefault, so whichever call came last wins.
  userId_ = userId;
}

void LocalCrashReport::TestJavaCrash() {
  log_.Record("TestJavaCrash");
  ++testCrashes_;
}

void LocalCrashReport::ResetForTests() {
  log_.Clear();
  // Back to none rather than false or "", so a driver can tell "never told" from an explicit
  // value.
  debugMode_.reset();
  userId_.reset();
  autoReportLevel_.reset();
  serverUrl_.reset();
  appId_.reset();
  exceptionHandler_ = false;
  testCrashes_ = 0;
}

}  // namespace kits::crashreport
