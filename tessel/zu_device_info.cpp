/*
 * Reads facts about the device and the application and packs them into the records of a login
 * request. Facts kept for the process go through a registry made on first use: a getter such as
 * AndroidSDKInt asks Lazy, which asks the registry, where the matching Get routine is the factory.
 * The record builders take those facts from the getters but read the engine's values anew on each
 * call. Each coroutine here checks for the main thread before it touches the engine or the native
 * bridge.
 */
#include "tessel/zu_device_info.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>

#include "engine/screen.h"
#include "engine/system_info.h"
#include "tasks/frame_waits.h"
#include "tessel/async_utils.h"
#include "tessel/tessel_core_native.h"
#include "tessel/zu_lazy_data.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_native_utils.h"

namespace Zuvanti::Tessel::Core {

namespace pb = zuvanti::tessel::proto;

namespace {

// Covers making, handing out and dropping the pointer, not the reading of values through it.
std::mutex g_registryMutex;
std::shared_ptr<ZuLazyData> g_registry;  // guarded by g_registryMutex

// Computes nothing itself; it only ties each key to its routine. The keys are repeated as plain
// strings in the getters below, so a renamed key must change in both places, which the compiler
// does not check.
std::shared_ptr<ZuLazyData> MakeRegistry() {
  auto data = std::make_shared<ZuLazyData>();
  data->AddLazy("deviceID", [] { return ZuDeviceInfo::GetDeviceID(); });
  data->AddLazy("cpuArchType", [] { return ZuDeviceInfo::GetCPUArchType(); });
  data->AddLazy("androidSDKInt", [] { return ZuDeviceInfo::GetAndroidSDKInt(); });
  data->AddLazy("applicationVersionName", [] { return ZuDeviceInfo::GetApplicationVersionName(); });
  data->AddLazy("applicationVersionCode", [] { return ZuDeviceInfo::GetApplicationVersionCode(); });
  data->AddLazy("hasNavigationBar", [] { return ZuDeviceInfo::GetHasNavigationBar(); });
  return data;
}

bool ContainsArm(std::string_view processorType) {
  std::string lower(processorType);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char above 127 can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("arm") != std::string::npos;
}

// Toward zero, as the records want; a value beyond int64 (or not a number,
// which the engine should never report) stays inside it rather than being
// undefined.
std::int64_t Truncate(double value) {
  // Must come first: comparisons with NaN are false, so it would pass both limits and reach the
  // cast.
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63, the first value past int64
  // The test is >= because int64's maximum, 2^63 - 1, has no exact double. Infinities end at the
  // limits too, while 2.9 gives 2 and -2.9 gives -2.
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

IZuLogger& ZuDeviceInfo::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("ZuDeviceInfo");
  return logger;
}

// Returns a shared copy, so a reset on another thread cannot destroy the registry while a caller
// is using it. The lock ends before any value is read: the device id's factory itself reads
// AndroidSDKInt and comes back here, which would deadlock under a held mutex.
std::shared_ptr<ZuLazyData> ZuDeviceInfo::s_lazyData() {
  std::lock_guard lock(g_registryMutex);
  if (!g_registry) g_registry = MakeRegistry();
  return g_registry;
}

// T must be the result type of the factory under the key: int32 for "androidSDKInt" but int64 for
// "applicationVersionCode". The definition can stay out of the header as long as the callers are
// in this file.
template <class T>
tasks::Task<T> ZuDeviceInfo::Lazy(const char* key) {
  return s_lazyData()->Get<tasks::Task<T>>(key);
}

tasks::Task<std::string> ZuDeviceInfo::DeviceID() {
  return Lazy<std::string>("deviceID");
}

tasks::Task<std::string> ZuDeviceInfo::CPUArchType() {
  return Lazy<std::string>("cpuArchType");
}

tasks::Task<std::int32_t> ZuDeviceInfo::AndroidSDKInt() {
  return Lazy<std::int32_t>("androidSDKInt");
}

tasks::Task<std::string> ZuDeviceInfo::ApplicationVersionName() {
  return Lazy<std::string>("applicationVersionName");
}

tasks::Task<std::int64_t> ZuDeviceInfo::ApplicationVersionCode() {
  return Lazy<std::int64_t>("applicationVersionCode");
}

tasks::Task<bool> ZuDeviceInfo::HasNavigationBar() {
  return Lazy<bool>("hasNavigationBar");
}

// ---- Facts

tasks::Task<std::string> ZuDeviceInfo::GetCPUArchType() {
  // A call already on the main thread goes straight on without losing a frame.
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  const bool is64 = engine::SystemInfo::is64BitProcess();
  // The processor's name picks the family and the process's width picks the variant, so a 32-bit
  // process on a 64-bit ARM processor reports "ARM".
  if (ContainsArm(engine::SystemInfo::processorType())) co_return is64 ? "ARM64" : "ARM";
  co_return is64 ? "x86_64" : "x86";
}

tasks::Task<std::int32_t> ZuDeviceInfo::GetAndroidSDKInt() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  // The lambda hands back a plain integer, so nothing taken from the Java class is used after the
  // call.
  co_return ZuNativeUtils::WrapJNIHandle(ANDROID_BUILD_VERSION_CLASS, [](const engine::JavaClass& version) {
    return version.GetStatic<std::int32_t>("SDK_INT");
  });
}

tasks::Task<std::string> ZuDeviceInfo::GetApplicationVersionName() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  co_return TesselCoreNative::Instance()->GetApplicationVersionName();
}

tasks::Task<std::int64_t> ZuDeviceInfo::GetApplicationVersionCode() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  co_return TesselCoreNative::Instance()->GetApplicationVersionCode();
}

tasks::Task<bool> ZuDeviceInfo::GetHasNavigationBar() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  co_return TesselCoreNative::Instance()->GetHasNavigationBar();
}

// The strings are taken by value because the routine may suspend before it reads them, and a
// caller's temporaries could be gone by then.
tasks::Task<std::string> ZuDeviceInfo::ReadApplicationMetaData(std::string name, std::string defaultValue) {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  std::optional<std::string> value = TesselCoreNative::Instance()->ReadApplicationMetaData(name);
  // Only a missing value gives the default; an empty one is returned as it is.
  co_return value ? *value : defaultValue;
}

// ---- Records, filled in a fixed order

tasks::Task<pb::DeviceInfo> ZuDeviceInfo::GetDeviceInfo() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  pb::DeviceInfo info;
  info.set_osversion(engine::SystemInfo::operatingSystem());
  info.set_model(engine::SystemInfo::deviceModel());
  info.set_product("");
  // Taken from the registry, so repeated records share one read. The three nested records further
  // down are built anew, each awaited before the next begins.
  const tasks::Task<std::int32_t> sdkInt = AndroidSDKInt();
  info.set_sdkint(static_cast<std::uint32_t>(co_await sdkInt));
  info.set_ostype(pb::OSTypeAndroid);
  info.set_idfv("N/A");
  info.set_brand("");
  info.set_rom("");
  const tasks::Task<pb::CPUInfo> cpu = GetCPUInfo();
  *info.mutable_cpuinfo() = co_await cpu;
  const tasks::Task<pb::MemoryInfo> memory = GetMemoryInfo();
  *info.mutable_memoryinfo() = co_await memory;
  const tasks::Task<pb::ScreenInfo> screen = GetScreenInfo();
  *info.mutable_screeninfo() = co_await screen;
  co_return info;
}

tasks::Task<pb::CPUInfo> ZuDeviceInfo::GetCPUInfo() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  pb::CPUInfo cpu;
  cpu.set_hardware("");
  cpu.set_corenum(engine::SystemInfo::processorCount());
  // MHz times 2^20 in 64 bits: 2,048 MHz is 2^31 and stays positive.
  cpu.set_maxfreq(static_cast<std::int64_t>(engine::SystemInfo::processorFrequency()) * 1048576);
  // Goes through the shared getter, not GetCPUArchType, so the type is worked out once for the
  // process.
  const tasks::Task<std::string> arch = CPUArchType();
  cpu.set_archtype(co_await arch);
  cpu.set_minfreq(0);
  cpu.set_feature("");
  co_return cpu;
}

tasks::Task<pb::MemoryInfo> ZuDeviceInfo::GetMemoryInfo() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  pb::MemoryInfo memory;
  // Passed on in the engine's own unit, unlike the processor frequency, which is scaled.
  memory.set_memtotal(engine::SystemInfo::systemMemorySize());
  memory.set_memfree(0);
  memory.set_memfreq(0);
  memory.set_memmodel("");
  co_return memory;
}

tasks::Task<pb::ScreenInfo> ZuDeviceInfo::GetScreenInfo() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  // The safe area's origin is the bottom-left corner, y growing upward.
  const engine::ScreenRect area = engine::Screen::safeArea();
  // Read right after the safe area with no suspension between them, so the comparison for the
  // cutout flag uses values from the same moment.
  const engine::Resolution resolution = engine::Screen::currentResolution();
  pb::ScreenInfo screen;
  screen.set_realreswidth(0);
  screen.set_realresheight(0);
  screen.set_reswidth(resolution.width);
  screen.set_resheight(resolution.height);
  screen.set_densitydpi(Truncate(engine::Screen::dpi()));
  screen.set_insetleft(Truncate(area.x));
  // The top edge as a y coordinate from the bottom, not a distance from the top.
  screen.set_insettop(Truncate(static_cast<double>(area.y) + area.height));
  // Width and height are the area's size, not margins. On a 2400-pixel-high screen with y 80 and
  // height 2220, insettop is 2300 and insetheight 2220.
  screen.set_insetwidth(Truncate(area.width));
  screen.set_insetheight(Truncate(area.height));
  // True when either size differs: 1080 x 2300 inside 1080 x 2400 sets it. The position plays no
  // part. Whole pixel counts up to 2^24 are exact in float, so equality works here.
  screen.set_hascutout(!(area.width == static_cast<float>(resolution.width) &&
                         area.height == static_cast<float>(resolution.height)));
  // Awaited last, after the screen values have been taken, since this may suspend.
  const tasks::Task<bool> navigationBar = HasNavigationBar();
  screen.set_hasnavigationbar(co_await navigationBar);
  co_return screen;
}

tasks::Task<pb::AppInfo> ZuDeviceInfo::GetAppInfo() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  pb::AppInfo app;
  const tasks::Task<std::int64_t> versionCode = ApplicationVersionCode();
  app.set_versioncode(co_await versionCode);
  const tasks::Task<std::string> versionName = ApplicationVersionName();
  app.set_versionname(co_await versionName);
  app.set_revision("");
  // Read again on each call, unlike the two version facts, which come from the registry.
  const tasks::Task<std::string> channel = ReadApplicationMetaData(CHANNEL_META_DATA, UNKNOWN_CHANNEL);
  app.set_channelid(co_await channel);
  co_return app;
}

void ZuDeviceInfo::ResetForTests() {
  {
    // The inner scope frees this mutex before the setters take their own, so the two locks are
    // never held together.
    std::lock_guard lock(g_registryMutex);
    g_registry.reset();
  }
  // A null function counts as none set, so the next device id comes from verification.
  SetDeviceIDProvider(nullptr);
  SetAttributionDeviceIdSource(nullptr);
}

}  // namespace Zuvanti::Tessel::Core
