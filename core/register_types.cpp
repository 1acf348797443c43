#include "core/register.h"

#include "core/lua_config.h"
#include "core/zu_component.h"
#include "core/zu_context.h"
#include "core/zu_framework_setting.h"
#include "core/zu_initialize_proxy.h"
#include "core/zu_lifecycle_proxy.h"
#include "core/zu_logger.h"
#include "core/zu_logger_interface.h"
#include "core/zu_manager.h"
#include "core/zu_plugin.h"
#include "core/zu_settings.h"
#include "di/lifecycle.h"
#include "di/signal_bus.h"

namespace ZuFramework::Core {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  auto& m = registry.Module(kModuleName);

  m.Interface<IZuComponent>("IZuComponent", ns);
  m.Class<ZuComponent>("ZuComponent", ns).Implements<IZuComponent>().Abstract().NoFactory();
  m.Class<ZuManager>("ZuManager", ns).NoFactory();
  m.Class<ZuContext>("ZuContext", ns)
      .Implements<di::IInitializable>()
      .Implements<di::IDisposable>()
      .Implements<di::ITickable>()
      .Attribute(ZuComponentAttribute(std::nullopt, ZuComponentAttribute::BindMethod::TO_SELF_ALL,
                                      ZuComponentAttribute::BindScope::SINGLE, false))
      .Members([](ZuContext& self, di::Injector& in) {
        self.logger = in.Get<IZuLogger>();
        self.Container = &in.container();
        self.SignalBus = in.Get<di::SignalBus>();
      });

  m.Interface<IZuLogger>("IZuLogger", ns);
  m.Interface<IZuLoggerOutput>("IZuLoggerOutput", ns);
  m.Class<ZuLogger>("ZuLogger", ns).Implements<IZuLogger>().NoFactory();
  m.Class<ZuLogger::Installer>("Installer", "ZuFramework.ZuLogger").Base<di::Installer>();
  m.Class<ZuEngineDebugLoggerOutput>("ZuEngineDebugLoggerOutput", ns).Implements<IZuLoggerOutput>();
  m.Class<ZuLoggerInterface>("ZuLoggerInterface", ns);

  m.Interface<IZuSetting>("IZuSetting", ns);
  m.Interface<IZuPostDeserialized>("IZuPostDeserialized", ns);
  m.Interface<IZuSettingRuntimeModifier>("IZuSettingRuntimeModifier", ns);
  m.Interface<IZuSettingsReader>("IZuSettingsReader", ns);
  m.Class<ZuAbstractSettingsReader>("ZuAbstractSettingsReader", ns)
      .Implements<IZuSettingsReader>()
      .Members([](ZuAbstractSettingsReader& self, di::Injector& in) { self.logger = in.Get<IZuLogger>(); });
  m.Class<ZuSettingsReaderRuntime>("ZuSettingsReaderRuntime", ns)
      .Base<ZuAbstractSettingsReader>()
      .Attribute(ZuComponentAttribute(std::string("IZuSettingsReader_Runtime")));
  m.Class<ZuSettings>("ZuSettings", ns)
      .Factory([](di::Injector& in) {
        return std::make_shared<ZuSettings>(in.Get<IZuSettingsReader>("IZuSettingsReader_Runtime"));
      })
      .Members([](ZuSettings& self, di::Injector& in) {
        self.Container = &in.container();
        self.logger = in.Get<IZuLogger>();
      });
  ZuRegisterSetting<ZuFrameworkSetting>(m, "ZuFrameworkSetting", ns);
  ZuRegisterSetting<ZuPlayerSettingAndroid>(m, "ZuPlayerSettingAndroid", ns);
  m.Class<ZuSettingsInstaller>("ZuSettingsInstaller", ns).Base<di::Installer>();

  m.Interface<IZuPlugin>("IZuPlugin", ns);
  m.Class<ZuPluginBase>("ZuPluginBase", ns)
      .Implements<IZuPlugin>()
      .Abstract()
      .NoFactory()
      .Members([](ZuPluginBase& self, di::Injector& in) {
        self.logger = in.Get<IZuLogger>();
        self.Container = &in.container();
      });
  m.Class<ZuPluginManager>("ZuPluginManager", ns)
      .Implements<di::IDisposable>()
      .Members([](ZuPluginManager& self, di::Injector& in) {
        self.logger = in.Get<IZuLogger>();
        self.Container = &in.container();
      });
  m.Other<ZuPluginRegistry>("ZuPluginRegistry", ns);
  m.Class<LuaConfig>("LuaConfig", ns);
  m.Class<ZuLuaBindingRuntimeInstaller>("ZuLuaBindingRuntimeInstaller", ns).Base<di::Installer>();

  m.Class<ZuInitializeProxy>("ZuInitializeProxy", ns).NoFactory();
  m.Class<ZuRuntimeInstaller>("ZuRuntimeInstaller", ns).Base<di::Installer>().NoFactory();
  m.Class<ZuLifecycleProxy>("ZuLifecycleProxy", ns).NoFactory();
}

}  // namespace ZuFramework::Core
