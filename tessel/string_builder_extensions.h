// Fixed-width text for the kit's text builders: a message padded with a fill
// up to at least a width, on the left or the right.
//
//   std::string line;
//   StringBuilderExtensions::AppendFixedWidth(line, "42", 5, true, " ");        // "   42"
//   StringBuilderExtensions::AppendFixedWidth(line, std::nullopt, 6, true, "."); // "..null"
//
// Widths count characters (UTF-8 sequences). The fill is repeated while the
// count is below the width, so a longer fill may pass the width by less than
// one fill; an empty fill adds nothing. An absent message is written "null".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

class StringBuilderExtensions {
 public:
  static std::string& AppendFixedWidth(std::string& sb, std::optional<std::string_view> msg, int fixedWidth,
                                       bool isLeftPendding, std::string_view fill);
  static ZuStringBuilder& AppendFixedWidth(ZuStringBuilder& sb, std::optional<std::string_view> msg,
                                           int fixedWidth, bool isLeftPendding, std::string_view fill) {
    AppendFixedWidth(sb.text, msg, fixedWidth, isLeftPendding, fill);
    return sb;
  }
};

}  // namespace Zuvanti::Tessel::Core
