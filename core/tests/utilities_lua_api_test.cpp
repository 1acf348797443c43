#include "core/register.h"

#include <gtest/gtest.h>

#include "core/device_info.h"
#include "core/game_settings.h"
#include "core/localization_settings.h"
#include "core/tests/utils_temp_dir.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"

namespace ZuFramework {
namespace {

class UtilitiesLuaApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    engine::Application::SetResourcesPath(dir_.path() / "Resources");
    testing::TempDir::Write(dir_ / "Resources/GameSettings.json",
                            R"({"_environmentName": "Release", "_buildNumber": 87})");
    engine::Application::SetVersion("1.4.2");
    Core::RegisterLuaApi(state_);
  }
  void TearDown() override {
    state_.Dispose();
    Reset();
  }
  static void Reset() {
    engine::Preferences::ResetForTests();
    engine::Application::ResetForTests();
    GameSettings::ResetForTests();
    LocalizationSettings::ResetForTests();
    DeviceInfo::ResetForTests();
  }
  testing::TempDir dir_;
  lua::LuaState state_;
};

TEST_F(UtilitiesLuaApiTest, ScriptsReadAndWriteTheBuildSettings) {
  state_.DoString(R"(
    local GS = ZuFramework.GameSettings
    assert(GS.IsRelease == true and GS.IsBeta == false and GS.IsReleaseOrBeta == true)
    assert(GS.RecordLaunchTimeEnabled == false and GS.IsCheatingUser == false)
    assert(GS.Instance:GetBuildNumber() == 87)
    assert(GS.GetFullVersion() == "1.4.2.87", GS.GetFullVersion())
    assert(GS.Instance.environmentName == "Release")
    GS.Instance.environmentName = "Beta"
    assert(GS.IsBeta == true)
    assert(GS.CurrentLanguage == "English")
    GS.CurrentLanguage = "Korean"
    assert(GS.CurrentLanguageCode == "ko-KR" and GS.CurrentLanguageConfigName == "LangKR")
    assert(GS.GetLanguageCode("Thai") == "th-TH" and GS.GetLanguageConfigName("Thai") == "LangEN")
    local list = GS.GetSupportedLanguageList()
    assert(list == GS.GetSupportedLanguageList(), "the same table every call")
    assert(#list == 3 and list[1] == "English" and list[3] == "Korean")
    GS.LuaDebug = true
    assert(GS.LuaDebug == false and GS.EditorDebug == false and GS.SimulateAssetBundleInEditor == false)
    assert(GS.SimulateSafeAreaInEditor == false)
    GS.Save()
    local fresh = GS()  -- the binding's constructor
    assert(fresh:GetBuildNumber() == 0)
    assert(GS.Instance == GS.Instance)
  )");
  EXPECT_EQ(engine::Preferences::GetString("GameSettings.EnvironmentName"), "Beta");
  EXPECT_EQ(engine::Preferences::GetString("Localization.CurrentLanguage"), "Korean");
}

TEST_F(UtilitiesLuaApiTest, ScriptsReadTheDeviceFacts) {
  engine::Engine engine(engine::EngineOptions().WithPersistentDataPath(dir_.path() / "data"));
  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  state_.DoString(R"(
    local D = ZuFramework.DeviceInfo
    local id = D.GetDeviceUniqueIdentifier()
    assert(type(id) == "string" and #id <= 22 and not id:find("[=+]"), id)
    assert(D.GetDeviceUniqueIdentifier() == id)
    assert(D.GetDeviceType() == "ios")
    assert(D.IsNetworkEnabled() == true and D.IsWiFikEnabled() == false)
    assert(type(D.GetDeviceModel()) == "string" and type(D.GetOperatingSystem()) == "string")
    assert(type(D.GetMacAddress()) == "string")
  )");
  EXPECT_FALSE(engine::Preferences::GetString("DeviceUniqueIdentifierKey").empty());
}

}  // namespace
}  // namespace ZuFramework
