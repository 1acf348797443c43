// How ZuAdjust reads the scripts' parameter tables: the text form of a Lua
// value, and numbers read and written the same way in every locale ("1.99" is
// 1.99 whatever the process's number format).
//
//   std::string text = ZuAdjustParams::TextAt(L, valueIndex);    // tostring's text
//   std::optional<double> amount = ZuAdjustParams::ParseDecimal("1.99");
//   std::string shown = ZuAdjustParams::DecimalText(0.5);        // "0.5"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lua/lua.h"

namespace ZuFramework {

struct ZuAdjustParams {
  // The value's text as Lua's tostring gives it (idx absolute).
  static std::string TextAt(lua_State* L, int idx);
  // A whole text in plain decimal notation ("1.99", "-3", "2e3"); none for
  // anything else, infinities and NaN included.
  static std::optional<double> ParseDecimal(std::string_view text);
  // A whole text that is a 32-bit integer; none otherwise.
  static std::optional<std::int32_t> ParseInt32(std::string_view text);
  // The shortest text that reads back as the same number ("0.5", "3").
  static std::string DecimalText(double value);
};

}  // namespace ZuFramework
