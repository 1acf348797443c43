#include "core/utilities_lua_api.h"

#include <string>

#include "core/device_info.h"
#include "core/game_settings.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"

namespace ZuFramework {

void RegisterUtilitiesLuaApi(lua::LuaState& state) {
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

}  // namespace ZuFramework
