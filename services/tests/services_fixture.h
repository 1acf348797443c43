// The platform services as the launch object holds them, for tests: a virtual
// clock engine with a persistent data folder, over a type registry of the
// engine, the UI stand-in, the framework, the script host and the services;
// the services' settings
// section in the framework's container; and the launch object with
// ThreadLoom, the Lua host (LuaManager, its real VM bound with the script API
// of the engine, the core, the script host, the kits and the services) and
// LuaFuncManager on it. Tests make their kit drivers before the components.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/device_info.h"
#include "core/game_settings.h"
#include "core/lua_binding_proxies.h"
#include "core/lua_config.h"
#include "core/register.h"
#include "core/thread_loom.h"
#include "core/zu_context.h"
#include "di/container.h"
#include "di/register.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/local_clock.h"
#include "engine/lua/register.h"
#include "engine/preferences.h"
#include "engine/register.h"
#include "engine/ui/register.h"
#include "fixtures/temp_folder.h"
#include "kits/register.h"
#include "lua/lua.h"
#include "script/lua_func_manager.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"
#include "script/register.h"
#include "services/local_notification_component.h"
#include "services/register.h"
#include "services/zu_services_setting.h"

namespace ZuFramework::testing {

inline constexpr const char* kAdUnitId = "3f9c2a71b0d4e865";
inline constexpr const char* kCrashAppId = "4c1d9e07ab";
inline constexpr const char* kCrashUploadUrl = "https://android.crash.test/rqd/pb/async";
inline constexpr const char* kSupportAppKey = "ZUVANTI_app_0f1e2d3c4b5a69788796a5b4c3d2e1f0";
inline constexpr const char* kSupportDomain = "zuvanti.help.test";
inline constexpr const char* kSupportAppId = "zuvanti_platform_8a7b6c5d4e3f20119a8b7c6d5e4f3021";
inline constexpr const char* kHelpBaseTest = "https://help.test.example/";
inline constexpr const char* kHelpBasePre = "https://help.pre.example/";
inline constexpr const char* kHelpBasePro = "https://help.example/";

// Binds the script API into the host's VM, as the game module's binder does.
inline void BindServicesLuaApi(lua_State* L) {
  lua::LuaState& state = *lua::LuaState::From(L);
  engine::RegisterLuaApi(state);
  ZuFramework::Core::RegisterLuaApi(state);
  Script::RegisterLuaApi(state);
  kits::RegisterLuaApi(state);
  Services::RegisterLuaApi(state);
}

struct ServicesTestBinder {};
struct ServicesTestDelegateFactory {};

class ServicesFixture : public ::testing::Test {
 protected:
  ServicesFixture() {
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
  }

  ~ServicesFixture() override {
    engine::DestroyImmediate(launch);
    LocalNotificationComponent::ResetForTests();
    LuaBinder::ResetForTests();
    DelegateFactory::ResetForTests();
    DeviceInfo::ResetForTests();
    engine::LocalClock::ResetForTests();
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

 private:
  // The types, the settings and the binder; then the launch object with
  // ThreadLoom, the Lua host and LuaFuncManager.
  engine::GameObject* MakeLaunch() {
    di::RegisterTypes(registry_);
    engine::RegisterTypes(registry_);
    ui::RegisterTypes(registry_);
    ZuFramework::Core::RegisterTypes(registry_);
    Script::RegisterTypes(registry_);
    Services::RegisterTypes(registry_);
    container_.Bind<ZuServicesSetting>()
        .FromMethod([](di::InjectContext&) {
          auto setting = std::make_shared<ZuServicesSetting>();
          setting->AD_UNIT_ID = kAdUnitId;
          setting->SDK_KEY = std::string(86, 'k');
          setting->CrashSightAppIDForAndroid = kCrashAppId;
          setting->CrashSightAppIDForIOS = "9e8d7c6b5a";
          setting->CrashSightUploadUrlAndroid = kCrashUploadUrl;
          setting->CrashSightUploadUrlIOS = "https://ios.crash.test/rqd/pb/sync";
          setting->appKey = kSupportAppKey;
          setting->domain = kSupportDomain;
          setting->appId = kSupportAppId;
          setting->ENV_HOST_TEST = kHelpBaseTest;
          setting->ENV_HOST_PRE = kHelpBasePre;
          setting->ENV_HOST_PRO = kHelpBasePro;
          return setting;
        })
        .AsSingle();
    container_.Bind<LuaConfig>().AsSingle();
    context_.Container = &container_;
    LuaBinder::Setup(registry_.Module("services-tests")
                         .Class<ServicesTestBinder>("LuaBinder")
                         .Attribute(ZuLuaBinderEntry{&BindServicesLuaApi})
                         .info());
    ZuDelegateFactoryEntry factory;
    factory.Init = [] {};
    DelegateFactory::Setup(registry_.Module("services-tests")
                               .Class<ServicesTestDelegateFactory>("DelegateFactory")
                               .Attribute(factory)
                               .info());
    LocalNotificationComponent::ResetForTests();

    engine::GameObject* object = engine::GameObject::Create("Launch");
    object->AddComponent<ThreadLoom>();
    object->AddComponent<LuaManager>();
    object->AddComponent<LuaFuncManager>();
    return object;
  }

 protected:
  engine::ConsoleCapture console{false};
  fixtures::TempFolder data_;
  di::TypeRegistry registry_;
  engine::Engine engine_{
      engine::EngineOptions().WithTypeRegistry(&registry_).WithPersistentDataPath(data_.path())};
  di::Container container_{registry_};
  ZuContext context_;
  engine::GameObject* launch = MakeLaunch();
  // The host's VM, which the scripts run in.
  lua::LuaState& lua = *LuaManager::Instance()->LuaState();
};

}  // namespace ZuFramework::testing
