// LuaConfig: the Lua binding layer's configuration, one per process, made by
// the container and filled from ZuFrameworkSetting when first asked for.
//
//   auto config = LuaConfig::Instance();   // ZuContext::Resolve<LuaConfig>()
//   std::string dir = config->luaBindingDir();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "di/container.h"

namespace ZuFramework {

class LuaConfig {
 public:
  bool openLuaSocket = false;
  bool openLuaDebugger = false;
  std::string luaDir;
  std::string saveDir;
  std::string luaApiDir;
  std::string baseLuaDir;
  std::string luaBindingHomeDir;
  std::string zuLuaDir;
  std::vector<std::string> extraLuaRealDirs;
  std::vector<std::string> extraLuaPkgDirs;

  // Class-wide, fixed on first use: "Android", "<persistent>/Android/Lua",
  // and that followed by "/mobdebug/".
  static const std::string& osDir();
  static const std::string& luaResDir();
  static const std::string& zbsDir();

  // luaBindingHomeDir joined with "Lua", "BaseType" and "Injection".
  std::string luaBindingDir() const;
  std::string luaBindingBaseTypeDir() const;
  std::string injectionFilesPath() const;

  static std::shared_ptr<LuaConfig> Instance();
};

// Binds LuaConfig (single, lazy) unless it is bound already, filling it from
// ZuFrameworkSetting right after the container makes it.
class ZuLuaBindingRuntimeInstaller : public di::Installer {
 public:
  void InstallBindings() override;
  static void OnInstantiateLuaConfig(di::InjectContext& context, LuaConfig& config);
};

}  // namespace ZuFramework
