// Turns the JSON text of an editor record into a Lua source that builds the
// same table, for the game's scripts: arrays become sequences (element k at
// index k + 1), records tables with named fields.
//
//   std::string lua = JsonToLua::BCConvertToLua(ToJsonText(levelList));
//   // "--<notice>\nlocal tab = {\n    fileName = \"LevelList.json\",\n ...}\nreturn tab"
//
// The text is parsed and the table written by a serializer in the layout the
// editor's JSON files have (4-blank indentation, one member a line): keys
// bare when they are Lua names, else ["key"]; " = " after a key; strings as
// Lua literals with backslash, double quote, line breaks and other control
// bytes escaped and every other byte kept; numbers as JSON writes them;
// true, false; null as nil. No string can end its literal or become code.
// Text that is not JSON, or nests deeper than kMaxDepth, is
// std::invalid_argument. Static and stateless; logs to the engine console.
#pragma once

#include <string>
#include <string_view>

namespace ZuFramework::Editor {

class JsonToLua {
 public:
  // The first line of every exported file, and what joins the table to it.
  static constexpr std::string_view kHeader =
      "--配置表由关卡配置器生成，直接修改可能会丢失！！\nlocal tab = ";
  static constexpr std::string_view kTail = "\nreturn tab";
  // Deeper nesting than this is refused (Lua's parser stops a little below 200).
  static constexpr int kMaxDepth = 100;

  JsonToLua() = default;

  // Logs "json <text>", then BCConvertJsonArray.
  static std::string BCConvertToLua(const std::string& jsonStr);
  // Header, the table's source (also logged), tail.
  static std::string BCConvertJsonArray(const std::string& jsonStr);

  // The table's source alone. Logs "json <text>", then ConvertJsonType.
  static std::string ConvertToLua(const std::string& jsonStr);
  // Sends a text that starts a record (or an array of records) to
  // ConvertJsonArray, anything else to ConvertJsonArrayNoKey.
  static std::string ConvertJsonType(const std::string& jsonStr);
  // Logs "index <position of the first colon>" (-1 when none), then converts.
  static std::string ConvertJsonArray(const std::string& jsonStr);
  static std::string ConvertJsonArrayNoKey(const std::string& jsonStr);
};

}  // namespace ZuFramework::Editor
