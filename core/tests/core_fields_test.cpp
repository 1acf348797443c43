// Field lists read from YAML and written as JSON: maps of text to lists and
// to numbers, 2D vectors and 8-bit colours, with their errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "core/zu_fields.h"

namespace ZuFramework {
namespace {

// The optional members can tell an absent value from an empty one. offset starts at (5, 6), so a
// read that skipped it would show.
struct Presets {
  std::optional<ZuTextListMap> lists;
  std::optional<ZuNumberMap> numbers;
  std::optional<ZuMap<engine::Color32>> colors;
  engine::Vector2 offset{5, 6};

  // This one list serves both reading and writing, and the JSON expected below has its members in
  // this order.
  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("lists", &Presets::lists), ZuFieldOf("numbers", &Presets::numbers),
                           ZuFieldOf("colors", &Presets::colors), ZuFieldOf("offset", &Presets::offset));
  }
};

TEST(ZuFields, MapsOfListsNumbersAndColoursAndVectorsReadInDocumentOrder) {
  Presets p;
  ZuReadYaml(YAML::Load("lists: {Gold: [a, b], Empty: []}\n"
                        "numbers: {z: 0.25, a: -2}\n"
                        "colors: {Red: [255, 0, 0], Half: [0, 0, 0, 128]}\n"
                        "offset: [1.5, -2]\n"),
             p);
  ASSERT_TRUE(p.lists && p.numbers && p.colors);
  EXPECT_EQ(p.lists->at("Gold"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(p.lists->at("Empty").empty());
  EXPECT_EQ(p.numbers->begin()->first, "z");  // the document's order
  EXPECT_FLOAT_EQ(p.numbers->at("a"), -2);
  // A colour of three numbers gets an alpha of 255; the one with four keeps its 128.
  EXPECT_EQ(p.colors->at("Red"), (engine::Color32{255, 0, 0, 255}));
  EXPECT_EQ(p.colors->at("Half"), (engine::Color32{0, 0, 0, 128}));
  EXPECT_EQ(p.offset, (engine::Vector2{1.5f, -2}));
  // Colours are written with all four parts even if read from three, and whole numbers keep a
  // decimal part, as in -2.0. The fractions used are exact in binary, so they print without stray
  // digits.
  EXPECT_EQ(ZuToJson(p).dump(), R"({"lists":{"Gold":["a","b"],"Empty":[]},"numbers":{"z":0.25,"a":-2.0},)"
                                R"("colors":{"Red":[255,0,0,255],"Half":[0,0,0,128]},"offset":[1.5,-2.0]})");

  Presets q;
  // A vector may also be a map of x and y. The tilde is YAML's null and leaves the optional member
  // without a value.
  ZuReadYaml(YAML::Load("offset: {x: 3, y: 4}\nlists: ~"), q);
  EXPECT_EQ(q.offset, (engine::Vector2{3, 4}));
  EXPECT_FALSE(q.lists.has_value());
}

TEST(ZuFields, ValuesThatDoNotFitAreErrorsNamingTheirPlace) {
  // The place is member.key when one entry is bad, and the member alone when its whole value has
  // the wrong shape. 256 is the first number too large for an 8-bit colour part.
  struct Case {
    const char* yaml;
    const char* where;
  } cases[] = {
      {"numbers: {a: big}", "numbers.a"},  {"lists: {a: text}", "lists.a"},
      {"offset: [1]", "offset"},           {"offset: {x: 1}", "offset"},
      {"colors: {a: [1, 2]}", "colors.a"}, {"colors: {a: [0, 0, 256]}", "colors.a"},
      {"numbers: [1, 2]", "numbers"},
  };
  for (const Case& c : cases) {
    Presets p;
    try {
      ZuReadYaml(YAML::Load(c.yaml), p);
      // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << c.yaml;
    } catch (const ZuYamlReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << c.yaml << ": " << e.what();
    }
  }
}

struct WithHidden {
  std::optional<std::string> shown;
  std::optional<Presets> hidden;
  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("shown", &WithHidden::shown),
                           ZuYamlOnlyFieldOf("hidden", &WithHidden::hidden));
  }
};

TEST(ZuFields, YamlOnlyMemberIsReadButLeftOutOfTheJson) {
  WithHidden w;
  ZuReadYaml(YAML::Load("shown: a\nhidden: {offset: [1, 2]}"), w);
  ASSERT_TRUE(w.hidden);
  // The nested struct is read through its own field list, so its offset must hold the document's 2
  // and not the default 6.
  EXPECT_EQ(w.hidden->offset.y, 2);
  EXPECT_EQ(ZuToJson(w).dump(), R"({"shown":"a"})");
}

}  // namespace
}  // namespace ZuFramework
