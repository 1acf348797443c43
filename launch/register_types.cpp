#include "launch/register.h"

#include "core/register.h"
#include "launch/zu_launch_setting.h"

namespace ZuFramework::Launch {

void RegisterTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(Core::kModuleName);
  ZuRegisterSetting<ZuLaunchSetting>(m, "ZuLaunchSetting", "ZuFramework");
}

}  // namespace ZuFramework::Launch
