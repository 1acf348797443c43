/*
 * Checks how settings are resolved from a JSON asset, stored preferences and the platform, and how
 * the language and device facts are derived from them. The classes under test keep static state,
 * so the fixture resets them around each test and the tests reset them again midway to imitate a
 * fresh start. Preferences and the platform therefore have to be set up before the first read that
 * depends on them.
 */
#include "core/game_settings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "core/device_info.h"
#include "core/localization_settings.h"
#include "core/supported_languages.h"
#include "core/tests/utils_temp_dir.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/system_info.h"

namespace ZuFramework {
namespace {

using engine::Preferences;
using testing::TempDir;

class GameSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    // Set after Reset, which would otherwise undo it. The folder belongs to this fixture, so tests
    // do not see each other's assets.
    engine::Application::SetResourcesPath(dir_.path() / "Resources");
    // A player platform is needed here: in the editor IsCheatingUser is true whatever the
    // environment, which would hide the other rules.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    Preferences::ResetForTests();
    engine::Application::ResetForTests();
    GameSettings::ResetForTests();
    LocalizationSettings::ResetForTests();
    DeviceInfo::ResetForTests();
  }
  // The name goes into the JSON unescaped, so it must not hold quotes or backslashes.
  // WriteAsset("Release", 87) gives {"_environmentName": "Release", "_buildNumber": 87}.
  void WriteAsset(const std::string& env, int build) {
    TempDir::Write(
        dir_ / "Resources/GameSettings.json",
        "{\"_environmentName\": \"" + env + "\", \"_buildNumber\": " + std::to_string(build) + "}");
  }
  TempDir dir_;
};

TEST_F(GameSettingsTest, EnvironmentTable) {
  struct Case {
    const char* asset;
    const char* stored;  // nullptr: no preference
    int cheating;        // -1: no preference
    bool release, beta, recordLaunch, cheatingUser;
  };
  // The stored name is taken before the asset's and compared by exact case, so "release" is
  // neither Release nor Beta. Such other names turn on launch recording and cheating by
  // themselves, while under Release it takes a stored flag of 1. Row four traced: asset Release,
  // stored Beta, so IsRelease is false and IsBeta is true.
  const Case cases[] = {
      {"Release", nullptr, -1, true, false, false, false},
      {"Release", nullptr, 1, true, false, false, true},
      {"Release", nullptr, 0, true, false, false, false},
      {"Release", "Beta", -1, false, true, false, false},
      {"Beta", "Release", -1, true, false, false, false},
      {"Release", "", -1, false, false, true, true},  // an empty stored value still wins
      {"release", nullptr, -1, false, false, true, true},
      {"", nullptr, -1, false, false, true, true},
      {"Test", nullptr, -1, false, false, true, true},
  };
  for (const auto& c : cases) {
    // Preferences left by the row before would win over this row's asset, so each row starts clean
    // and then sets the resources path again.
    Reset();
    engine::Application::SetResourcesPath(dir_.path() / "Resources");
    WriteAsset(c.asset, 1);
    // The pointer is tested, not the text: the row with "" does store an empty string, while
    // nullptr stores nothing.
    if (c.stored) Preferences::SetString("GameSettings.EnvironmentName", c.stored);
    if (c.cheating >= 0) Preferences::SetInt("CheatingData.IsCheatingUser", c.cheating);
    SCOPED_TRACE(std::string(c.asset) + " / " + (c.stored ? c.stored : "(none)"));
    EXPECT_EQ(GameSettings::IsRelease(), c.release);
    EXPECT_EQ(GameSettings::IsBeta(), c.beta);
    EXPECT_EQ(GameSettings::IsReleaseOrBeta(), c.release || c.beta);
    EXPECT_EQ(GameSettings::RecordLaunchTimeEnabled(), c.recordLaunch);
    EXPECT_EQ(GameSettings::IsCheatingUser(), c.cheatingUser);
  }
}

TEST_F(GameSettingsTest, EditorIsAlwaysACheatingUser) {
  WriteAsset("Release", 3);
  // With Release and no stored flag the answer on a player is false, so the platform alone makes
  // it true here.
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  EXPECT_TRUE(GameSettings::IsCheatingUser());
}

TEST_F(GameSettingsTest, EnvironmentWritesStoreAndWinAtOnce) {
  WriteAsset("Release", 87);
  EXPECT_TRUE(GameSettings::IsRelease());
  GameSettings::Instance()->SetEnvironmentName("Beta");
  EXPECT_EQ(Preferences::GetString("GameSettings.EnvironmentName"), "Beta");
  EXPECT_TRUE(GameSettings::IsBeta());
  // Beta is stored by now and a stored name beats the asset, so IsRelease below holds only if this
  // call overrides that name as well.
  GameSettings::Instance()->SetBuildParamsInEditor("Release", 90);
  EXPECT_EQ(GameSettings::Instance()->GetBuildNumber(), 90);
  EXPECT_TRUE(GameSettings::IsRelease());
}

TEST_F(GameSettingsTest, FullVersionFromAssetAndFromTheEmptyFallback) {
  engine::Application::SetVersion("1.4.2");
  WriteAsset("Release", 87);
  EXPECT_EQ(GameSettings::GetFullVersion(), "1.4.2.87");

  // Drops the loaded settings, so the next access has to look for the asset that is about to be
  // removed.
  GameSettings::ResetForTests();
  std::filesystem::remove(dir_ / "Resources/GameSettings.json");
  // The capture has to exist before the next access, because the warning is logged while the
  // settings are loaded.
  engine::ConsoleCapture capture(false);
  EXPECT_EQ(GameSettings::GetFullVersion(), "1.4.2.0");
  EXPECT_EQ(GameSettings::Instance()->environmentName(), "Test");
  EXPECT_FALSE(GameSettings::IsRelease());
  // The whole list is compared: several accesses give one warning, so the fallback is made once
  // and then kept.
  EXPECT_EQ(capture.Messages(engine::LogType::Warning), std::vector<std::string>{"No GameSettings."});
}

TEST_F(GameSettingsTest, LanguageMembersAndFallbacks) {
  engine::Application::SetSystemLanguage(engine::SystemLanguage::German);
  EXPECT_EQ(GameSettings::CurrentLanguage(), "German");
  EXPECT_EQ(GameSettings::CurrentLanguageCode(), "de-DE");
  EXPECT_EQ(GameSettings::CurrentLanguageConfigName(), "LangDE");
  // Codes cover more languages than the supported list. Japanese has a code but no config name,
  // and a missing config name gives LangEN, not the current language's LangDE.
  EXPECT_EQ(GameSettings::GetLanguageCode("Japanese"), "ja-JP");
  EXPECT_EQ(GameSettings::GetLanguageCode("Klingon"), "de-DE") << "falls back to the current code";
  EXPECT_EQ(GameSettings::GetLanguageConfigName("Japanese"), "LangEN");
  EXPECT_EQ(GameSettings::GetLanguageConfigName("French"), "LangFR");
  // Addresses are compared, so this must be the same list and not an equal copy.
  EXPECT_EQ(&GameSettings::GetSupportedLanguageList(), &SupportedLanguages::SupportedList());

  GameSettings::SetCurrentLanguage("Korean");
  EXPECT_EQ(GameSettings::CurrentLanguage(), "Korean");
  EXPECT_EQ(GameSettings::CurrentLanguageCode(), "ko-KR");
  EXPECT_EQ(GameSettings::CurrentLanguageConfigName(), "LangKR");

  // Set directly, the caches keep the old values until set through GameSettings.
  LocalizationSettings::SetCurrentLanguage("English");
  EXPECT_EQ(GameSettings::CurrentLanguageCode(), "ko-KR");
  GameSettings::SetCurrentLanguage("English");
  EXPECT_EQ(GameSettings::CurrentLanguageCode(), "en-US");
}

TEST_F(GameSettingsTest, LegacyLanguageOutsideTheTableHasNoCode) {
  Preferences::SetString("CurLanguage", "Klingon");
  // The value under the old key is accepted without a check against the tables. The current
  // language then has no code of its own to fall back on, so the code is empty, while the config
  // name still falls back to LangEN.
  EXPECT_EQ(GameSettings::CurrentLanguage(), "Klingon");
  EXPECT_EQ(GameSettings::CurrentLanguageCode(), "");
  EXPECT_EQ(GameSettings::CurrentLanguageConfigName(), "LangEN");
}

TEST_F(GameSettingsTest, EditorSwitchesReadFalseAndIgnoreWrites) {
  // Every switch is first set to true, so a false below shows that the write was dropped, not that
  // it was never made.
  GameSettings::SetLuaDebug(true);
  GameSettings::SetEditorDebug(true);
  GameSettings::SetSimulateAssetBundleInEditor(true);
  GameSettings::SetSimulateSafeAreaInEditor(true);
  EXPECT_FALSE(GameSettings::LuaDebug());
  EXPECT_FALSE(GameSettings::EditorDebug());
  EXPECT_FALSE(GameSettings::SimulateAssetBundleInEditor());
  EXPECT_FALSE(GameSettings::SimulateSafeAreaInEditor());
}

TEST_F(GameSettingsTest, DeviceIdentifierShapeAndSurvivesARestart) {
  // Identifiers are random, so the shape is checked over many of them rather than on one lucky
  // draw.
  for (int i = 0; i < 200; ++i) {
    const std::string id = DeviceInfo::NewIdentifier();
    // 22 Base64 characters of 16 random bytes, less every "+": one id in
    // 40,000 loses five or more, one in a billion ten.
    EXPECT_LE(id.size(), 22u);
    // Twelve is 22 less ten lost characters, which keeps chance failures out of reach.
    EXPECT_GE(id.size(), 12u);
    // The alphabet lacks "=" as well as "+", so an identifier that kept its Base64 padding fails
    // too.
    EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/"),
              std::string::npos)
        << id;
  }
  std::string first;
  {
    // The inner scope ends the first engine before the resets below, as a real exit would. Both
    // engines use the same data folder, which is what links the two runs.
    engine::Engine engine(engine::EngineOptions().WithPersistentDataPath(dir_.path() / "data"));
    first = DeviceInfo::GetDeviceUniqueIdentifier();
    EXPECT_EQ(Preferences::GetString("DeviceUniqueIdentifierKey"), first);
    EXPECT_EQ(DeviceInfo::GetDeviceUniqueIdentifier(), first);
  }
  // Both in-memory copies go, the identifier and the preferences, so the second run can only get
  // the same value from disk.
  DeviceInfo::ResetForTests();
  Preferences::ResetForTests();
  {
    engine::Engine engine(engine::EngineOptions().WithPersistentDataPath(dir_.path() / "data"));
    EXPECT_EQ(DeviceInfo::GetDeviceUniqueIdentifier(), first) << "read back from the saved store";
  }
}

TEST_F(GameSettingsTest, DeviceTypeAndNetworkState) {
  using P = engine::RuntimePlatform;
  // WebGLPlayer reads as "editor" too, so that text does not prove that the code runs in an
  // editor.
  const std::pair<P, const char*> types[] = {{P::Android, "android"},
                                             {P::IPhonePlayer, "ios"},
                                             {P::LinuxEditor, "editor"},
                                             {P::OSXEditor, "editor"},
                                             {P::WebGLPlayer, "editor"}};
  for (auto [p, type] : types) {
    engine::Application::SetPlatform(p);
    EXPECT_EQ(DeviceInfo::GetDeviceType(), type);
  }
  using R = engine::NetworkReachability;
  engine::Application::SetInternetReachability(R::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(DeviceInfo::IsNetworkEnabled());
  EXPECT_TRUE(DeviceInfo::IsWiFikEnabled());
  engine::Application::SetInternetReachability(R::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(DeviceInfo::IsNetworkEnabled());
  EXPECT_FALSE(DeviceInfo::IsWiFikEnabled());
  engine::Application::SetInternetReachability(R::NotReachable);
  EXPECT_FALSE(DeviceInfo::IsNetworkEnabled());
  EXPECT_FALSE(DeviceInfo::IsWiFikEnabled());
}

TEST_F(GameSettingsTest, DeviceFactsComeFromThePlatform) {
  // This is a copy: the changes count only after Set, and the fields not touched keep their
  // current values.
  auto values = engine::SystemInfo::Values();
  values.deviceModel = "Pixel 7";
  values.operatingSystem = "Android OS 14 / API-34";
  engine::SystemInfo::Set(values);
  EXPECT_EQ(DeviceInfo::GetDeviceModel(), "Pixel 7");
  EXPECT_EQ(DeviceInfo::GetOperatingSystem(), "Android OS 14 / API-34");
  // The fixture's Reset does not cover SystemInfo, so the test has to undo its own change.
  engine::SystemInfo::ResetForTests();

  // From here on the real machine answers, so only the form can be checked: upper-case hex digits
  // in pairs without separators. Six bytes would give 12 digits, and an empty text passes as well.
  const std::string mac = DeviceInfo::GetMacAddress();
  EXPECT_EQ(mac.find_first_not_of("0123456789ABCDEF"), std::string::npos) << mac;
  EXPECT_EQ(mac.size() % 2, 0u);
  try {
    const std::string v4 = DeviceInfo::GetIpv4();
    in_addr a4{};
    // An empty text is accepted as having no address of this family; anything else must parse, for
    // which inet_pton returns 1.
    if (!v4.empty()) {
      EXPECT_EQ(inet_pton(AF_INET, v4.c_str(), &a4), 1) << v4;
    }
    const std::string v6 = DeviceInfo::GetIpv6();
    in6_addr a6{};
    if (!v6.empty()) {
      EXPECT_EQ(inet_pton(AF_INET6, v6.c_str(), &a6), 1) << v6;
    }
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << "this machine's host name does not resolve: " << e.what();
  }
}

}  // namespace
}  // namespace ZuFramework
