#include "launch/register_types.h"

#include "core/register_types.h"
#include "launch/zu_launch_setting.h"

namespace ZuFramework {

void RegisterLaunchTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(kModuleName);
  ZuRegisterSetting<ZuLaunchSetting>(m, "ZuLaunchSetting", "ZuFramework");
}

}  // namespace ZuFramework
