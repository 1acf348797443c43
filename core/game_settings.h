// Which build this is: its environment ("Test", "Beta" or "Release"), build
// number and version, and the current language with its code and
// configuration name.
//
//   if (GameSettings::IsRelease()) { ... }
//   std::string v = GameSettings::GetFullVersion();       // "1.4.2.87"
//   GameSettings::Instance()->SetEnvironmentName("Beta");   // stored, wins over the asset from now on
//   GameSettings::SetCurrentLanguage("Korean");
//
// The asset is the built-in resource "GameSettings", a JSON object
//   {"_environmentName": "Release", "_buildNumber": 87}
// made by the build; without it the build is a test build with number 0.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ZuFramework {

class GameSettings {
 public:
  static constexpr const char* EnvironmentNamePrefsKey = "GameSettings.EnvironmentName";
  static constexpr const char* CheatingUserPrefsKey = "CheatingData.IsCheatingUser";

  // The asset, loaded on first use; an empty one (warning "No GameSettings."
  // on the console) when the resource is missing.
  static GameSettings* Instance();

  // The stored preference when present (even empty), else the asset's value;
  // read from the store every time.
  std::string environmentName() const;
  // Sets the asset's value and stores it under EnvironmentNamePrefsKey.
  void SetEnvironmentName(std::string_view name);
  int GetBuildNumber() const { return _buildNumber; }
  void SetBuildParamsInEditor(std::string_view environmentName, int buildNumber);

  static bool IsRelease();
  static bool IsBeta();
  static bool IsReleaseOrBeta();
  static bool RecordLaunchTimeEnabled() { return !IsReleaseOrBeta(); }
  // Always in the editor and in test builds; otherwise when the preference
  // "CheatingData.IsCheatingUser" holds a nonzero integer.
  static bool IsCheatingUser();

  static std::string GetVersion();
  // The version, ".", and the build number: "1.4.2.87".
  static std::string GetFullVersion();
  // Nothing to save in a device build.
  static void Save() {}

  static std::string CurrentLanguage();
  // Sets the language and forgets the cached code and configuration name.
  static void SetCurrentLanguage(std::string_view language);
  // "" when the current language has no code (only a legacy preference can
  // name one outside the table); an empty result is not cached.
  static std::string CurrentLanguageCode();
  static std::string CurrentLanguageConfigName();
  // The language's code, or CurrentLanguageCode when it has none.
  static std::string GetLanguageCode(std::string_view language);
  // The language's configuration name, or "LangEN" when it has none.
  static std::string GetLanguageConfigName(std::string_view language);
  static const std::vector<std::string>& GetSupportedLanguageList();

  // Editor switches: false in a device build, and writes are ignored.
  static bool SimulateAssetBundleInEditor() { return false; }
  static void SetSimulateAssetBundleInEditor(bool) {}
  static bool LuaDebug() { return false; }
  static void SetLuaDebug(bool) {}
  static bool EditorDebug() { return false; }
  static void SetEditorDebug(bool) {}
  static bool SimulateSafeAreaInEditor() { return false; }
  static void SetSimulateSafeAreaInEditor(bool) {}

  // Forgets the loaded asset and the language caches; for tests.
  static void ResetForTests();

  std::string _environmentName = "Test";
  int _buildNumber = 0;

 private:
  static inline std::shared_ptr<GameSettings> s_instance;
  static inline std::string s_currentLanguageCode;
  static inline std::string s_currentLanguageConfigName;
};

void from_json(const nlohmann::json& json, GameSettings& settings);

}  // namespace ZuFramework
