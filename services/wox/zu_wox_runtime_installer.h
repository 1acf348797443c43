// ZuWoxRuntimeInstaller: the container installer (order 1000) that enables
// the attribution plugin when the framework settings' plugin list names
// "Wox": it binds ZuAdjust, then ZuWoxPlugin with the concrete id "Wox", both
// single. Without "Wox" it binds nothing and the kit never starts.
//
//   ZuFrameworkSetting:
//     plugins: [Wox]
#pragma once

#include <memory>

#include "core/zu_framework_setting.h"
#include "di/container.h"

namespace ZuFramework {

class ZuWoxRuntimeInstaller : public di::Installer {
 public:
  static constexpr int ORDER = 1000;

  void InstallBindings() override;

  // Filled by member injection.
  std::shared_ptr<ZuFrameworkSetting> frameworkSetting;
};

}  // namespace ZuFramework
