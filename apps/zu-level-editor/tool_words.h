// The words of zu-level-editor's command lines: splitting, trimming and
// reading arguments, each failure a ToolError that says what was expected.
//
//   const std::vector<std::string> words = SplitWords("select 2 3");
//   RequireCount(words, 2, "select ROW COL");
//   int row = ParseInt(words[1], "ROW", 1, 13);
#pragma once

#include <cctype>
#include <charconv>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/item_data.h"
#include "level_editor_tool.h"

namespace zuleveleditor {

inline constexpr std::pair<int, int> kAnyInt{std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max()};

inline std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

inline std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

inline std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

inline void RequireCount(const std::vector<std::string>& words, std::size_t count, const char* usage) {
  if (words.size() != count + 1) throw ToolError(std::string("usage: ") + usage);
}

inline int ParseInt(const std::string& text, const char* what, int lowest, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) {
    throw ToolError(std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
                    std::to_string(highest) + ", not \"" + text + "\"");
  }
  return value;
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

inline std::string IdLevel(const ZuFramework::Editor::ItemData& item) {
  return std::to_string(item.itemID) + ":" + std::to_string(item.level);
}

}  // namespace zuleveleditor
