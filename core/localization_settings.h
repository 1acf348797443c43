// The current UI language: worked out on the first read (legacy preference,
// stored choice, device language, first offered language) and kept for the
// process; a write stores the choice in the engine's preferences.
//
//   std::string lang = LocalizationSettings::CurrentLanguage();   // "English"
//   LocalizationSettings::SetCurrentLanguage("Korean");           // stored under
//   "Localization.CurrentLanguage" LocalizationSettings::SetCurrentLanguage("");                 // back to
//   the device language
//
// Reads and writes the engine's preferences store directly (no explicit
// save). Main thread only; the cache is not locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/zu_logger.h"

namespace ZuFramework {

class LocalizationSettings {
 public:
  static constexpr const char* s_currentLanguageKey = "Localization.CurrentLanguage";
  // Read before the other key, never written here.
  static constexpr const char* s_legacyLanguageKey = "CurLanguage";

  static std::string CurrentLanguage();
  // Empty: forget the stored choice and follow the device language. A name
  // that is not offered is refused with the warning "Unsupported language: "
  // and the name; nothing changes then.
  static void SetCurrentLanguage(std::string_view language);

  // Forgets the cached language; for tests.
  static void ResetForTests();

  // The class logger: tag "LocalizationSettings", framework prefix tag.
  static IZuLogger& s_logger();

 private:
  static inline std::optional<std::string> s_currentLanguage;
};

}  // namespace ZuFramework
