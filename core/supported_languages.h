// The languages the client knows: their names, codes and configuration
// names, the ones the UI offers, and how a device language maps onto them.
//
//   const auto& offered = SupportedLanguages::SupportedList();           // English, German, Korean
//   SupportedLanguages::LanguageCodeMap().at(SupportedLanguages::German);  // "de-DE"
//   std::string fallback = SupportedLanguages::GetSystemLanguage();      // from the device, else "English"
//
// Names compare exactly (case-sensitive). The tables are built once; the
// accessors return the same objects every call. Main thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/application.h"

namespace ZuFramework {

class SupportedLanguages {
 public:
  static constexpr const char* English = "English";
  static constexpr const char* Chinese = "Chinese";
  static constexpr const char* ChineseTraditional = "ChineseTraditional";
  static constexpr const char* Dutch = "Dutch";
  static constexpr const char* German = "German";
  static constexpr const char* French = "French";
  static constexpr const char* Indonesian = "Indonesian";
  static constexpr const char* Italian = "Italian";
  static constexpr const char* Japanese = "Japanese";
  static constexpr const char* Korean = "Korean";
  static constexpr const char* Norwegian = "Norwegian";
  static constexpr const char* Polish = "Polish";
  static constexpr const char* Portuguese = "Portuguese";
  static constexpr const char* Russian = "Russian";
  static constexpr const char* Spanish = "Spanish";
  static constexpr const char* Swedish = "Swedish";
  static constexpr const char* Thai = "Thai";
  static constexpr const char* Turkish = "Turkish";
  static constexpr const char* Vietnamese = "Vietnamese";

  using NameMap = std::map<std::string, std::string, std::less<>>;

  // The languages the UI offers, in order; the first is the fallback.
  static const std::vector<std::string>& SupportedList();
  // Every known language.
  static const std::vector<std::string>& All();
  // Language name -> code ("en-US"); 19 entries.
  static const NameMap& LanguageCodeMap();
  // Language name -> configuration name ("LangEN"); 6 entries.
  static const NameMap& LanguageConfigNameMap();
  // Device language -> language name, for the offered languages only.
  static const std::map<engine::SystemLanguage, std::string>& SystemMap();

  static bool IsSupported(std::string_view language);
  // The device language's name when it is mapped and offered, else the
  // first offered language.
  static std::string GetSystemLanguage();
};

}  // namespace ZuFramework
