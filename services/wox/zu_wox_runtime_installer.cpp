/*
 * Binds the attribution types into the container only when the settings list the plugin's id.
 */
#include "services/wox/zu_wox_runtime_installer.h"

#include <algorithm>

#include "services/wox/zu_adjust.h"
#include "services/wox/zu_wox_plugin.h"

namespace ZuFramework {

void ZuWoxRuntimeInstaller::InstallBindings() {
  // Missing settings or a missing list count as "not listed": the method returns before it asks
  // for the container.
  if (!frameworkSetting || !frameworkSetting->plugins) return;
  const auto& plugins = *frameworkSetting->plugins;
  if (std::find(plugins.begin(), plugins.end(), ZuWoxPlugin::ID) == plugins.end()) return;
  di::Container& container = GetContainer();
  container.BindInterfacesAndSelfTo<ZuAdjust>().AsSingle();
  container.BindInterfacesAndSelfTo<ZuWoxPlugin>().AsSingle().WithConcreteId(ZuWoxPlugin::ID);
}

}  // namespace ZuFramework
