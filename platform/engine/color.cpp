#include "engine/color.h"

#include <cmath>

namespace engine {

std::uint8_t ColorChannelToByte(float channel) {
  if (!(channel > 0)) return 0;  // NaN too
  // nearbyint in the default rounding mode rounds halves to even.
  double scaled = std::nearbyint(static_cast<double>(Mathf::Clamp01(channel)) * 255.0);
  return static_cast<std::uint8_t>(scaled);
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TryParseHtmlColor(std::string_view text, Color* color) {
  if (text.empty() || text.front() != '#') return false;
  std::string_view digits = text.substr(1);
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  const bool shortForm = n <= 4;
  const std::size_t width = shortForm ? 1 : 2;
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i * width < n; ++i) {
    int value = 0;
    for (std::size_t k = 0; k < width; ++k) {
      const int digit = HexDigit(digits[i * width + k]);
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    bytes[i] = static_cast<std::uint8_t>(shortForm ? value * 17 : value);
  }
  *color = Color32{bytes[0], bytes[1], bytes[2], bytes[3]}.ToColor();
  return true;
}

}  // namespace engine
