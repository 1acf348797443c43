#include "script/register_lua_api.h"

#include <memory>
#include <optional>
#include <string>

#include "core/register_types.h"
#include "engine/asset_bundle.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "script/asset_bundle_setting.h"
#include "script/lua_func_manager.h"
#include "script/lua_manager.h"

namespace ZuFramework {

void RegisterScriptLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<lua::LuaState>(state, "ZuLua.LuaState");

  lua::ClassBuilder<LuaManager>(state, "ZuFramework.LuaManager")
      .StaticProperty("Instance", [] { return LuaManager::Instance(); })
      .Property("LuaState", [](LuaManager& m) { return m.LuaState(); })
      .Method("InitStart", &LuaManager::InitStart)
      .Method("RestartMain", &LuaManager::RestartMain)
      .Method("RestartLua", &LuaManager::RestartLua)
      .Method("DoFile", [](LuaManager& m, std::string name) { m.DoFile(name); })
      .Method("DoLuaRequire", [](LuaManager& m, std::string path) { m.DoLuaRequire(path); })
      .Method("FindFile", [](LuaManager& m, std::string name) { return m.FindFile(name); })
      .Method("GetFunction", [](LuaManager& m, std::string name) { return m.GetFunction(name); })
      .Method("CallFunction", [](LuaManager& m, std::string name) { m.CallFunction(name); })
      .Method("NewTable", [](LuaManager& m) { return m.NewTable(); })
      .Method("LuaGC", &LuaManager::LuaGC)
      .Method("Close", &LuaManager::CloseFromScript)
      .Method("AttachProfiler", &LuaManager::AttachProfiler)
      .Method("DetachProfiler", &LuaManager::DetachProfiler)
      .Method("TraceBack", [](LuaManager& m) { return m.TraceBack(); })
      .Method("AddSearchBundle",
              [](LuaManager& m, std::string name, engine::AssetBundle* bundle) {
                m.AddSearchBundle(name, bundle ? bundle->shared_from_this() : nullptr);
              })
      .Method("ClearSearchBundle", &LuaManager::ClearSearchBundle);

  // A Lua boolean reaches the bool form; a Lua string the text form.
  lua::ClassBuilder<LuaFuncManager>(state, "ZuFramework.LuaFuncManager")
      .StaticProperty("Instance", [] { return LuaFuncManager::Instance(); })
      .Method("addCustomListener",
              [](LuaFuncManager& m, std::string name, lua::LuaFunctionPtr func) {
                m.addCustomListener(name, std::move(func));
              })
      .Method("removeCustomListener",
              [](LuaFuncManager& m, std::string name) { m.removeCustomListener(name); })
      .StaticMethod("dispatchCustomEvent",
                    [](std::string name, bool payload) {
                      LuaFuncManager::dispatchCustomEvent(std::move(name), payload);
                    })
      .StaticMethod("dispatchCustomEvent", [](std::string name, std::string payload) {
        LuaFuncManager::dispatchCustomEvent(std::move(name), std::move(payload));
      });
}

void RegisterScriptTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(kModuleName);
  const char* ns = "ZuFramework";
  m.Class<LuaManager>("LuaManager", ns).Base<ZuComponent>().NoFactory();
  m.Class<LuaFuncManager>("LuaFuncManager", ns).Base<ZuComponent>().NoFactory();
  ZuRegisterSetting<AssetBundleSetting>(m, "AssetBundleSetting", ns);
}

}  // namespace ZuFramework
