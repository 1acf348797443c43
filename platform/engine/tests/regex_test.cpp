// Regular expressions: code-point positions over UTF-8, the single-line
// option, groups, non-overlapping matches, empty matches and bad patterns.
#include "engine/regex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(Regex, MatchesCountCodePointsAndHonourTheSingleLineOption) {
  struct Case {
    const char* pattern;
    unsigned options;
    const char* input;
    std::vector<std::pair<int, int>> found;  // index, length in code points
  } cases[] = {
      {"<b>", 0, "ab<b>", {{2, 3}}},
      {"<b>", 0, "\xEA\xB0\x80\xEB\x82\x98<b>", {{2, 3}}},  // two Hangul syllables before the tag
      {"<t>(.*?)</t>", 0, "<t>a\nb</t>", {}},               // the dot stops at a line break
      {"<t>(.*?)</t>", engine::Regex::kSingleline, "<t>a\nb</t>", {{0, 10}}},
      {"a+", 0, "aa-a-aaa", {{0, 2}, {3, 1}, {5, 3}}},
      {"x*", 0, "\xEA\xB0\x80x", {{0, 0}, {1, 1}, {2, 0}}},  // empty matches step one code point
      {"id=.*?\\s", 0, "<image id=coin/>", {}},
  };
  for (const Case& c : cases) {
    engine::Regex re(c.pattern, c.options);
    std::vector<std::pair<int, int>> got;
    for (const auto& m : re.Matches(c.input)) got.emplace_back(m.index, m.length);
    EXPECT_EQ(got, c.found) << c.pattern << " in " << c.input;
  }
}

TEST(Regex, GroupsCarryTheirValuesAndPositions) {
  engine::Regex re("<text[^>]+>(.*?)(</text>)(x)?", engine::Regex::kSingleline);
  engine::RegexMatch m;
  ASSERT_TRUE(re.Match("\xED\x95\x9C<text size=24 >\xEA\xB8\x80</text>", &m));
  EXPECT_EQ(m.index, 1);
  EXPECT_EQ(m.length, 23);
  EXPECT_EQ(m.Group(1).value, "\xEA\xB8\x80");
  EXPECT_EQ(m.Group(1).index, 16);
  EXPECT_EQ(m.Group(1).length, 1);
  EXPECT_EQ(m.Group(2).value, "</text>");
  EXPECT_FALSE(m.Group(3).success);
  EXPECT_FALSE(m.Group(9).success);
  EXPECT_FALSE(re.Match("no tags", &m));
}

TEST(Regex, BadPatternsAreRefusedAndBadInputIsNoError) {
  EXPECT_THROW(engine::Regex("(unclosed"), std::invalid_argument);
  engine::Regex re("b");
  EXPECT_EQ(re.Matches(std::string("a\xFF"
                                   "b",
                                   3))
                .size(),
            1u);
}

}  // namespace
