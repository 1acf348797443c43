/*
 * Checks how a JSON table of font names and font paths becomes a lookup by name, and how an
 * unreadable table is refused. The tests hand FromJson a JSON text, a table name and FakeFont as
 * the loader of paths, then either query the returned table or examine the exception. FakeFont
 * throws for an unknown path, which lets the tests see how a loader's failure is reported.
 */
#include "ui/localization_fonts.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace ZuFramework {
namespace {

// Fonts by path, as the package would give them; any other path is missing.
std::shared_ptr<ui::Font> FakeFont(const std::string& path) {
  static const std::map<std::string, std::shared_ptr<ui::Font>> fonts = {
      {"Fonts/A.fontsettings", std::make_shared<ui::Font>("A")},
      {"Fonts/B.fontsettings", std::make_shared<ui::Font>("B")},
  };
  auto it = fonts.find(path);
  if (it == fonts.end()) throw std::invalid_argument("no such font");
  return it->second;
}

TEST(LocalizationFonts, GetFontTakesTheFirstEqualNameAndNoneForOthers) {
  auto table = LocalizationFonts::FromJson(
      R"({"format": 1, "fontNames": ["Title", "Body", "Title"],
          "fonts": ["Fonts/A.fontsettings", "Fonts/B.fontsettings", "Fonts/B.fontsettings"]})",
      "t.fonttable", &FakeFont);
  // "Title" stands at positions 0 and 2, paired with A and B, and the lookup takes position 0. The
  // repeated name still counts in fontNames(), hence the 3 below.
  EXPECT_EQ(table->GetFont("Title")->name(), "A");
  EXPECT_EQ(table->GetFont("Body")->name(), "B");
  EXPECT_EQ(table->GetFont("title"), nullptr);  // names compare exactly
  EXPECT_EQ(table->GetFont(""), nullptr);
  EXPECT_EQ(table->fontNames().size(), 3u);
}

TEST(LocalizationFonts, RefusesTablesThatCannotBeReadWithTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"[1]", "not a JSON object"},
      {"{not json", "not a JSON object"},
      {R"({"fontNames": ["A"]})", "\"fonts\" is missing"},
      {R"({"fontNames": "A", "fonts": []})", "\"fontNames\" is not a list"},
      {R"({"fontNames": [1], "fonts": ["Fonts/A.fontsettings"]})", "not a text"},
      {R"({"fontNames": ["A", "B"], "fonts": ["Fonts/A.fontsettings"]})", "2 font names but 1 fonts"},
      {R"({"fontNames": ["A"], "fonts": ["Fonts/Gone.fontsettings"]})",
       "font Fonts/Gone.fontsettings: no such font"},
      {R"({"format": 2, "fontNames": [], "fonts": []})", "\"format\" is not 1"},
      {R"({"fontNames": [], "fonts": [], "extra": 1})", "unknown key \"extra\""},
  };
  for (const auto& c : cases) {
    try {
      LocalizationFonts::FromJson(c.json, "t.fonttable", &FakeFont);
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const std::invalid_argument& e) {
      // The message has to hold both the reason and the table's name. For the missing path it also
      // carries the loader's own text after the path.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("t.fonttable"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ZuFramework
