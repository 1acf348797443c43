#include "core/supported_languages.h"

#include <algorithm>

namespace ZuFramework {

const std::vector<std::string>& SupportedLanguages::SupportedList() {
  static const std::vector<std::string> list{English, German, Korean};
  return list;
}

const std::vector<std::string>& SupportedLanguages::All() {
  static const std::vector<std::string> all{English};
  return all;
}

const SupportedLanguages::NameMap& SupportedLanguages::LanguageCodeMap() {
  static const NameMap map{
      {English, "en-US"},    {Chinese, "zh-CN"},   {ChineseTraditional, "zh-TW"},
      {Dutch, "nl-NL"},      {German, "de-DE"},    {French, "fr-FR"},
      {Indonesian, "id-ID"}, {Italian, "it-IT"},   {Japanese, "ja-JP"},
      {Korean, "ko-KR"},     {Norwegian, "no-NO"}, {Polish, "pl-PL"},
      {Portuguese, "pt-PT"}, {Russian, "ru-RU"},   {Spanish, "es-ES"},
      {Swedish, "sv-SE"},    {Thai, "th-TH"},      {Turkish, "tr-TR"},
      {Vietnamese, "vi-VN"},
  };
  return map;
}

const SupportedLanguages::NameMap& SupportedLanguages::LanguageConfigNameMap() {
  static const NameMap map{
      {English, "LangEN"}, {Chinese, "LangCN"}, {ChineseTraditional, "LangTW"},
      {German, "LangDE"},  {French, "LangFR"},  {Korean, "LangKR"},
  };
  return map;
}

const std::map<engine::SystemLanguage, std::string>& SupportedLanguages::SystemMap() {
  static const std::map<engine::SystemLanguage, std::string> map{
      {engine::SystemLanguage::English, English},
      {engine::SystemLanguage::German, German},
      {engine::SystemLanguage::Korean, Korean},
  };
  return map;
}

bool SupportedLanguages::IsSupported(std::string_view language) {
  const auto& list = SupportedList();
  return std::find(list.begin(), list.end(), language) != list.end();
}

std::string SupportedLanguages::GetSystemLanguage() {
  const auto& map = SystemMap();
  auto it = map.find(engine::Application::systemLanguage());
  if (it != map.end() && IsSupported(it->second)) return it->second;
  return SupportedList().front();
}

}  // namespace ZuFramework
