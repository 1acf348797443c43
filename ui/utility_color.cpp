/*
 * Turns a colour written as hex digits into four bytes: ParseHex trims the text and reads it as
 * one number, and StringToColor32 cuts that number up.
 */
#include "ui/utility_color.h"

#include <charconv>
#include <cstdint>

namespace ZuFramework {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::uint32_t ParseHex(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return 0;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops at the first foreign character without an error, so "12G4" would read as 0x12
  // but for the end check.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

engine::Color32 UtilityColor::StringToColor32(std::string_view colorText) {
  const std::uint32_t v = ParseHex(colorText);
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

}  // namespace ZuFramework
