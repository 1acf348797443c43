/*
 * Turns Lua values into text, and text into numbers, for the tracking calls; from_chars and
 * to_chars keep the process locale out of both directions. TextAt gives the text that ParseDecimal
 * and ParseInt32 accept whole or answer with none, leaving it to the caller to raise an error. A
 * failing tostring throws only after its message is popped.
 */
#include "services/wox/zu_adjust_params.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace ZuFramework {

std::string ZuAdjustParams::TextAt(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
      return "nil";
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return std::string(s, n);
    }
    default: {
      // tostring on a copy: numbers, tables with __tostring, userdata.
      lua_getglobal(L, "tostring");
      // lua_tolstring rewrites a number's own stack slot as a string, so the copy keeps the
      // caller's value a number.
      lua_pushvalue(L, idx);
      if (lua_pcall(L, 1, 1, 0) != 0) {
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "tostring failed";
        lua_pop(L, 1);
        throw std::runtime_error(message);
      }
      std::size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      std::string text = s ? std::string(s, n) : std::string();
      lua_pop(L, 1);
      return text;
    }
  }
}

std::optional<double> ZuAdjustParams::ParseDecimal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // "1.99 USD" stops at the space and fails stop != end; from_chars accepts "inf" and "nan", hence
  // the isfinite test.
  if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ZuAdjustParams::ParseInt32(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  // "3.0" stops at the dot, and 2147483648 sets ec as out of range.
  if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string ZuAdjustParams::DecimalText(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace ZuFramework
