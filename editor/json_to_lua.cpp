/*
 * Parses JSON text into a value tree and walks that tree to write the same data as Lua table
 * source. The public conversions all end in ToLuaTable, which parses first and then lets
 * AppendValue recurse; they differ in what they log and in whether the header and tail are put
 * around the table. Nothing is kept between calls. The helpers append to one string handed down
 * the recursion, and a refused text leaves by exception, so no partial table is returned.
 */
#include "editor/json_to_lua.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "editor/editor_json.h"
#include "engine/console.h"

namespace ZuFramework::Editor {

namespace {

constexpr std::array<std::string_view, 22> kLuaKeywords = {
    "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
    "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};

// Decides whether a key may stand bare before " = ". The tests are plain ASCII ranges, so the
// locale has no say and a key with a UTF-8 letter goes into brackets. A reserved word must too:
// end = 1 is a syntax error in Lua, while ["end"] = 1 is not.
bool IsLuaName(std::string_view key) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (key.empty() || !letter(key.front())) return false;
  if (!std::all_of(key.begin(), key.end(), [&](char c) { return letter(c) || digit(c); })) return false;
  return std::find(kLuaKeywords.begin(), kLuaKeywords.end(), key) == kLuaKeywords.end();
}

// A Lua string literal that reads back as exactly these bytes.
void AppendLuaString(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xE9 would be negative, pass
        // as below 0x20 and be escaped. Byte 27 gives digits 0, 2, 7, so \027; a following "5"
        // then stays a character of its own.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Three digits always, so a digit that follows is not taken in.
          const auto n = static_cast<unsigned char>(c);
          out += '\\';
          out += static_cast<char>('0' + n / 100);
          out += static_cast<char>('0' + n / 10 % 10);
          out += static_cast<char>('0' + n % 10);
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendIndent(int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 4, ' ');
}

// The layout of a JSON text dumped with 4-blank indentation, in Lua terms.
void AppendValue(const Json& value, int depth, std::string& out) {
  // The outermost value has depth 0, so depths 0 to 99 are written. Scalars count as well: a
  // number inside 100 nested arrays is at depth 100 and is refused.
  if (depth >= JsonToLua::kMaxDepth) {
    throw std::invalid_argument("the JSON text nests deeper than " + std::to_string(JsonToLua::kMaxDepth) +
                                " levels, more than a Lua table source can hold");
  }
  if (value.is_object() || value.is_array()) {
    // Handled first, since the general path would put a line break and indentation between the
    // braces. An empty array and an empty object look the same in Lua.
    if (value.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      AppendIndent(depth + 1, out);
      if (value.is_object()) {
        if (IsLuaName(it.key())) {
          out += it.key();
        } else {
          out += '[';
          AppendLuaString(it.key(), out);
          out += ']';
        }
        out += " = ";
      }
      AppendValue(*it, depth + 1, out);
    }
    out += '\n';
    AppendIndent(depth, out);
    out += '}';
  } else if (value.is_string()) {
    AppendLuaString(value.get_ref<const std::string&>(), out);
  } else if (value.is_null()) {
    // In an array the nil still takes up its position, so later elements keep index k + 1; as a
    // named field it leaves the field absent.
    out += "nil";
  } else if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    // A JSON number too large for a double; Lua reads 1e999 as the same infinity.
    out += value.get<double>() > 0 ? "1e999" : "-1e999";
  } else {
    out += value.dump();  // numbers and booleans: JSON's forms are Lua's too
  }
}

std::string ToLuaTable(const std::string& jsonStr) {
  Json parsed;
  try {
    parsed = Json::parse(jsonStr);
  } catch (const Json::parse_error& e) {
    // Gives callers one exception type for both kinds of refusal, as the depth check in
    // AppendValue throws it too.
    throw std::invalid_argument(std::string("the text is not JSON: ") + e.what());
  }
  std::string out;
  out.reserve(jsonStr.size());
  AppendValue(parsed, 0, out);
  return out;
}

}  // namespace

std::string JsonToLua::BCConvertToLua(const std::string& jsonStr) {
  // Logged before parsing, so a text that is then refused can still be found in the log.
  engine::Console::Log("json " + jsonStr);
  return BCConvertJsonArray(jsonStr);
}

std::string JsonToLua::BCConvertJsonArray(const std::string& jsonStr) {
  const std::string table = ToLuaTable(jsonStr);
  engine::Console::Log(table);
  std::string lua;
  lua.reserve(kHeader.size() + table.size() + kTail.size());
  // The header ends in "local tab = " and the tail starts with a line break, so "[]" ends up as
  // "local tab = {}", then "return tab" on its own line.
  lua.append(kHeader).append(table).append(kTail);
  return lua;
}

std::string JsonToLua::ConvertToLua(const std::string& jsonStr) {
  engine::Console::Log("json " + jsonStr);
  return ConvertJsonType(jsonStr);
}

std::string JsonToLua::ConvertJsonType(const std::string& jsonStr) {
  // The copy without line breaks serves only to choose the branch; the untouched text is what gets
  // converted. Blanks stay in, so "[", line break, "{" counts as "[{", but "[ {" does not. Both
  // branches produce the same table and differ only in the index line logged.
  std::string flat = jsonStr;
  std::erase(flat, '\n');
  std::erase(flat, '\r');
  std::string pair;
  // A one-character text such as "5" is valid JSON: it is logged, leaves pair empty and is still
  // converted by the last line.
  if (flat.size() < 2) {
    engine::Console::Log("ConvertJsonType: the text is shorter than two characters: " + jsonStr);
  } else {
    pair = flat.substr(0, 2);
  }
  if (pair == "[{" || (!pair.empty() && pair.front() == '{')) return ConvertJsonArray(jsonStr);
  return ConvertJsonArrayNoKey(jsonStr);
}

std::string JsonToLua::ConvertJsonArray(const std::string& jsonStr) {
  // Searches the raw text, so a colon inside a string counts too. {"a":1} logs index 4.
  const auto colon = jsonStr.find(':');
  engine::Console::Log("index " + std::to_string(colon == std::string::npos ? -1 : static_cast<long>(colon)));
  return ToLuaTable(jsonStr);
}

std::string JsonToLua::ConvertJsonArrayNoKey(const std::string& jsonStr) {
  return ToLuaTable(jsonStr);
}

}  // namespace ZuFramework::Editor
