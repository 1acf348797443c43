#include "core/zu_string_utils.h"

#include <stdexcept>

#include "core/zu_argument_error.h"

namespace ZuFramework {
namespace {

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
char ToLower(char c) {
  return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
char ToUpper(char c) {
  return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string ZuStringUtils::CamelCaseToUnderscore(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && IsUpper(text[i])) out.push_back('_');
    out.push_back(text[i]);
  }
  return out;
}

std::string ZuStringUtils::UpperFirstLetter(std::string_view text) {
  std::string out(text);
  if (!out.empty()) out[0] = ToUpper(out[0]);
  return out;
}

std::string ZuStringUtils::LowerFirstLetter(std::string_view text) {
  std::string out(text);
  if (!out.empty()) out[0] = ToLower(out[0]);
  return out;
}

std::string ZuStringUtils::LowerCamelCasePrefix(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && !IsLower(text[p])) ++p;
  if (p < 3) return LowerFirstLetter(text);
  std::string out(text);
  for (size_t i = 0; i + 1 < p; ++i) out[i] = ToLower(out[i]);
  return out;
}

std::string ZuStringUtils::ReplacePrefix(std::string_view text, std::string_view prefix,
                                         std::string_view replacement) {
  if (!text.starts_with(prefix)) return std::string(text);
  std::string out(replacement);
  out.append(text.substr(prefix.size()));
  return out;
}

std::string ZuStringUtils::ReplaceSurffix(std::string_view text, std::string_view suffix,
                                          std::string_view replacement) {
  if (!text.ends_with(suffix)) return std::string(text);
  std::string out(text.substr(0, text.size() - suffix.size()));
  out.append(replacement);
  return out;
}

std::string ZuStringUtils::ByteArrayToHexString(std::span<const std::uint8_t> bytes, int startIndex,
                                                int count) {
  if (count <= 0) return "[]";
  if (startIndex < 0 || static_cast<size_t>(startIndex) + static_cast<size_t>(count) > bytes.size()) {
    throw std::out_of_range("ByteArrayToHexString: bytes " + std::to_string(startIndex) + ".." +
                            std::to_string(static_cast<long long>(startIndex) + count) +
                            " outside an array of " + std::to_string(bytes.size()));
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.push_back(',');
    const std::uint8_t b = bytes[static_cast<size_t>(startIndex + i)];
    out += "0x";
    if (b >= 16) out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xf]);
  }
  out.push_back(']');
  return out;
}

std::string ZuStringUtils::ByteArrayToHexString(std::span<const std::uint8_t> bytes) {
  return ByteArrayToHexString(bytes, 0, static_cast<int>(bytes.size()));
}

std::string ZuStringUtils::ByteArrayToHexString(const std::vector<std::uint8_t>* bytes, int startIndex,
                                                int count) {
  if (bytes == nullptr) return "[]";
  return ByteArrayToHexString(std::span<const std::uint8_t>(*bytes), startIndex, count);
}

std::string ZuStringUtils::ByteArrayToHexString(const std::vector<std::uint8_t>* bytes) {
  if (bytes == nullptr) throw ZuArgumentError("ByteArrayToHexString: no byte array", "bytes");
  return ByteArrayToHexString(std::span<const std::uint8_t>(*bytes));
}

std::string ZuStringUtils::GetWildcardRegexString(std::string_view wildcardPattern) {
  std::string out;
  out.reserve(wildcardPattern.size() * 2 + 1);
  for (char c : wildcardPattern) {
    switch (c) {
      case '?':
        out += ".?";
        break;
      case '*':
        out += ".*";
        break;
      case '.':
      case '$':
      case '^':
      case '{':
      case '[':
      case '(':
      case '|':
      case ')':
      case '+':
      case '\\':
        out.push_back('\\');
        out.push_back(c);
        break;
      default:
        out.push_back(c);
    }
  }
  out.push_back('$');
  return out;
}

std::regex ZuStringUtils::GetWildcardRegex(std::string_view wildcardPattern, bool ignoreCase) {
  // ECMAScript refuses a lone "]" or "}" that the text form leaves bare, so
  // they are escaped here as well; what the expression matches is the same.
  std::string expression;
  for (char c : GetWildcardRegexString(wildcardPattern)) {
    if (c == ']' || c == '}') expression.push_back('\\');
    expression.push_back(c);
  }
  auto flags = std::regex::ECMAScript;
  if (ignoreCase) flags |= std::regex::icase;
  return std::regex(expression, flags);
}

}  // namespace ZuFramework
