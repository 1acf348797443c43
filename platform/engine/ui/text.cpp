#include "engine/ui/text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/ui/canvas.h"

namespace ui {

namespace {

// The code point starting at s[i] (a bad byte counts as one character) and
// the number of bytes it takes.
std::uint32_t NextCodePoint(std::string_view s, std::size_t i, std::size_t* length) {
  auto byte = static_cast<unsigned char>(s[i]);
  std::size_t n = byte < 0x80           ? 1
                  : (byte >> 5) == 0x6  ? 2
                  : (byte >> 4) == 0xE  ? 3
                  : (byte >> 3) == 0x1E ? 4
                                        : 1;
  if (i + n > s.size()) n = 1;
  std::uint32_t cp = n == 1 ? byte : byte & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *length = n;
  return cp;
}

bool IsTagName(std::string_view name) {
  return name == "b" || name == "i" || name == "color" || name == "size" || name == "material";
}

// A rich-text tag at s[i] ("<b>", "</color>", "<size=20>"): its length, and
// the size it opens (0 for none, -1 for a closing size tag).
std::size_t TagAt(std::string_view s, std::size_t i, int* size) {
  std::size_t end = s.find('>', i);
  if (end == std::string_view::npos) return 0;
  std::string_view body = s.substr(i + 1, end - i - 1);
  bool closing = !body.empty() && body.front() == '/';
  if (closing) body.remove_prefix(1);
  std::string_view name = body.substr(0, body.find('='));
  if (!IsTagName(name)) return 0;
  *size = 0;
  if (name == "size") {
    if (closing) {
      *size = -1;
    } else {
      std::string_view digits = body.substr(std::min(name.size() + 1, body.size()));
      if (digits.empty() || digits.size() > 4) return 0;
      int value = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
      }
      if (value == 0) return 0;
      *size = value;
    }
  }
  return end - i + 1;
}

}  // namespace

float TextMetrics::PreferredWidth(std::string_view text, int fontSize, bool richText) {
  std::vector<int> sizes{fontSize};
  float widest = 0, line = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      int size = 0;
      if (std::size_t n = TagAt(text, i, &size)) {
        if (size > 0) sizes.push_back(size);
        if (size < 0 && sizes.size() > 1) sizes.pop_back();
        i += n;
        continue;
      }
    }
    std::size_t n = 1;
    std::uint32_t cp = NextCodePoint(text, i, &n);
    i += n;
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    float advance = cp >= 0x1100 ? 1.0f : 0.5f;
    line += advance * static_cast<float>(sizes.back());
  }
  return std::max(widest, line);
}

float TextMetrics::PreferredHeight(std::string_view text, int fontSize, float lineSpacing) {
  auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
  return lines * static_cast<float>(fontSize) * lineSpacing;
}

float Text::GetPreferredWidth(std::string_view text) const {
  return TextMetrics::PreferredWidth(text, fontSize_, supportRichText_);
}

float Text::preferredHeight() const {
  return TextMetrics::PreferredHeight(text_, fontSize_, lineSpacing_);
}

float Text::pixelsPerUnit() const {
  const Canvas* c = canvas();
  return c != nullptr ? c->scaleFactor() : 1.0f;
}

}  // namespace ui
