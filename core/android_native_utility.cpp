#include "core/android_native_utility.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/java_host_app.h"
#include "engine/java_value.h"

namespace ZuFramework {

AndroidNativeUtility::AndroidNativeUtility()
    : NativeFacadeClass(engine::AndroidHostApp::kNativeFacadeClass),
      SystemClockClass(engine::AndroidHostApp::kSystemClockClass) {}

bool AndroidNativeUtility::IsAppInstalled(const std::string& appName) {
  return NativeFacadeClass.CallStatic<bool>("isAppInstalled", appName);
}

bool AndroidNativeUtility::IsNotificationsEnabled() {
  return NativeFacadeClass.CallStatic<bool>("isNotificationsEnabled");
}

void AndroidNativeUtility::OpenAppSettings() {
  NativeFacadeClass.CallStatic("openAppSettings");
}

void AndroidNativeUtility::ToStore(const std::string&) {
  NativeFacadeClass.CallStatic("gotoPlayStore");
}

void AndroidNativeUtility::CopyTextToClipboard(const std::string& text) {
  NativeFacadeClass.CallStatic("copyTextToClipboard", text);
}

std::string AndroidNativeUtility::GetTextFromClipboard() {
  return NativeFacadeClass.CallStatic<std::string>("getTextFromClipboard");
}

double AndroidNativeUtility::GetSystemUptime() {
  return static_cast<double>(SystemClockClass.CallStatic<std::int64_t>(ElapsedRealtimeFuncName));
}

void AndroidNativeUtility::Vibrate(const NativeLongArray& timings, const NativeLongArray& amplitudes,
                                   std::int64_t repeat, int) {
  if (!amplitudes) throw std::invalid_argument("Vibrate: amplitudes is missing");
  std::vector<std::int32_t> amplitudes32(amplitudes->size());
  for (std::size_t i = 0; i < amplitudes->size(); ++i)
    amplitudes32[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>((*amplitudes)[i]));
  // A missing timings array goes to Java as null, unchanged.
  engine::JavaValue timingsValue =
      timings ? engine::JavaValue(*timings) : engine::JavaValue::Null(engine::JavaType::LongArray);
  const auto repeat32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(repeat));
  NativeFacadeClass.CallStatic(VibrateFuncName, std::move(timingsValue), std::move(amplitudes32), repeat32);
}

void AndroidNativeUtility::TerminateApp() {
  NativeFacadeClass.CallStatic("terminateApp");
}

std::string AndroidNativeUtility::GetSystemVersion() {
  return std::to_string(NativeFacadeClass.CallStatic<std::int32_t>("getAndroidVersion"));
}

std::string AndroidNativeUtility::GetDeepLinkURL() {
  return NativeFacadeClass.CallStatic<std::optional<std::string>>("getDeepLinkURL").value_or("");
}

}  // namespace ZuFramework
