#include "core/zu_string_utils.h"

#include <gtest/gtest.h>

#include "core/zu_argument_error.h"

namespace ZuFramework {
namespace {

struct TextCase {
  const char* input;
  const char* expected;
};

TEST(ZuStringUtils, CaseConversionTables) {
  for (auto c : {TextCase{"HelloWorld", "Hello_World"}, TextCase{"ABC", "A_B_C"},
                 TextCase{"helloWorld", "hello_World"}, TextCase{"", ""}, TextCase{"a1B", "a1_B"}}) {
    EXPECT_EQ(ZuStringUtils::CamelCaseToUnderscore(c.input), c.expected) << c.input;
  }
  for (auto c :
       {TextCase{"hello", "Hello"}, TextCase{"Hello", "Hello"}, TextCase{"1a", "1a"}, TextCase{"", ""}}) {
    EXPECT_EQ(ZuStringUtils::UpperFirstLetter(c.input), c.expected) << c.input;
  }
  for (auto c : {TextCase{"Hello", "hello"}, TextCase{"hELLO", "hELLO"}, TextCase{"", ""}}) {
    EXPECT_EQ(ZuStringUtils::LowerFirstLetter(c.input), c.expected) << c.input;
  }
  for (auto c : {TextCase{"UIManager", "uiManager"}, TextCase{"XMLParser", "xmlParser"},
                 TextCase{"ABc", "aBc"}, TextCase{"ABC", "abC"}, TextCase{"", ""},
                 TextCase{"Manager", "manager"}, TextCase{"manager", "manager"}}) {
    EXPECT_EQ(ZuStringUtils::LowerCamelCasePrefix(c.input), c.expected) << c.input;
  }
}

TEST(ZuStringUtils, PrefixAndSuffixReplacement) {
  EXPECT_EQ(ZuStringUtils::ReplacePrefix("Assets/Lua/a.lua", "Assets/", "Content/"), "Content/Lua/a.lua");
  EXPECT_EQ(ZuStringUtils::ReplacePrefix("Lua/a.lua", "Assets/", "Content/"), "Lua/a.lua");
  EXPECT_EQ(ZuStringUtils::ReplaceSurffix("a.lua.txt", ".txt", ".bytes"), "a.lua.bytes");
  EXPECT_EQ(ZuStringUtils::ReplaceSurffix("a.lua", ".txt", ".bytes"), "a.lua");
  EXPECT_EQ(ZuStringUtils::ReplaceSurffix("ab", "xab", "y"), "ab") << "a suffix longer than the text";
}

TEST(ZuStringUtils, ByteArraysAsHexLists) {
  const std::vector<std::uint8_t> bytes{0, 10, 255, 16};
  EXPECT_EQ(ZuStringUtils::ByteArrayToHexString(std::span<const std::uint8_t>(bytes).first(3)),
            "[0x0,0xa,0xff]");
  EXPECT_EQ(ZuStringUtils::ByteArrayToHexString(bytes, 2, 2), "[0xff,0x10]");
  EXPECT_EQ(ZuStringUtils::ByteArrayToHexString(bytes, 1, 0), "[]");
  EXPECT_EQ(ZuStringUtils::ByteArrayToHexString(static_cast<const std::vector<std::uint8_t>*>(nullptr), 0, 3),
            "[]");
  EXPECT_THROW(ZuStringUtils::ByteArrayToHexString(static_cast<const std::vector<std::uint8_t>*>(nullptr)),
               ZuArgumentError);
  EXPECT_THROW(ZuStringUtils::ByteArrayToHexString(bytes, 3, 2), std::out_of_range);
}

TEST(ZuStringUtils, WildcardPatterns) {
  EXPECT_EQ(ZuStringUtils::GetWildcardRegexString("*.lua"), ".*\\.lua$");
  EXPECT_EQ(ZuStringUtils::GetWildcardRegexString("a?.txt"), "a.?\\.txt$");
  EXPECT_EQ(ZuStringUtils::GetWildcardRegexString("(a|b)+[c]{2}^\\"), "\\(a\\|b\\)\\+\\[c]\\{2}\\^\\\\$");

  struct Case {
    const char* pattern;
    const char* text;
    bool ignoreCase;
    bool matches;
  };
  const Case cases[] = {
      {"*.lua", "Game/main.lua", false, true},
      {"*.lua", "Game/main.lua.bak", false, false},  // anchored at the end
      {"*.lua", "Game/MAIN.LUA", false, false},
      {"*.lua", "Game/MAIN.LUA", true, true},
      {"a?.txt", "a.txt", false, true},
      {"a?.txt", "ab.txt", false, true},
      {"a?.txt", "xxab.txt", false, true},  // matches wherever it starts
      {"a?.txt", "abc.txt", false, false},
      {"[x].txt", "[x].txt", false, true},
      {"{1}", "{1}", false, true},
  };
  for (const auto& c : cases) {
    std::regex re = ZuStringUtils::GetWildcardRegex(c.pattern, c.ignoreCase);
    EXPECT_EQ(std::regex_search(c.text, re), c.matches) << c.pattern << " " << c.text << " " << c.ignoreCase;
  }
}

}  // namespace
}  // namespace ZuFramework
