#include "core/string_builder_extensions.h"

#include <cstddef>

namespace ZuFramework {

namespace {

// Code points of UTF-8 text: every byte that does not continue a sequence.
std::ptrdiff_t CodePoints(std::string_view text) {
  std::ptrdiff_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void Pad(std::string& builder, std::ptrdiff_t& length, int width, std::string_view fill,
         std::ptrdiff_t fillLength) {
  // An empty fill would never raise the length.
  if (fillLength == 0) return;
  while (length < width) {
    builder.append(fill);
    length += fillLength;
  }
}

}  // namespace

std::string& StringBuilderExtensions::AppendFixedWidth(std::string& builder,
                                                       std::optional<std::string_view> text, int width,
                                                       bool padLeft, std::string_view fill) {
  std::string_view value = text.value_or("null");
  std::ptrdiff_t length = CodePoints(value);
  std::ptrdiff_t fillLength = CodePoints(fill);
  if (padLeft) Pad(builder, length, width, fill, fillLength);
  builder.append(value);
  if (!padLeft) Pad(builder, length, width, fill, fillLength);
  return builder;
}

}  // namespace ZuFramework
