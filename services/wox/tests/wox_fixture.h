// The attribution plugin as the program starts it, for tests: the framework's
// real start-up over a settings document the test chooses (the framework, the
// script host and the attribution module registered), on a virtual-clock
// engine with a persistent data folder, with the attribution kit held by a
// driver made first; then the launch object with ThreadLoom and the Lua host,
// whose VM has the engine's, the core's, the script host's and the module's
// script API. Lua: note(...) records a line, Trace() returns them joined by
// "|"; `wox` and `adjust` are the plugin and its ZuAdjust (nil when unbound).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/game_settings.h"
#include "core/lua_binding_proxies.h"
#include "core/register.h"
#include "core/thread_loom.h"
#include "core/zu_async_utils.h"
#include "core/zu_context.h"
#include "core/zu_initialize_proxy.h"
#include "core/zu_player_prefs.h"
#include "engine/engine.h"
#include "engine/java_bridge.h"
#include "engine/lua/register.h"
#include "engine/preferences.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/temp_folder.h"
#include "kits/attribution/attribution_driver.h"
#include "lua/lua.h"
#include "script/lua_func_manager.h"
#include "script/lua_manager.h"
#include "script/register.h"
#include "services/wox/register.h"
#include "services/wox/zu_adjust.h"
#include "services/wox/zu_wox_plugin.h"
#include "tessel/zu_device_info.h"

namespace ZuFramework::testing {

// Made-up values; the secrets must never show in a log line.
inline constexpr const char* kAppToken = "tok7f3a9c2e5b1d";
inline constexpr const char* kLoginToken = "api-5c1d8e2f4a6b";
inline constexpr const char* kLoginSecret = "sec-8e2f3a7c9d1b";

// The settings document: the plugin list line, then the AdjustConfig lines.
inline std::string WoxDocument(const std::string& plugins = "plugins: [Wox]",
                               const std::string& adjustConfig = "LogLevel: Warn") {
  return std::string(R"(
ZuFrameworkSetting:
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1080, 1920]
  )") + plugins +
         R"(
ZuWoxSetting:
  AdjustConfig:
    AppToken: ")" +
         kAppToken + R"("
    EventName2TokenMap: {level_up: ev9x2k}
    )" + adjustConfig +
         R"(
  ServerCGI: https://login.test/cgi
  APIToken: ")" +
         kLoginToken + R"("
  AppId: app-1
  AppSecret: ")" +
         kLoginSecret + R"("
  Platform: android
  WlsApiUrl: {Test: https://wls.test/wls/api/v1/}
)";
}

inline void BindWoxLuaApi(lua_State* L) {
  lua::LuaState& state = *lua::LuaState::From(L);
  engine::RegisterLuaApi(state);
  Core::RegisterLuaApi(state);
  Script::RegisterLuaApi(state);
  Wox::RegisterLuaApi(state);
}

class WoxFixture : public SettingsTextFixture {
 protected:
  struct TestBinder {};
  struct TestDelegateFactory {};

  void TearDown() override {
    if (launch) engine::DestroyImmediate(launch);
    LuaBinder::ResetForTests();
    DelegateFactory::ResetForTests();
    LuaFuncManager::ClearQueuesForTests();
    ThreadLoom::ResetForTests();
    ZuInitializeProxy::ResetForTests();
    ZuContext::ResetForTests();
    ZuAsyncUtils::ResetForTests();
    Zuvanti::Tessel::Core::ZuDeviceInfo::ResetForTests();
    GameSettings::ResetForTests();
    ZuPlayerPrefs::ResetForTests();
    engine::Preferences::ResetForTests();
    engine::JavaVm::ResetForTests();  // thread records are keyed by ids that threads reuse
    SettingsTextFixture::TearDown();
  }

  // The framework's start-up over the document (its errors go on).
  void Startup(const std::string& document) {
    SetDocument(document);
    di::TypeRegistry& r = Registry();
    Script::RegisterTypes(r);
    Wox::RegisterTypes(r);
    auto& game = r.Module(ZuInitializeProxy::GameModuleName);
    game.Class<TestBinder>("LuaBinder").Attribute(ZuLuaBinderEntry{&BindWoxLuaApi});
    ZuDelegateFactoryEntry factory;
    factory.Init = [] {};
    game.Class<TestDelegateFactory>("DelegateFactory").Attribute(factory);
    container_ = std::make_unique<di::Container>(r);
    ZuInitializeProxy::Startup(r, engine_, *container_);
  }

  // The launch object with the Lua host; the plugin looked up from Lua.
  void Launch() {
    launch = engine::GameObject::Create("Launch");
    launch->AddComponent<ThreadLoom>();
    launch->AddComponent<LuaManager>();
    launch->AddComponent<LuaFuncManager>();
    Lua(R"(
      calls = {}
      function note(...)
        local parts = {}
        for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
        calls[#calls + 1] = table.concat(parts, " ")
      end
      function Trace() local t = table.concat(calls, "|"); calls = {}; return t end
      wox = ZuFramework.ZuPluginManager.Instance:GetPluginById("Wox")
      adjust = wox and wox.Adjust
    )");
  }

  void Start(const std::string& document = WoxDocument()) {
    Startup(document);
    Launch();
  }

  lua::LuaState& lua() { return *LuaManager::Instance()->LuaState(); }
  void Lua(const std::string& chunk) { lua().DoString(chunk); }
  std::string Trace() { return lua().GetFunction("Trace")->Invoke<std::string>(); }

  // Every line the framework's loggers and the console wrote.
  bool Logged(const std::string& part) const {
    for (const auto& text : capture->texts())
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  kits::attribution::AttributionDriver kit;  // before anything that starts the kit
  fixtures::TempFolder data_;
  engine::Engine engine_{
      engine::EngineOptions().WithTypeRegistry(&registry_).WithPersistentDataPath(data_.path())};
  engine::GameObject* launch = nullptr;
};

}  // namespace ZuFramework::testing
