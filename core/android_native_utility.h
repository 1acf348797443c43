// AndroidNativeUtility: NativeUtility's Android implementation. Every call is
// a static method of the host app's Java class
// com.zuvanti.framework.ZuNativeFacade through the engine's Java bridge,
// except the uptime, which is android.os.SystemClock.elapsedRealtime.
//
//   AndroidNativeUtility android;                 // opens the two class handles
//   std::string api = android.GetSystemVersion(); // "getAndroidVersion" as decimal text
//
// Nothing is caught: a Java error (engine::JavaException) reaches the caller.
// No attach is made here: a worker thread brackets its calls with
// ZuAndroidJniUtils::RunInJNIAttached.
#pragma once

#include "core/native_utility.h"
#include "engine/java_bridge.h"

namespace ZuFramework {

class AndroidNativeUtility : public INativeUtility {
 public:
  static constexpr const char* ElapsedRealtimeFuncName = "elapsedRealtime";
  static constexpr const char* VibrateFuncName = "vibrate";

  AndroidNativeUtility();

  bool IsAppInstalled(const std::string& appName) override;
  bool IsNotificationsEnabled() override;
  void OpenAppSettings() override;
  // The app id is not passed: the facade opens the app's own store page.
  void ToStore(const std::string& appId) override;
  void CopyTextToClipboard(const std::string& text) override;
  std::string GetTextFromClipboard() override;
  double GetSystemUptime() override;
  // Amplitudes and repeat are cut to their low 32 bits; mode is not passed on.
  // Missing amplitudes are a std::invalid_argument.
  void Vibrate(const NativeLongArray& timings, const NativeLongArray& amplitudes, std::int64_t repeat,
               int mode) override;
  void TerminateApp() override;
  std::string GetSystemVersion() override;
  // "" when the facade answers null.
  std::string GetDeepLinkURL() override;

 private:
  // Opened once with the implementation, which NativeUtility keeps for the process.
  engine::JavaClass NativeFacadeClass;
  engine::JavaClass SystemClockClass;
};

}  // namespace ZuFramework
