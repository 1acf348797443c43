// The platform services as the launch object holds them, for tests: a virtual
// clock engine over a type registry of the framework, the script host and
// the services; the services' settings section in the framework's container;
// a real Lua state with the script API of the engine, the core, the script
// host, the kits and the services; and the launch object with ThreadLoom and
// LuaFuncManager on it. Tests make their kit drivers before the components.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_settings.h"
#include "core/register_lua_api.h"
#include "core/register_types.h"
#include "core/thread_loom.h"
#include "core/zu_context.h"
#include "di/container.h"
#include "di/register_types.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/preferences.h"
#include "engine/register.h"
#include "kits/register.h"
#include "lua/lua.h"
#include "script/lua_func_manager.h"
#include "script/lua_function_helper.h"
#include "script/register_lua_api.h"
#include "services/register.h"
#include "services/zu_services_setting.h"

namespace ZuFramework::testing {

inline constexpr const char* kAdUnitId = "3f9c2a71b0d4e865";

class ServicesFixture : public ::testing::Test {
 protected:
  ServicesFixture() {
    di::RegisterTypes(registry_);
    engine::RegisterTypes(registry_);
    ZuFramework::RegisterTypes(registry_);
    RegisterScriptTypes(registry_);
    Services::RegisterTypes(registry_);
    container_.Bind<ZuServicesSetting>()
        .FromMethod([](di::InjectContext&) {
          auto setting = std::make_shared<ZuServicesSetting>();
          setting->AD_UNIT_ID = kAdUnitId;
          setting->SDK_KEY = std::string(86, 'k');
          return setting;
        })
        .AsSingle();
    context_.Container = &container_;

    engine::RegisterLuaApi(lua);
    ZuFramework::RegisterLuaApi(lua);
    RegisterScriptLuaApi(lua);
    kits::RegisterLuaApi(lua);
    Services::RegisterLuaApi(lua);
    // Handlers write lines here; Trace() joins them with "|".
    lua.DoString(R"(
      calls = {}
      function note(...)
        local parts = {}
        for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
        calls[#calls + 1] = table.concat(parts, " ")
      end
      function Trace() local t = table.concat(calls, "|"); calls = {}; return t end
    )");
    launch = engine::GameObject::Create("Launch");
    launch->AddComponent<ThreadLoom>();
    launch->AddComponent<LuaFuncManager>();
  }

  ~ServicesFixture() override {
    engine::DestroyImmediate(launch);
    LuaFuncManager::ClearQueuesForTests();
    ThreadLoom::ResetForTests();
    ZuContext::ResetForTests();
    GameSettings::ResetForTests();
    engine::Application::ResetForTests();
    engine::Preferences::ResetForTests();
  }

  void Lua(const std::string& chunk) { lua.DoString(chunk); }
  // The lines the Lua handlers wrote since the last call.
  std::string Trace() { return lua.GetFunction("Trace")->Invoke<std::string>(); }

  engine::ConsoleCapture console{false};
  di::TypeRegistry registry_;
  engine::Engine engine_{engine::EngineOptions().WithTypeRegistry(&registry_)};
  di::Container container_{registry_};
  ZuContext context_;
  lua::LuaState lua;
  engine::GameObject* launch = nullptr;
};

}  // namespace ZuFramework::testing
