// Host-code text helpers on a string being built.
//
//   std::string line;
//   StringBuilderExtensions::AppendFixedWidth(line, "ab", 5, true, ".");   // "...ab"
//   StringBuilderExtensions::AppendFixedWidth(line, std::nullopt, 2, false, " ");  // "null"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ZuFramework {

class StringBuilderExtensions {
 public:
  // Appends the text (a missing one is "null") padded with repeats of the
  // fill, before it (padLeft) or after it, while the running length is below
  // the width; a fill longer than one character may pass the width by less
  // than one fill. Lengths count code points. An empty fill pads nothing.
  static std::string& AppendFixedWidth(std::string& builder, std::optional<std::string_view> text, int width,
                                       bool padLeft, std::string_view fill);
};

}  // namespace ZuFramework
