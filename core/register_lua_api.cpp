#include "core/register_lua_api.h"

#include <memory>
#include <optional>
#include <string>

#include "core/game_object_pool.h"
#include "core/utilities_lua_api.h"
#include "core/zu_component.h"
#include "core/zu_logger_interface.h"
#include "core/zu_manager.h"
#include "core/zu_player_prefs.h"
#include "core/zu_plugin.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"

namespace ZuFramework {

void RegisterLuaApi(lua::LuaState& state) {
  // Both are engine components: the scripts reach gameObject, transform and
  // the rest of Engine.Component (registered by engine::RegisterLuaApi).
  lua::ClassBuilder<ZuComponent>(state, "ZuFramework.ZuComponent").Base<engine::Component>();
  lua::ClassBuilder<ZuManager>(state, "ZuFramework.ZuManager").Base<engine::Component>();

  // getLogLevelDesc hands the scripts one table per state, refilled on each call.
  auto levelTable = state.NewTable();
  lua::ClassBuilder<ZuLoggerInterface>(state, "ZuFramework.ZuLoggerInterface")
      .Constructor<>()
      .StaticMethod("Log",
                    [](int level, std::string message) {
                      ZuLoggerInterface::Log(static_cast<ZuLogLevel>(level), message);
                    })
      .StaticMethod("setLogLevel",
                    [](int level) { ZuLoggerInterface::setLogLevel(static_cast<ZuLogLevel>(level)); })
      .StaticMethod("getLogLevelDesc", [levelTable]() {
        const auto& texts = ZuLoggerInterface::getLogLevelDesc();
        for (std::size_t i = 0; i < texts.size(); ++i)
          levelTable->Set(static_cast<lua_Integer>(i + 1), texts[i]);
        return levelTable;
      });

  lua::ClassBuilder<ZuPluginBase>(state, "ZuFramework.ZuPluginBase")
      .Property("Id", [](ZuPluginBase& plugin) { return plugin.Id(); })
      .Method("GetConfigJson", [](ZuPluginBase& plugin) { return plugin.GetConfigJson(); });

  lua::ClassBuilder<ZuPluginManager>(state, "ZuFramework.ZuPluginManager")
      .Constructor<>()
      .StaticProperty("Instance", [] { return ZuPluginManager::Instance(); })
      .Method("GetPluginById", [](ZuPluginManager& manager, std::string id) -> std::shared_ptr<ZuPluginBase> {
        return std::dynamic_pointer_cast<ZuPluginBase>(manager.GetPluginById(id));
      });

  // The getters take the key alone (default 0, 0 or "") or with a default;
  // a wrong-type read raises the cast error as a Lua error.
  lua::ClassBuilder<ZuPlayerPrefs>(state, "ZuFramework.ZuPlayerPrefs")
      .Constructor<>()
      .StaticMethod("New", [] { return std::make_shared<ZuPlayerPrefs>(); })
      .StaticMethod(
          "GetInt", [](std::string key, int value) { return ZuPlayerPrefs::GetInt(key, value); },
          lua::Defaults(0))
      .StaticMethod(
          "GetFloat", [](std::string key, float value) { return ZuPlayerPrefs::GetFloat(key, value); },
          lua::Defaults(0.0f))
      .StaticMethod(
          "GetString",
          [](std::string key, std::string value) { return ZuPlayerPrefs::GetString(key, value); },
          lua::Defaults(std::string()))
      .StaticMethod("SetInt", [](std::string key, int value) { return ZuPlayerPrefs::SetInt(key, value); })
      .StaticMethod("SetFloat",
                    [](std::string key, float value) { return ZuPlayerPrefs::SetFloat(key, value); })
      .StaticMethod("SetString",
                    [](std::string key, std::string value) { return ZuPlayerPrefs::SetString(key, value); })
      .StaticMethod("DeleteKey", [](std::string key) { ZuPlayerPrefs::DeleteKey(key); })
      .StaticMethod("DeleteAll", [] { ZuPlayerPrefs::DeleteAll(); })
      .StaticMethod("HasKey", [](std::string key) { return ZuPlayerPrefs::HasKey(key); })
      .StaticMethod("Save", [] { ZuPlayerPrefs::Save(); })
      .ToString([](ZuPlayerPrefs&) { return std::string("ZuFramework.ZuPlayerPrefs"); });

  lua::ClassBuilder<GameObjectPool>(state, "ZuFramework.GameObjectPool")
      .Constructor<engine::GameObject*, int>()
      .StaticMethod("New", [](engine::GameObject* prefab,
                              int size) { return std::make_shared<GameObjectPool>(prefab, size); })
      .Method("Retrive", [](GameObjectPool& pool) { return pool.Retrive(); })
      .Method("Recycle", [](GameObjectPool& pool, engine::GameObject* object) { pool.Recycle(object); })
      .Method("Destroy", [](GameObjectPool& pool) { pool.Destroy(); });

  RegisterUtilitiesLuaApi(state);
}

}  // namespace ZuFramework
