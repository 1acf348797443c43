#include "core/lua_config.h"

#include <filesystem>

#include "core/zu_context.h"
#include "core/zu_framework_setting.h"
#include "engine/application.h"

namespace ZuFramework {

namespace {
std::string Join(const std::string& base, const char* leaf) {
  return (std::filesystem::path(base) / leaf).string();
}
}  // namespace

const std::string& LuaConfig::osDir() {
  static const std::string dir = "Android";
  return dir;
}

const std::string& LuaConfig::luaResDir() {
  static const std::string dir = [] {
    const std::string persistent = engine::Application::persistentDataPath().string();
    return persistent + "/" + osDir() + "/Lua";
  }();
  return dir;
}

const std::string& LuaConfig::zbsDir() {
  static const std::string dir = luaResDir() + "/mobdebug/";
  return dir;
}

std::string LuaConfig::luaBindingDir() const {
  return Join(luaBindingHomeDir, "Lua");
}
std::string LuaConfig::luaBindingBaseTypeDir() const {
  return Join(luaBindingHomeDir, "BaseType");
}
std::string LuaConfig::injectionFilesPath() const {
  return Join(luaBindingHomeDir, "Injection");
}

std::shared_ptr<LuaConfig> LuaConfig::Instance() {
  return ZuContext::Resolve<LuaConfig>();
}

void ZuLuaBindingRuntimeInstaller::InstallBindings() {
  GetContainer().Bind<LuaConfig>().AsSingle().IfNotBound().OnInstantiated<LuaConfig>(&OnInstantiateLuaConfig);
}

void ZuLuaBindingRuntimeInstaller::OnInstantiateLuaConfig(di::InjectContext& context, LuaConfig& config) {
  auto setting = context.container->Resolve<ZuFrameworkSetting>();
  config.openLuaSocket = setting->openLuaSocket;
  config.openLuaDebugger = setting->openLuaDebugger;
  config.luaDir = setting->luaDir.value_or("");
  config.saveDir = setting->generatedLuaWrapPath.value_or("");
  config.baseLuaDir = setting->generatedLuaInjectionPath.value_or("");
  config.luaBindingHomeDir = setting->luaBindingHomeDir.value_or("");
  config.zuLuaDir = setting->zuLuaDir.value_or("");
}

}  // namespace ZuFramework
