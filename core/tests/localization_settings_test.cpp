/*
 * Checks how the current language is chosen at a start and changed afterwards. The choice is made
 * once and kept in static state, so a restart is played by resetting that state while the
 * preferences stay. The old CurLanguage key comes first, then the stored language if it is
 * supported, then the device language, and English last.
 */
#include <gtest/gtest.h>

#include "core/localization_settings.h"
#include "core/supported_languages.h"
#include "core/zu_logger.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/preferences.h"

namespace ZuFramework {
namespace {

using engine::Preferences;
using engine::SystemLanguage;

class LocalizationSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Preferences::ResetForTests();
    engine::Application::ResetForTests();
    LocalizationSettings::ResetForTests();
  }
  // A new run of the app on the same stored preferences.
  static void Restart() { LocalizationSettings::ResetForTests(); }
};

TEST_F(LocalizationSettingsTest, TablesHoldTheKnownLanguages) {
  EXPECT_EQ(SupportedLanguages::SupportedList(), (std::vector<std::string>{"English", "German", "Korean"}));
  // The same address twice shows that the list is built once and shared, so callers may hold a
  // reference to it.
  EXPECT_EQ(&SupportedLanguages::SupportedList(), &SupportedLanguages::SupportedList());
  EXPECT_EQ(SupportedLanguages::LanguageCodeMap().size(), 19u);
  EXPECT_EQ(SupportedLanguages::LanguageCodeMap().at("ChineseTraditional"), "zh-TW");
  EXPECT_EQ(SupportedLanguages::LanguageCodeMap().at("Vietnamese"), "vi-VN");
  EXPECT_EQ(SupportedLanguages::LanguageConfigNameMap().size(), 6u);
  EXPECT_EQ(SupportedLanguages::LanguageConfigNameMap().at("Korean"), "LangKR");
  EXPECT_EQ(SupportedLanguages::LanguageConfigNameMap().count("Dutch"), 0u);
  // Despite its name this holds English alone, not the three languages of SupportedList.
  EXPECT_EQ(SupportedLanguages::All(), std::vector<std::string>{"English"});
}

TEST_F(LocalizationSettingsTest, FirstStartFollowsTheDeviceLanguage) {
  struct Case {
    SystemLanguage device;
    const char* expected;
  };
  for (auto c : {Case{SystemLanguage::German, "German"}, Case{SystemLanguage::French, "English"},
                 Case{SystemLanguage::Korean, "Korean"}, Case{SystemLanguage::Chinese, "English"}}) {
    // The language of the row before is still kept, and without a reset it would answer for this
    // device too.
    Reset();
    engine::Application::SetSystemLanguage(c.device);
    EXPECT_EQ(LocalizationSettings::CurrentLanguage(), c.expected) << engine::ToString(c.device);
  }
}

TEST_F(LocalizationSettingsTest, UnsupportedStoredLanguageFallsBackAndStays) {
  Preferences::SetString("Localization.CurrentLanguage", "Chinese");
  engine::Application::SetSystemLanguage(SystemLanguage::Korean);
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "Korean");
  // The fallback is not written back, so the stored choice would count again if Chinese became
  // supported.
  EXPECT_EQ(Preferences::GetString("Localization.CurrentLanguage"), "Chinese");
}

TEST_F(LocalizationSettingsTest, LegacyKeyWinsAtEveryStart) {
  Preferences::SetString("CurLanguage", "French");
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "French");
  // The new choice goes under the other key and CurLanguage stays. It holds for this run, but the
  // next start reads French again.
  LocalizationSettings::SetCurrentLanguage("Korean");
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "Korean");
  Restart();
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "French");
}

TEST_F(LocalizationSettingsTest, SetStoresRefusesAndClears) {
  LocalizationSettings::SetCurrentLanguage("Korean");
  EXPECT_EQ(Preferences::GetString("Localization.CurrentLanguage"), "Korean");
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "Korean");
  Restart();
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "Korean");

  engine::ConsoleCapture capture(false);
  // Names are matched by exact case. A refused name changes neither the current language nor the
  // stored one.
  LocalizationSettings::SetCurrentLanguage("korean");
  EXPECT_TRUE(
      capture.Contains(engine::LogType::Warning, "[Zu][LocalizationSettings] Unsupported language: korean"));
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "Korean");
  EXPECT_EQ(Preferences::GetString("Localization.CurrentLanguage"), "Korean");

  // Set before the clearing call, because an empty name removes the key and the language is then
  // chosen afresh. German differs from the Korean used so far, so the change shows.
  engine::Application::SetSystemLanguage(SystemLanguage::German);
  LocalizationSettings::SetCurrentLanguage("");
  EXPECT_FALSE(Preferences::HasKey("Localization.CurrentLanguage"));
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), "German");
}

}  // namespace
}  // namespace ZuFramework
