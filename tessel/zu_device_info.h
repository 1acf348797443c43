// The device as the log service knows it: the device id the service confirms
// (verified once per process and kept on the device), a few device facts
// computed once per process, and the device and application records of each
// login request.
//
//   std::string id = co_await ZuDeviceInfo::DeviceID();              // every caller shares one task
//   proto::DeviceInfo device = co_await ZuDeviceInfo::GetDeviceInfo();   // fresh records per call
//   proto::AppInfo app = co_await ZuDeviceInfo::GetAppInfo();
//   ZuDeviceInfo::SetDeviceIDProvider([] { return std::string("fixed-id"); });   // before the first read
//
// Every routine first moves to the main thread (waiting for the next frame
// when it starts elsewhere): engine facts and the native bridge are read
// there. The device-id verification runs until the service accepts, whatever
// happens to the context that asked, as long as the kit lives: once no
// context is left (the kit destroyed, the engine quitting) it ends canceled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "proto/logsrv_api.pb.h"
#include "proto/struct.pb.h"
#include "tasks/task.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;
class ZuLazyData;

class ZuDeviceInfo {
 public:
  // Gives the device id to use instead of the verified one; "" means none.
  using DeviceIDProvider = std::function<std::string()>;
  // The attribution SDK's current device id (none or "" when it has none).
  // Set by the attribution module when its SDK is in the build; unset, the
  // native side's attribution id is used.
  using AttributionDeviceIdSource = std::function<std::optional<std::string>()>;

  static constexpr const char* ANDROID_BUILD_VERSION_CLASS = "android.os.Build$VERSION";
  static constexpr const char* CHANNEL_META_DATA = "zu_channel";
  static constexpr const char* UNKNOWN_CHANNEL = "unknown";
  static constexpr const char* VERIFY_DEVICE_PATH = "/verify_device";
  // Seconds before the first retry of a refused verification; each retry waits 10 s more.
  static constexpr std::int64_t VERIFY_RETRY_STEP_SECONDS = 10;

  // ---- Values computed once per process: the first read runs the factory,
  // every later read returns the same task, finished, running or failed.
  static tasks::Task<std::string> DeviceID();
  static tasks::Task<std::string> CPUArchType();
  static tasks::Task<std::int32_t> AndroidSDKInt();
  static tasks::Task<std::string> ApplicationVersionName();
  static tasks::Task<std::int64_t> ApplicationVersionCode();
  static tasks::Task<bool> HasNavigationBar();

  // Takes effect only when set before the first read of DeviceID.
  static void SetDeviceIDProvider(DeviceIDProvider provider);
  // Any time before the first read of DeviceID; empty: no attribution SDK.
  static void SetAttributionDeviceIdSource(AttributionDeviceIdSource source);
  // The source set, or an empty function.
  static AttributionDeviceIdSource GetAttributionDeviceIdSource();

  // ---- Device identity. Each call computes anew.
  // The provider's id when it gives one, else the verified id.
  static tasks::Task<std::string> GetDeviceID();
  // Builds the verification request from the stored id and the native
  // side's identifiers, has the service verify it and stores the accepted
  // id (unless it is empty). Text from the native side that is JSON but not
  // an object, or whose wanted values are not text, fails the task with
  // ZuTypeError.
  static tasks::Task<std::string> GetDeviceIDForAndroid();
  // Posts the encoded request to "<CGI_ROOT>/verify_device" until the service
  // answers New or Update, waiting 10, 20, 30 s ... between attempts; the
  // accepting reply's id. Begun with a live context, it ends with
  // TaskCanceled at the first frame without one.
  static tasks::Task<std::string> RequestVerifiedDeviceID(std::string data);

  // ---- The registry's factories. Each call computes anew.
  // "ARM64"/"ARM" when the processor type names arm (any case), else
  // "x86_64"/"x86", by the process's width.
  static tasks::Task<std::string> GetCPUArchType();
  static tasks::Task<std::int32_t> GetAndroidSDKInt();
  static tasks::Task<std::string> GetApplicationVersionName();
  static tasks::Task<std::int64_t> GetApplicationVersionCode();
  static tasks::Task<bool> GetHasNavigationBar();
  // The manifest meta-data value, or defaultValue when there is none.
  static tasks::Task<std::string> ReadApplicationMetaData(std::string name, std::string defaultValue);

  // ---- The records of a login request, new for every call.
  static tasks::Task<zuvanti::tessel::proto::DeviceInfo> GetDeviceInfo();
  static tasks::Task<zuvanti::tessel::proto::CPUInfo> GetCPUInfo();
  static tasks::Task<zuvanti::tessel::proto::MemoryInfo> GetMemoryInfo();
  static tasks::Task<zuvanti::tessel::proto::ScreenInfo> GetScreenInfo();
  static tasks::Task<zuvanti::tessel::proto::AppInfo> GetAppInfo();

  // A new registry, no provider and no attribution source; for tests.
  // Routines under way (a verification) go on and are no longer shared.
  static void ResetForTests();

  // Tag "ZuDeviceInfo", prefix "Tessel".
  static IZuLogger& s_logger();

 private:
  // The process's registry, filled with the six factories at its creation.
  static std::shared_ptr<ZuLazyData> s_lazyData();
  template <class T>
  static tasks::Task<T> Lazy(const char* key);
};

}  // namespace Zuvanti::Tessel::Core
