/*
 * Describes the module's types to the injector, with a lambda per type that fills its members from
 * the container. The dependencies run one way: the plugin needs the setting and ZuAdjust, and
 * ZuAdjust needs the logger and the setting. It ends by installing a device-id source that is
 * called later, on demand.
 */
#include <optional>
#include <string>

#include "core/register.h"
#include "core/zu_android_jni_utils.h"
#include "core/zu_attributes.h"
#include "core/zu_settings.h"
#include "kits/attribution/attribution_kit.h"
#include "services/wox/register.h"
#include "services/wox/zu_adjust.h"
#include "services/wox/zu_wox_plugin.h"
#include "services/wox/zu_wox_runtime_installer.h"
#include "services/wox/zu_wox_setting.h"
#include "tessel/zu_device_info.h"

namespace ZuFramework::Wox {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  auto& m = registry.Module(Core::kModuleName);
  m.Class<ZuWoxRuntimeInstaller>("ZuWoxRuntimeInstaller", ns)
      .Base<di::Installer>()
      .Attribute(ZuComponentInstallerAttribute{ZuWoxRuntimeInstaller::ORDER})
      .Members([](ZuWoxRuntimeInstaller& self, di::Injector& in) {
        self.frameworkSetting = in.Get<ZuFrameworkSetting>();
      });
  m.Class<ZuAdjust>("ZuAdjust", ns).Members([](ZuAdjust& self, di::Injector& in) {
    self.logger = in.Get<IZuLogger>();
    self.setting = in.Get<ZuWoxSetting>();
  });
  m.Class<ZuWoxPlugin>("ZuWoxPlugin", ns)
      .Base<ZuPluginBase>()
      .Members([](ZuWoxPlugin& self, di::Injector& in) {
        self.setting = in.Get<ZuWoxSetting>();
        self.adjust = in.Get<ZuAdjust>();
      });
  m.Other<ZuAdjustConfig>("ZuAdjustConfig", ns);
  ZuRegisterSetting<ZuWoxSetting>(m, "ZuWoxSetting", ns);

  // The service-platform client's device identity prefers the attribution
  // kit's id; "" until the kit has one.
  Zuvanti::Tessel::Core::ZuDeviceInfo::SetAttributionDeviceIdSource([]() -> std::optional<std::string> {
    // The caller's thread may be unknown to the Java VM, and JNI calls work only on an attached
    // thread, so the kit is asked inside the attached section. A missing id becomes an empty
    // string there, not nullopt.
    return ZuAndroidJniUtils::RunInJNIAttached<std::optional<std::string>>(
        [] { return kits::attribution::AttributionKit().GetAdid().value_or(""); });
  });
}

}  // namespace ZuFramework::Wox
