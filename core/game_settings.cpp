#include "core/game_settings.h"

#include <nlohmann/json.hpp>

#include "core/localization_settings.h"
#include "core/supported_languages.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

void from_json(const nlohmann::json& json, GameSettings& settings) {
  if (auto it = json.find("_environmentName"); it != json.end())
    settings._environmentName = it->get<std::string>();
  if (auto it = json.find("_buildNumber"); it != json.end()) settings._buildNumber = it->get<int>();
}

GameSettings* GameSettings::Instance() {
  if (!s_instance) {
    s_instance = engine::Resources::LoadSettings<GameSettings>("GameSettings");
    if (!s_instance) {
      s_instance = std::make_shared<GameSettings>();
      engine::Console::Warning("No GameSettings.");
    }
  }
  return s_instance.get();
}

std::string GameSettings::environmentName() const {
  if (engine::Preferences::HasKey(EnvironmentNamePrefsKey)) {
    return engine::Preferences::GetString(EnvironmentNamePrefsKey);
  }
  return _environmentName;
}

void GameSettings::SetEnvironmentName(std::string_view name) {
  ZU_DCHECK_MAIN_THREAD();
  _environmentName = std::string(name);
  engine::Preferences::SetString(EnvironmentNamePrefsKey, name);
}

void GameSettings::SetBuildParamsInEditor(std::string_view environmentName, int buildNumber) {
  _environmentName = std::string(environmentName);
  _buildNumber = buildNumber;
  Instance()->SetEnvironmentName(environmentName);
}

bool GameSettings::IsRelease() {
  return Instance()->environmentName() == "Release";
}
bool GameSettings::IsBeta() {
  return Instance()->environmentName() == "Beta";
}
bool GameSettings::IsReleaseOrBeta() {
  const std::string env = Instance()->environmentName();
  return env == "Release" || env == "Beta";
}

bool GameSettings::IsCheatingUser() {
  if (engine::Application::isEditor() || !IsReleaseOrBeta()) return true;
  return engine::Preferences::GetInt(CheatingUserPrefsKey, 0) != 0;
}

std::string GameSettings::GetVersion() {
  return engine::Application::version();
}

std::string GameSettings::GetFullVersion() {
  return GetVersion() + "." + std::to_string(Instance()->GetBuildNumber());
}

std::string GameSettings::CurrentLanguage() {
  return LocalizationSettings::CurrentLanguage();
}

void GameSettings::SetCurrentLanguage(std::string_view language) {
  ZU_DCHECK_MAIN_THREAD();
  LocalizationSettings::SetCurrentLanguage(language);
  s_currentLanguageCode.clear();
  s_currentLanguageConfigName.clear();
}

std::string GameSettings::CurrentLanguageCode() {
  if (s_currentLanguageCode.empty()) {
    const auto& map = SupportedLanguages::LanguageCodeMap();
    auto it = map.find(CurrentLanguage());
    if (it != map.end()) s_currentLanguageCode = it->second;
  }
  return s_currentLanguageCode;
}

std::string GameSettings::CurrentLanguageConfigName() {
  if (s_currentLanguageConfigName.empty())
    s_currentLanguageConfigName = GetLanguageConfigName(CurrentLanguage());
  return s_currentLanguageConfigName;
}

std::string GameSettings::GetLanguageCode(std::string_view language) {
  const auto& map = SupportedLanguages::LanguageCodeMap();
  auto it = map.find(language);
  return it != map.end() ? it->second : CurrentLanguageCode();
}

std::string GameSettings::GetLanguageConfigName(std::string_view language) {
  const auto& map = SupportedLanguages::LanguageConfigNameMap();
  auto it = map.find(language);
  return it != map.end() ? it->second : map.at(SupportedLanguages::English);
}

const std::vector<std::string>& GameSettings::GetSupportedLanguageList() {
  return SupportedLanguages::SupportedList();
}

void GameSettings::ResetForTests() {
  s_instance.reset();
  s_currentLanguageCode.clear();
  s_currentLanguageConfigName.clear();
}

}  // namespace ZuFramework
