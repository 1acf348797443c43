#include "launch/launch_lua_api.h"

#include <string>
#include <vector>

#include "launch/config_file_loader.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"

namespace ZuFramework {

void RegisterLaunchLuaApi(lua::LuaState& state) {
  using Fn = lua::LuaFunctionPtr;
  using Names = std::vector<std::string>;
  lua::ClassBuilder<ConfigFileLoader>(state, "ZuFramework.ConfigFileLoader")
      .StaticProperty("Instance", [] { return ConfigFileLoader::Instance(); })
      // The scripts cannot wait for the routine; they get nothing back.
      .Method("Initialize", [](ConfigFileLoader& loader) { loader.Initialize(); })
      .Method(
          "InitializeParams",
          [](ConfigFileLoader& loader, std::string rootURL, std::string manifestFileName, Names required,
             int requestTimeout) {
            loader.InitializeParams(std::move(rootURL), std::move(manifestFileName), std::move(required),
                                    requestTimeout);
          },
          lua::Defaults(10))
      .Method("SetMaxLoadingFileCount", &ConfigFileLoader::SetMaxLoadingFileCount)
      .Method("LoadManifest",
              [](ConfigFileLoader& loader, Fn onComplete) { loader.LoadManifest(onComplete); })
      .Method(
          "LoadConfigs",
          [](ConfigFileLoader& loader, Names names, bool isLoadLocal, Fn onComplete, Fn onFile,
             bool deleteUnused) {
            loader.LoadConfigs(std::move(names), isLoadLocal, onComplete, onFile, deleteUnused);
          },
          lua::Defaults(true))
      .Method("LoadLocalConfig", [](ConfigFileLoader& loader, std::string key,
                                    Fn onComplete) { loader.LoadLocalConfig(std::move(key), onComplete); })
      .Method("UpdateConfig",
              [](ConfigFileLoader& loader, std::string fileKey, std::string fileName, Fn onComplete) {
                loader.UpdateConfig(std::move(fileKey), std::move(fileName), onComplete);
              })
      .Method(
          "Send",
          [](ConfigFileLoader& loader, std::string url, Fn onComplete, int timeout) {
            loader.Send(std::move(url), onComplete, timeout);
          },
          lua::Defaults(3000));
}

}  // namespace ZuFramework
