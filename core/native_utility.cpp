#include "core/native_utility.h"

#include <chrono>

#include "core/android_native_utility.h"
#include "engine/application.h"
#include "engine/clipboard.h"

namespace ZuFramework {

INativeUtility* NativeUtility::Native() {
  std::lock_guard lock(s_mutex);
  if (!s_nativeDecided) {
    // Decided once made: a failure to open the Java classes reaches the caller
    // and the next use tries again.
    if (engine::Application::platform() == engine::RuntimePlatform::Android)
      s_native = std::make_shared<AndroidNativeUtility>();
    s_nativeDecided = true;
  }
  return s_native.get();
}

void NativeUtility::CopyTextToClipboard(const std::string& text) {
  if (INativeUtility* native = Native()) return native->CopyTextToClipboard(text);
  {
    std::lock_guard lock(s_mutex);
    s_clipboardText = text;
  }
  engine::Clipboard::SetSystemCopyBuffer(text);
}

std::string NativeUtility::GetTextFromClipboard() {
  if (INativeUtility* native = Native()) return native->GetTextFromClipboard();
  // The text copied through here, not the system clipboard: what other apps put
  // there in the meantime is not read.
  std::lock_guard lock(s_mutex);
  return s_clipboardText;
}

bool NativeUtility::IsAppInstalled(const std::string& appName) {
  INativeUtility* native = Native();
  return native != nullptr && native->IsAppInstalled(appName);
}

bool NativeUtility::IsNotificationsEnabled() {
  INativeUtility* native = Native();
  return native != nullptr && native->IsNotificationsEnabled();
}

void NativeUtility::OpenAppSettings() {
  if (INativeUtility* native = Native()) native->OpenAppSettings();
}

void NativeUtility::ToStore(const std::string& appId) {
  if (INativeUtility* native = Native()) native->ToStore(appId);
}

double NativeUtility::GetSystemUptime() {
  if (INativeUtility* native = Native()) return native->GetSystemUptime();
  const auto sinceOrigin = std::chrono::system_clock::now() - Jan1St1970;
  return std::chrono::duration<double, std::milli>(sinceOrigin).count();
}

void NativeUtility::Vibrate(const NativeLongArray& timings, const NativeLongArray& amplitudes,
                            std::int64_t repeat, int mode) {
  if (INativeUtility* native = Native()) native->Vibrate(timings, amplitudes, repeat, mode);
}

void NativeUtility::TerminateApp() {
  if (INativeUtility* native = Native()) native->TerminateApp();
}

std::string NativeUtility::GetSystemVersion() {
  if (INativeUtility* native = Native()) return native->GetSystemVersion();
  return "1";
}

std::string NativeUtility::GetDeepLinkURL() {
  if (INativeUtility* native = Native()) return native->GetDeepLinkURL();
  return "";
}

std::string NativeUtility::GetIdfv() {
  return "";
}

void NativeUtility::ResetForTests() {
  std::lock_guard lock(s_mutex);
  s_native.reset();
  s_nativeDecided = false;
  s_clipboardText.clear();
}

}  // namespace ZuFramework
