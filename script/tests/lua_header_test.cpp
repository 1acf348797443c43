// The typed-argument header of a Lua file: the description line, each type
// with and without a value, an unknown type, an enum without options, a short
// line ending the parse, the two end markers, and the merge into a list that
// already holds values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "fixtures/temp_folder.h"
#include "script/l_behaviour_s.h"

namespace ZuFramework {
namespace {

const char* kCrLf = "\r\n";

// Builds the text of a whole Lua file: each line ends in "\r\n", then come the end marker and a
// small body. As the last argument line is terminated too, only an empty line stands in front of
// the marker, and that is the one the parser passes over. {"--[[ Shop", "A a int"} becomes "--[[
// Shop\r\nA a int\r\n]]--" plus the body, and argument a is kept.
std::string Header(const std::vector<std::string>& lines, const char* end = "]]--") {
  std::string out;
  for (const auto& l : lines) out += l + kCrLf;
  return out + end + "\r\nreturn {}\r\n";
}

TEST(LuaHeader, EachTypeWithAndWithoutAValue) {
  // One argument line and the fields expected from it. The loop compares all value fields for each
  // line, so a value that lands in the wrong field fails the case too.
  struct Case {
    // Description, name, type and optional values, separated by blanks: "Speed speed float 2.5"
    // has the description Speed, the name speed and the value 2.5.
    std::string line;
    ArgTypeDef type;
    bool flag;
    float number;
    std::optional<std::string> text;
    std::vector<std::string> options;
  };
  // The type word is matched in any letter case, as BOOL and gameobjectlist show. Without a value
  // a bool is true and a string is empty but present, while a float stays 0. For an enum, the
  // words after the type are its options.
  const std::vector<Case> cases = {
      {"Show flag bool", ArgTypeDef::Boolean, true, 0, std::nullopt, {}},
      {"Show flag bool false", ArgTypeDef::Boolean, false, 0, std::nullopt, {}},
      {"Show flag BOOL True", ArgTypeDef::Boolean, true, 0, std::nullopt, {}},
      {"Speed speed float", ArgTypeDef::Float, false, 0, std::nullopt, {}},
      {"Speed speed float 2.5", ArgTypeDef::Float, false, 2.5f, std::nullopt, {}},
      {"Title title string", ArgTypeDef::String, false, 0, std::string(), {}},
      {"Title title string Shop", ArgTypeDef::String, false, 0, std::string("Shop"), {}},
      {"Count count int 9", ArgTypeDef::Int, false, 0, std::nullopt, {}},  // an int's value is not read
      {"Target target GameObject", ArgTypeDef::GameObject, false, 0, std::nullopt, {}},
      {"Asset asset object", ArgTypeDef::Object, false, 0, std::nullopt, {}},
      {"Targets targets gameobjectlist", ArgTypeDef::GameObjectList, false, 0, std::nullopt, {}},
      {"Command command SceneCommand", ArgTypeDef::SceneCommand, false, 0, std::nullopt, {}},
      {"Mode mode enum grid list", ArgTypeDef::Enum, false, 0, std::nullopt, {"grid", "list"}},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so an error counted below belongs to this line alone.
    engine::ConsoleCapture console(false);
    LuaFileHeader h = ParseLuaHeader(Header({"--[[ Shop panel", c.line}), "x");
    ASSERT_TRUE(h.found) << c.line;
    // Leaves the test before h.args[0] could read from an empty list.
    ASSERT_EQ(h.args.size(), 1u) << c.line;
    const ActionArg& a = h.args[0];
    EXPECT_EQ(a.argType, c.type) << c.line;
    EXPECT_EQ(a.argValueBool, c.flag) << c.line;
    EXPECT_FLOAT_EQ(a.argValueFloat, c.number) << c.line;
    EXPECT_EQ(a.argValueString, c.text) << c.line;
    EXPECT_EQ(a.argValueInt, 0) << c.line;
    EXPECT_EQ(a.paramList, c.options) << c.line;
    EXPECT_EQ(console.Count(engine::LogType::Error), 0u) << c.line;
  }
}

TEST(LuaHeader, DescriptionUnknownTypesShortLinesAndEndMarkers) {
  engine::ConsoleCapture console(false);
  // After the description come a good line, an unknown type, an enum without options, a line of
  // two words and one more good line. The unknown type and the empty enum are reported but kept as
  // arguments; the two-word line is reported and stops the parse. That makes three arguments and
  // three errors, and the last line yields neither.
  LuaFileHeader h =
      ParseLuaHeader(Header({"--[[ Shop panel: lists offers", "Title title string Shop", "Odd odd vector3",
                             "Mode mode enum", "broken line", "Late late int"}),
                     "x");
  ASSERT_TRUE(h.found);
  // Only the "--[[" is cut off, so the blank after it stays in the description.
  EXPECT_EQ(h.funcDesc, " Shop panel: lists offers");
  ASSERT_EQ(h.args.size(), 3u);  // the short line ends the parse; the earlier ones stay
  EXPECT_EQ(h.args[0].argName, "title");
  EXPECT_EQ(h.args[0].argDesc, "Title");
  EXPECT_EQ(h.args[1].argType, ArgTypeDef::Object);
  EXPECT_EQ(h.args[2].argType, ArgTypeDef::Enum);
  EXPECT_TRUE(h.args[2].paramList.empty());
  auto errors = console.Messages(engine::LogType::Error);
  ASSERT_EQ(errors.size(), 3u);
  // The messages are compared in full and in the order of the lines, so a change of wording in the
  // parser has to be repeated here.
  EXPECT_EQ(errors[0], "desc: Shop panel: lists offers的参数类型异常, argType = vector3");
  EXPECT_EQ(errors[1], "desc: Shop panel: lists offers的参数类型异常, stringselect 没有填写可选项");
  EXPECT_EQ(errors[2], "desc: Shop panel: lists offers的参数解析异常, 字符串为broken line");

  // The "]] --" marker; the last line (in front of the marker) is never an argument.
  LuaFileHeader spaced = ParseLuaHeader("--[[abc\r\nA a int\r\nB b int]] --", "x");
  ASSERT_TRUE(spaced.found);
  EXPECT_EQ(spaced.funcDesc, "abc");  // the first line without "--[["
  // The text in front of the marker splits into "--[[abc", "A a int" and "B b int"; the last is
  // passed over although it is well formed.
  ASSERT_EQ(spaced.args.size(), 1u);
  EXPECT_EQ(spaced.args[0].argName, "a");

  // Not a header: no "--[[" at the start, or no end marker; "\n" alone is no line break.
  EXPECT_FALSE(ParseLuaHeader(" --[[ x\r\nA a int\r\n]]--", "x").found);
  EXPECT_FALSE(ParseLuaHeader("--[[ x\r\nA a int\r\n]]", "x").found);
  LuaFileHeader unix = ParseLuaHeader("--[[ x\nA a int\nB b int\n]]--", "x");
  // Both markers are there, so it counts as a header, but without "\r\n" the whole text is a
  // single line and no argument line follows the description.
  EXPECT_TRUE(unix.found);
  EXPECT_TRUE(unix.args.empty());
}

TEST(LuaHeader, MergeKeepsSetValuesDropsVanishedNamesAndAppendsNewOnes) {
  // The list before the merge: title is also in the new header under another type, gone is not in
  // it, and mode is there with more options.
  std::vector<ActionArg> list(3);
  list[0].argName = "title";
  list[0].argType = ArgTypeDef::String;
  list[0].argValueString = "Set by hand";
  list[1].argName = "gone";
  list[2].argName = "mode";
  list[2].argType = ArgTypeDef::Enum;
  list[2].paramList = {"a"};
  list[2].argValueEnumStr = "a";
  LuaFileHeader h = ParseLuaHeader(
      Header({"--[[ Panel", "Title title float 3", "Mode mode enum a b", "Speed speed float 2"}), "x");
  MergeArgs(list, h.args);
  // One entry was dropped and one added, so the size is 3 again and proves little alone; the names
  // below show which entries they are.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].argName, "title");
  EXPECT_EQ(list[0].argType, ArgTypeDef::String);  // kept type and value
  EXPECT_EQ(list[0].argValueString, "Set by hand");
  EXPECT_EQ(list[1].argName, "mode");
  EXPECT_EQ(list[1].paramList, (std::vector<std::string>{"a", "b"}));  // the options follow the header
  EXPECT_EQ(list[1].argValueEnumStr, "a");
  // An entry that is new to the list brings the header's value with it.
  EXPECT_EQ(list[2].argName, "speed");
  EXPECT_FLOAT_EQ(list[2].argValueFloat, 2);
}

TEST(LuaHeader, ParseLuaFileReadsTheProjectScriptAndDeleteCacheEmptiesTheList) {
  fixtures::TempFolder project;
  // The folder is static and shared by all components of this class, so the test clears it again
  // at its end; otherwise later tests would look into this test's folder.
  LBehaviourS::SetProjectDataFolder(project.path());
  fixtures::WriteFile(project.path() / "Scripts/Lua/Game/Shop.lua",
                      Header({"--[[ Shop", "Columns columns float 3"}));
  engine::Engine engine;
  auto* b = engine::GameObject::Create("Shop")->AddComponent<LBehaviourS>();
  // The placeholder text that a new component carries until a file has been parsed.
  EXPECT_EQ(b->funcDesc, "文件作用描述");
  b->LuaFilePath = "Game/Shop.lua";
  // LuaFilePath is relative to Scripts/Lua in the project folder, not to the project folder
  // itself.
  EXPECT_EQ(b->getActionFullPath(), project.path() / "Scripts/Lua/Game/Shop.lua");
  b->ParseLuaFile();
  EXPECT_EQ(b->funcDesc, " Shop");
  ASSERT_EQ(b->argExportList.size(), 1u);
  EXPECT_FLOAT_EQ(b->argExportList[0].argValueFloat, 3);
  b->LuaFilePath = "Game/Missing.lua";
  b->ParseLuaFile();  // no file: nothing changes
  EXPECT_EQ(b->argExportList.size(), 1u);
  b->DeleteCache();
  EXPECT_TRUE(b->argExportList.empty());
  LBehaviourS::SetProjectDataFolder({});
}

}  // namespace
}  // namespace ZuFramework
