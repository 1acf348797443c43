#include "core/register.h"

#include <memory>
#include <optional>
#include <string>

#include "core/device_info.h"
#include "core/game_object_pool.h"
#include "core/game_settings.h"
#include "core/native_utility.h"
#include "core/particle_utility.h"
#include "core/skeletal_extensions.h"
#include "core/transform_extensions.h"
#include "core/zu_component.h"
#include "core/zu_logger_interface.h"
#include "core/zu_manager.h"
#include "core/zu_player_prefs.h"
#include "core/zu_plugin.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"

namespace ZuFramework::Core {

namespace {

// The build settings and the device facts.
void RegisterUtilities(lua::LuaState& state) {
  // GetSupportedLanguageList hands the scripts the same table on every call.
  auto languages = state.NewTable();
  {
    const auto& list = GameSettings::GetSupportedLanguageList();
    for (std::size_t i = 0; i < list.size(); ++i) languages->Set(static_cast<lua_Integer>(i + 1), list[i]);
  }

  lua::ClassBuilder<GameSettings>(state, "ZuFramework.GameSettings")
      .Constructor<>()
      .StaticProperty("Instance", [] { return GameSettings::Instance(); })
      .Property(
          "environmentName", [](GameSettings& s) { return s.environmentName(); },
          [](GameSettings& s, std::string name) { s.SetEnvironmentName(name); })
      .StaticProperty("IsRelease", [] { return GameSettings::IsRelease(); })
      .StaticProperty("IsBeta", [] { return GameSettings::IsBeta(); })
      .StaticProperty("IsReleaseOrBeta", [] { return GameSettings::IsReleaseOrBeta(); })
      .StaticProperty("RecordLaunchTimeEnabled", [] { return GameSettings::RecordLaunchTimeEnabled(); })
      .StaticProperty("IsCheatingUser", [] { return GameSettings::IsCheatingUser(); })
      .Method("GetBuildNumber", [](GameSettings& s) { return s.GetBuildNumber(); })
      .StaticMethod("GetVersion", [] { return GameSettings::GetVersion(); })
      .StaticMethod("GetFullVersion", [] { return GameSettings::GetFullVersion(); })
      .Method("SetBuildParamsInEditor",
              [](GameSettings& s, std::string env, int build) { s.SetBuildParamsInEditor(env, build); })
      .StaticMethod("Save", [] { GameSettings::Save(); })
      .StaticProperty(
          "CurrentLanguage", [] { return GameSettings::CurrentLanguage(); },
          [](std::string language) { GameSettings::SetCurrentLanguage(language); })
      .StaticProperty("CurrentLanguageCode", [] { return GameSettings::CurrentLanguageCode(); })
      .StaticProperty("CurrentLanguageConfigName", [] { return GameSettings::CurrentLanguageConfigName(); })
      .StaticMethod("GetLanguageCode",
                    [](std::string language) { return GameSettings::GetLanguageCode(language); })
      .StaticMethod("GetLanguageConfigName",
                    [](std::string language) { return GameSettings::GetLanguageConfigName(language); })
      .StaticMethod("GetSupportedLanguageList", [languages] { return languages; })
      .StaticProperty(
          "SimulateAssetBundleInEditor", [] { return GameSettings::SimulateAssetBundleInEditor(); },
          [](bool on) { GameSettings::SetSimulateAssetBundleInEditor(on); })
      .StaticProperty(
          "SimulateSafeAreaInEditor", [] { return GameSettings::SimulateSafeAreaInEditor(); },
          [](bool on) { GameSettings::SetSimulateSafeAreaInEditor(on); })
      .StaticProperty(
          "LuaDebug", [] { return GameSettings::LuaDebug(); }, [](bool on) { GameSettings::SetLuaDebug(on); })
      .StaticProperty(
          "EditorDebug", [] { return GameSettings::EditorDebug(); },
          [](bool on) { GameSettings::SetEditorDebug(on); });

  lua::ClassBuilder<DeviceInfo>(state, "ZuFramework.DeviceInfo")
      .StaticMethod("GetDeviceUniqueIdentifier", [] { return DeviceInfo::GetDeviceUniqueIdentifier(); })
      .StaticMethod("GetDeviceModel", [] { return DeviceInfo::GetDeviceModel(); })
      .StaticMethod("GetOperatingSystem", [] { return DeviceInfo::GetOperatingSystem(); })
      .StaticMethod("GetIpv4", [] { return DeviceInfo::GetIpv4(); })
      .StaticMethod("GetIpv6", [] { return DeviceInfo::GetIpv6(); })
      .StaticMethod("GetMacAddress", [] { return DeviceInfo::GetMacAddress(); })
      .StaticMethod("GetDeviceType", [] { return DeviceInfo::GetDeviceType(); })
      .StaticMethod("IsNetworkEnabled", [] { return DeviceInfo::IsNetworkEnabled(); })
      .StaticMethod("IsWiFikEnabled", [] { return DeviceInfo::IsWiFikEnabled(); });
}

// The native front; every operation is static. A Java error becomes a Lua error.
void RegisterNativeUtility(lua::LuaState& state) {
  using N = NativeUtility;
  lua::ClassBuilder<N>(state, "ZuFramework.NativeUtility")
      .StaticMethod("CopyTextToClipboard", [](std::string text) { N::CopyTextToClipboard(text); })
      .StaticMethod("GetTextFromClipboard", [] { return N::GetTextFromClipboard(); })
      .StaticMethod("IsAppInstalled", [](std::string appName) { return N::IsAppInstalled(appName); })
      .StaticMethod("IsNotificationsEnabled", [] { return N::IsNotificationsEnabled(); })
      .StaticMethod("OpenAppSettings", [] { N::OpenAppSettings(); })
      .StaticMethod("ToStore", [](std::string appId) { N::ToStore(appId); })
      .StaticMethod("GetSystemUptime", [] { return N::GetSystemUptime(); })
      .StaticMethod("Vibrate", [](NativeLongArray timings, NativeLongArray amplitudes, std::int64_t repeat,
                                  int mode) { N::Vibrate(timings, amplitudes, repeat, mode); })
      .StaticMethod("TerminateApp", [] { N::TerminateApp(); })
      .StaticMethod("GetSystemVersion", [] { return N::GetSystemVersion(); })
      .StaticMethod("GetDeepLinkURL", [] { return N::GetDeepLinkURL(); })
      .StaticMethod("GetIdfv", [] { return N::GetIdfv(); });
}

}  // namespace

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

  // A plugin found by id shows its own class (its own members) when that
  // class is registered for the scripts.
  lua::ClassBuilder<ZuPluginBase>(state, "ZuFramework.ZuPluginBase")
      .Property("Id", [](ZuPluginBase& plugin) { return plugin.Id(); })
      .Method("GetConfigJson", [](ZuPluginBase& plugin) { return plugin.GetConfigJson(); })
      .PushAsRuntimeClass();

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

  RegisterUtilities(state);
  RegisterNativeUtility(state);
  // Members added to the engine's, the UI stand-in's and the skeletal
  // stand-in's classes, and the particle helpers.
  RegisterTransformExtensionsLuaApi(state);
  RegisterSkeletalExtensionsLuaApi(state);
  RegisterParticleUtilityLuaApi(state);
}

}  // namespace ZuFramework::Core
