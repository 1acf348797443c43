/*
 * Answers the kit's questions about the application and device through one interface with two
 * implementations. Instance picks one by platform; the Android one forwards each call to a static
 * Java method, while the other answers from constants, the clock and the preferences store.
 * Android calls go through WrapJNIHandle, which hands a callback the Java class to call on.
 * Neither implementation holds state of its own, so the device id lives behind the Java methods or
 * in the preferences.
 */
#include "tessel/tessel_core_native.h"

#include <random>

#include "engine/application.h"
#include "engine/preferences.h"
#include "tessel/zu_native_utils.h"
#include "tessel/zu_singleton.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {

namespace {

using Impl = TesselCoreNativeAndroidImpl;

// Shared path for the text getters whose interface has no way to say "none": the Java result is
// read as an optional, and a null becomes "". Methods that must tell null from empty text make the
// call themselves.
std::string TextOf(const char* method) {
  return ZuNativeUtils::WrapJNIHandle(Impl::TesselCoreNativeClassName,
                                      [method](const engine::JavaClass& c) {
                                        return c.CallStatic<std::optional<std::string>>(method);
                                      })
      .value_or("");
}

}  // namespace

// The platform is asked on each call, and just the implementation that matches it is requested
// from the singleton store.
std::shared_ptr<ITesselCoreNative> TesselCoreNative::Instance() {
  if (engine::Application::platform() == engine::RuntimePlatform::Android)
    return ZuSingleton::GetInstance<TesselCoreNativeAndroidImpl>();
  return ZuSingleton::GetInstance<TesselCoreNativeEditorImpl>();
}

// ---- Android

std::string TesselCoreNativeAndroidImpl::GetApplicationVersionName() {
  return TextOf(getApplicationVersionName);
}

std::int64_t TesselCoreNativeAndroidImpl::GetApplicationVersionCode() {
  return ZuNativeUtils::WrapJNIHandle(TesselCoreNativeClassName, [](const engine::JavaClass& c) {
    return c.CallStatic<std::int64_t>(getApplicationVersionCode);
  });
}

std::optional<std::string> TesselCoreNativeAndroidImpl::ReadApplicationMetaData(std::string_view name) {
  return ZuNativeUtils::WrapJNIHandle(TesselCoreNativeClassName, [name](const engine::JavaClass& c) {
    // The view is copied into a std::string because a string_view need not end in a null
    // character.
    return c.CallStatic<std::optional<std::string>>(readApplicationMetaData, std::string(name));
  });
}

std::int64_t TesselCoreNativeAndroidImpl::GetUptime() {
  // The one call here that goes to a platform class and not to the kit's own Java class.
  return ZuNativeUtils::WrapJNIHandle(android_os_SystemClock, [](const engine::JavaClass& c) {
    return c.CallStatic<std::int64_t>(elapsedRealtime);
  });
}

bool TesselCoreNativeAndroidImpl::GetHasNavigationBar() {
  return ZuNativeUtils::WrapJNIHandle(TesselCoreNativeClassName, [](const engine::JavaClass& c) {
    return c.CallStatic<bool>(hasNavigationBar);
  });
}

std::string TesselCoreNativeAndroidImpl::GetAdjustId() {
  return TextOf(getAdjustId);
}

std::string TesselCoreNativeAndroidImpl::GetAdverticingIdInfo() {
  // The Java method is found by the constant's text, so the spelling of this C++ method has no
  // effect on the lookup.
  return TextOf(getAdvertisingIdInfo);
}

std::string TesselCoreNativeAndroidImpl::GetHardwareInfo() {
  return TextOf(getHardwareInfo);
}

std::optional<std::string> TesselCoreNativeAndroidImpl::GetCachedDeviceId() {
  // Does not use TextOf, so a Java null stays distinct from an empty id.
  return ZuNativeUtils::WrapJNIHandle(TesselCoreNativeClassName, [](const engine::JavaClass& c) {
    return c.CallStatic<std::optional<std::string>>(getCachedDeviceId);
  });
}

void TesselCoreNativeAndroidImpl::SetCachedDeviceId(std::string_view deviceId) {
  ZuNativeUtils::WrapJNIHandle(TesselCoreNativeClassName, [deviceId](const engine::JavaClass& c) {
    c.CallStatic(setCachedDeviceId, std::string(deviceId));
  });
}

// ---- Stand-alone

std::optional<std::string> TesselCoreNativeEditorImpl::ReadApplicationMetaData(std::string_view name) {
  // An unknown name yields a present but empty string, never nullopt. Callers that test only
  // has_value() will see a value here where Android may report none.
  return name == "zu_channel" ? "Editor" : "";
}

std::int64_t TesselCoreNativeEditorImpl::GetUptime() {
  return ZuTimeUtils::CurrentUnixMs();
}

std::optional<std::string> TesselCoreNativeEditorImpl::GetCachedDeviceId() {
  std::string id = engine::Preferences::GetString(DEVICE_ID_KEY, "");
  // An empty stored id counts as none, which is why SetCachedDeviceId refuses to store one.
  if (!id.empty()) return id;
  // The narrowing keeps the low 32 bits, and the trip through the signed type does not alter them:
  // 1700000000000 becomes 3487918080, is held as -807049216, and seeds the generator as 3487918080
  // again.
  const auto seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(ZuTimeUtils::CurrentUnixMs()));
  std::mt19937 generator(static_cast<std::uint32_t>(seed));
  id = std::to_string(std::uniform_int_distribution<std::int32_t>(0, 2147483646)(generator));
  // Stored before it is returned, so later calls find this id and do not draw another.
  engine::Preferences::SetString(DEVICE_ID_KEY, id);
  return id;
}

void TesselCoreNativeEditorImpl::SetCachedDeviceId(std::string_view deviceId) {
  if (!deviceId.empty()) engine::Preferences::SetString(DEVICE_ID_KEY, deviceId);
}

}  // namespace Zuvanti::Tessel::Core
