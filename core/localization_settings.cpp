#include "core/localization_settings.h"

#include "core/supported_languages.h"
#include "core/zu_logger.h"
#include "engine/preferences.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

IZuLogger& LocalizationSettings::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("LocalizationSettings");
  return *logger;
}

std::string LocalizationSettings::CurrentLanguage() {
  ZU_DCHECK_MAIN_THREAD();
  if (s_currentLanguage && !s_currentLanguage->empty()) return *s_currentLanguage;
  std::string legacy = engine::Preferences::GetString(s_legacyLanguageKey, "");
  if (!legacy.empty()) {
    // Taken as it stands, offered or not.
    s_currentLanguage = legacy;
    return legacy;
  }
  std::string stored = engine::Preferences::GetString(s_currentLanguageKey, "");
  if (stored.empty() || !SupportedLanguages::IsSupported(stored))
    stored = SupportedLanguages::GetSystemLanguage();
  s_currentLanguage = stored;
  return stored;
}

void LocalizationSettings::SetCurrentLanguage(std::string_view language) {
  ZU_DCHECK_MAIN_THREAD();
  if (language.empty()) {
    engine::Preferences::DeleteKey(s_currentLanguageKey);
    s_currentLanguage = SupportedLanguages::GetSystemLanguage();
    return;
  }
  if (!SupportedLanguages::IsSupported(language)) {
    s_logger().Warn("Unsupported language: " + std::string(language));
    return;
  }
  engine::Preferences::SetString(s_currentLanguageKey, language);
  s_currentLanguage = std::string(language);
}

void LocalizationSettings::ResetForTests() {
  s_currentLanguage.reset();
}

}  // namespace ZuFramework
