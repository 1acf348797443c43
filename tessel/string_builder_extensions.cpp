/*
 * Pads a text to a minimum number of characters by repeating a fill before or after it.
 */
#include "tessel/string_builder_extensions.h"

#include <algorithm>
#include <cstdint>

namespace Zuvanti::Tessel::Core {

namespace {

// A byte that does not continue a UTF-8 sequence starts a character.
std::int64_t CharacterCount(std::string_view s) {
  // For "é", bytes C3 A9, the mask gives C0 and 80: only the first byte counts, so the result is
  // 1.
  return std::count_if(s.begin(), s.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

void AppendFill(std::string& sb, std::int64_t count, int fixedWidth, std::string_view fill) {
  const std::int64_t step = CharacterCount(fill);
  // A fill without characters would never raise the count, and the loop below would not end.
  if (step == 0) return;
  // With count 2, width 7 and a two-character fill, three fills are added and the count ends at 8.
  for (; count < fixedWidth; count += step) sb += fill;
}

}  // namespace

std::string& StringBuilderExtensions::AppendFixedWidth(std::string& sb, std::optional<std::string_view> msg,
                                                       int fixedWidth, bool isLeftPendding,
                                                       std::string_view fill) {
  const std::string_view text = msg ? *msg : std::string_view("null");
  const std::int64_t count = CharacterCount(text);
  if (isLeftPendding) AppendFill(sb, count, fixedWidth, fill);
  sb += text;
  if (!isLeftPendding) AppendFill(sb, count, fixedWidth, fill);
  return sb;
}

}  // namespace Zuvanti::Tessel::Core
