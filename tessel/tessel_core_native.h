// The kit's one door to the Android side: application version and
// meta-data, uptime, navigation bar, the attribution and advertising ids,
// hardware facts and the device id kept on the device.
//
//   std::shared_ptr<ITesselCoreNative> native = TesselCoreNative::Instance();
//   std::optional<std::string> channel = native->ReadApplicationMetaData("zu_channel");
//   native->SetCachedDeviceId("1234");
//
// Instance is the Android implementation (static Java methods through
// ZuNativeUtils) while engine::Application reports Android, the stand-alone
// one with fixed values otherwise; each is made once through ZuSingleton.
// The Android one may be called from any thread; the stand-alone one's
// device-id members use the preferences store and so the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zuvanti::Tessel::Core {

class ITesselCoreNative {
 public:
  virtual ~ITesselCoreNative() = default;
  // A Java null reads as "" except where the result is optional.
  virtual std::string GetApplicationVersionName() = 0;
  virtual std::int64_t GetApplicationVersionCode() = 0;
  // The manifest meta-data value; none when absent.
  virtual std::optional<std::string> ReadApplicationMetaData(std::string_view name) = 0;
  // Milliseconds since the device booted, sleep included.
  virtual std::int64_t GetUptime() = 0;
  virtual bool GetHasNavigationBar() = 0;
  virtual std::string GetAdjustId() = 0;
  // A JSON object text with "advertisingId", or "".
  virtual std::string GetAdverticingIdInfo() = 0;
  // A JSON object text with "androidId", "SERIAL", "BOARD", ... , or "".
  virtual std::string GetHardwareInfo() = 0;
  // The device id last stored; none or "" when there is none.
  virtual std::optional<std::string> GetCachedDeviceId() = 0;
  virtual void SetCachedDeviceId(std::string_view deviceId) = 0;
};

class TesselCoreNative {
 public:
  static std::shared_ptr<ITesselCoreNative> Instance();
};

// Static methods of the kit's Java half and of android.os.SystemClock.
class TesselCoreNativeAndroidImpl : public ITesselCoreNative {
 public:
  static constexpr const char* TesselCoreNativeClassName = "com.zuvanti.tessel.core.TesselCoreNative";
  static constexpr const char* android_os_SystemClock = "android.os.SystemClock";
  static constexpr const char* getApplicationVersionName = "getApplicationVersionName";
  static constexpr const char* getApplicationVersionCode = "getApplicationVersionCode";
  static constexpr const char* readApplicationMetaData = "readApplicationMetaData";
  static constexpr const char* hasNavigationBar = "hasNavigationBar";
  static constexpr const char* elapsedRealtime = "elapsedRealtime";
  static constexpr const char* getAdjustId = "getAdjustId";
  static constexpr const char* getAdvertisingIdInfo = "getAdvertisingIdInfo";
  static constexpr const char* getHardwareInfo = "getHardwareInfo";
  static constexpr const char* getCachedDeviceId = "getCachedDeviceId";
  static constexpr const char* setCachedDeviceId = "setCachedDeviceId";

  std::string GetApplicationVersionName() override;
  std::int64_t GetApplicationVersionCode() override;
  std::optional<std::string> ReadApplicationMetaData(std::string_view name) override;
  std::int64_t GetUptime() override;
  bool GetHasNavigationBar() override;
  std::string GetAdjustId() override;
  std::string GetAdverticingIdInfo() override;
  std::string GetHardwareInfo() override;
  std::optional<std::string> GetCachedDeviceId() override;
  void SetCachedDeviceId(std::string_view deviceId) override;
};

// Runs without an Android runtime: fixed values, and the device id in the
// engine's preferences store under "__ZU_DEVICE_ID__".
class TesselCoreNativeEditorImpl : public ITesselCoreNative {
 public:
  static constexpr const char* DEVICE_ID_KEY = "__ZU_DEVICE_ID__";

  std::string GetApplicationVersionName() override { return "0.0.1"; }
  std::int64_t GetApplicationVersionCode() override { return 1; }
  // "Editor" for "zu_channel", else "".
  std::optional<std::string> ReadApplicationMetaData(std::string_view name) override;
  // ZuTimeUtils::CurrentUnixMs: UTC milliseconds, not an uptime.
  std::int64_t GetUptime() override;
  bool GetHasNavigationBar() override { return false; }
  std::string GetAdjustId() override { return ""; }
  std::string GetAdverticingIdInfo() override { return ""; }
  std::string GetHardwareInfo() override { return ""; }
  // The stored id; when there is none a new one, stored: a pseudo-random
  // number in [0, 2147483646] seeded with the low 32 bits of CurrentUnixMs,
  // as decimal text.
  std::optional<std::string> GetCachedDeviceId() override;
  // Stores a non-empty id; an empty one is ignored.
  void SetCachedDeviceId(std::string_view deviceId) override;
};

}  // namespace Zuvanti::Tessel::Core
