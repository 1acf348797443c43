// Text helpers: identifier case conversions, prefix and suffix replacement,
// byte arrays as hex lists, and wildcard patterns as regular expressions.
//
//   ZuStringUtils::CamelCaseToUnderscore("HelloWorld");   // "Hello_World"
//   ZuStringUtils::LowerCamelCasePrefix("UIManager");     // "uiManager"
//   ZuStringUtils::ByteArrayToHexString(bytes);           // "[0x0,0xa,0xff]"
//   std::regex re = ZuStringUtils::GetWildcardRegex("*.lua", true);   // matches "a/B.LUA"
//
// Case rules concern ASCII letters; other characters pass through unchanged.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZuFramework {

class ZuStringUtils {
 public:
  // "_" before every upper-case letter but one at position 0; case is kept.
  static std::string CamelCaseToUnderscore(std::string_view text);
  static std::string UpperFirstLetter(std::string_view text);
  static std::string LowerFirstLetter(std::string_view text);
  // Lower-cases a leading run of capitals but its last letter, which starts
  // the next word: "XMLParser" -> "xmlParser"; fewer than three: LowerFirstLetter.
  static std::string LowerCamelCasePrefix(std::string_view text);

  static std::string ReplacePrefix(std::string_view text, std::string_view prefix,
                                   std::string_view replacement);
  static std::string ReplaceSurffix(std::string_view text, std::string_view suffix,
                                    std::string_view replacement);

  // "[0x0,0xa,0xff]". A range reaching past the array is std::out_of_range;
  // a count of 0 or less gives "[]".
  static std::string ByteArrayToHexString(std::span<const std::uint8_t> bytes, int startIndex, int count);
  static std::string ByteArrayToHexString(std::span<const std::uint8_t> bytes);
  // A missing array: "[]" with a range, a ZuArgumentError ("bytes") without.
  static std::string ByteArrayToHexString(const std::vector<std::uint8_t>* bytes, int startIndex, int count);
  static std::string ByteArrayToHexString(const std::vector<std::uint8_t>* bytes);

  // "?" matches zero or one character, "*" any run; the result is anchored at
  // the end only ("*.lua" -> ".*\.lua$").
  static std::string GetWildcardRegexString(std::string_view wildcardPattern);
  // Use with std::regex_search, which finds the match wherever it starts.
  static std::regex GetWildcardRegex(std::string_view wildcardPattern, bool ignoreCase);
};

}  // namespace ZuFramework
