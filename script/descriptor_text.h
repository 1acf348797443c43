// Text helpers shared by the behaviour descriptors' readers: names and flags
// written by hand in the authoring tool carry stray blanks.
//
//   std::string name = descriptor_text::Trim(desc.ExportName);
#pragma once

#include <string>

namespace ZuFramework::descriptor_text {

// The text without leading and trailing blanks (space, tab, line breaks, form feed, vertical tab).
inline std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace ZuFramework::descriptor_text
