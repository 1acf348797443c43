// NativeUtility: the scripts' platform-neutral front to what only the
// operating system offers (clipboard, installed apps, notification switch,
// settings and store pages, vibration, ending the process, OS version, uptime,
// deep link). Each call goes to the platform implementation (INativeUtility)
// when there is one, else gives a fixed fall-back.
//
//   if (NativeUtility::IsNotificationsEnabled()) { ... }      // false without an implementation
//   NativeUtility::CopyTextToClipboard("invite code");
//   int api = std::stoi(NativeUtility::GetSystemVersion());   // "1" without an implementation
//
// Native() is the Android implementation when the application reports
// Android, and empty on every other platform; it is decided on first use and
// kept (ResetForTests forgets it). Errors of the implementation (a Java error)
// reach the caller. Any thread: a worker brackets its calls with
// ZuAndroidJniUtils::RunInJNIAttached.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/zu_time_utils.h"

namespace ZuFramework {

// A missing array (nil from the scripts) is an empty optional.
using NativeLongArray = std::optional<std::vector<std::int64_t>>;

class INativeUtility {
 public:
  virtual ~INativeUtility() = default;
  virtual bool IsAppInstalled(const std::string& appName) = 0;
  virtual bool IsNotificationsEnabled() = 0;
  virtual void OpenAppSettings() = 0;
  virtual void ToStore(const std::string& appId) = 0;
  virtual void CopyTextToClipboard(const std::string& text) = 0;
  virtual std::string GetTextFromClipboard() = 0;
  // Milliseconds.
  virtual double GetSystemUptime() = 0;
  virtual void Vibrate(const NativeLongArray& timings, const NativeLongArray& amplitudes, std::int64_t repeat,
                       int mode) = 0;
  virtual void TerminateApp() = 0;
  virtual std::string GetSystemVersion() = 0;
  virtual std::string GetDeepLinkURL() = 0;
};

class NativeUtility {
 public:
  NativeUtility() = delete;

  // The origin of the fall-back uptime: 1970-01-01 00:00:00 UTC.
  static constexpr ZuDateTime Jan1St1970 = ZuTimeUtils::UnixEpoch;

  // The platform implementation, or null on a platform without one.
  static INativeUtility* Native();

  static void CopyTextToClipboard(const std::string& text);
  static std::string GetTextFromClipboard();
  static bool IsAppInstalled(const std::string& appName);
  static bool IsNotificationsEnabled();
  static void OpenAppSettings();
  static void ToStore(const std::string& appId);
  // Since boot with an implementation; without one, milliseconds since Jan1St1970.
  static double GetSystemUptime();
  static void Vibrate(const NativeLongArray& timings, const NativeLongArray& amplitudes, std::int64_t repeat,
                      int mode);
  static void TerminateApp();
  static std::string GetSystemVersion();
  static std::string GetDeepLinkURL();
  // Always "": no implementation is asked.
  static std::string GetIdfv();

  // Forgets the implementation (the next Native() decides again) and the kept clipboard text.
  static void ResetForTests();

 private:
  static inline std::mutex s_mutex;                        // guards the two fields below
  static inline std::shared_ptr<INativeUtility> s_native;  // made on first use of Native()
  static inline bool s_nativeDecided = false;
  static inline std::string s_clipboardText;  // the last text copied without an implementation
};

}  // namespace ZuFramework
