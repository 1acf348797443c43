/*
 * Checks that the editor's JSON files and their Lua exports agree. Levels are edited through
 * LevelDataManager, and the written files are read back from the test folder. Lua text is judged
 * against stored golden files, by LuaBuildsJson together with the JSON it came from, and against
 * SubstitutionReference, a second way to reach the same bytes. Later tests hand text straight to
 * the JsonToLua converters to pin down layout, nesting, errors and log output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/json_to_lua.h"
#include "editor/level_data_manager.h"
#include "editor/level_list.h"
#include "editor_test_support.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework::Editor;
using editor_testing::EditorTest;
using editor_testing::LuaBuildsJson;

std::string Header() {
  return std::string(JsonToLua::kHeader);
}
std::string Tail() {
  return std::string(JsonToLua::kTail);
}

// The export by plain text substitution on the key-quoted layout: brackets
// become braces, the two quotes before each colon go, each colon becomes
// " =", for at most 10001 keys. It breaks on names holding ':', '[', ']' or
// '"', but on every other text the editor writes the serializer must give
// the same bytes.
std::string SubstitutionReference(std::string s) {
  for (char& c : s) {
    if (c == '[') c = '{';
    if (c == ']') c = '}';
  }
  std::size_t a = s.find(':');
  // One pass handles one key. In {"a": 1} the colon is at 4 and the closing quote at 3; erasing
  // that and then the opening quote at 1 leaves {a: 1}.
  for (int pass = 0; a != std::string::npos && pass < 10001; ++pass) {
    const std::size_t q = s.rfind('"', a);
    s.erase(q, 1);
    s.erase(s.rfind('"', q - 1), 1);
    // Two erased quotes have moved the colon to a - 2, so searching from a - 1 starts just behind
    // it and finds the next key's colon.
    a = s.find(':', a - 1);
  }
  std::string out;
  // Colons stay in place during the passes, which use them to find keys, and turn into " =" here,
  // so "a: 1" ends as "a = 1".
  for (char c : s) out += c == ':' ? std::string(" =") : std::string(1, c);
  return Header() + out + Tail();
}

std::string Golden(const std::string& name) {
  return fixtures::ReadFile(fs::path(ZU_EDITOR_GOLDEN_DIR) / name);
}

class ExportTest : public EditorTest {
 protected:
  LevelDataManager& levels() { return *LevelDataManager::Instance(); }
  std::string Written(const fs::path& path) { return fixtures::ReadFile(path); }
};

TEST_F(ExportTest, AListOfOneLevelAndANewLevelMatchTheGoldenFiles) {
  levels().levelList().lvList.push_back("Level 1");
  levels().levelList().SaveData();
  // No save follows for the level, yet its two files are compared below: loading a level that has
  // no file must write both.
  levels().LoadLevelData(1);
  const struct {
    fs::path written;
    const char* golden;
  } files[] = {
      {folder_.json() / "LevelList.json", "LevelList.json"},
      {folder_.lua() / "LevelList.lua", "LevelList.lua"},
      {folder_.json() / "Levels/Level_1.json", "Level_1.json"},
      {folder_.lua() / "Levels/Level_1.lua", "Level_1.lua"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.golden);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files; the trace names
    // the file instead.
    EXPECT_TRUE(Written(file.written) == Golden(file.golden));
  }
  for (const char* name : {"LevelList", "Level_1"}) {
    SCOPED_TRACE(name);
    const std::string json = Golden(std::string(name) + ".json");
    const std::string lua = Golden(std::string(name) + ".lua");
    EXPECT_TRUE(LuaBuildsJson(lua, json));
    EXPECT_TRUE(lua == SubstitutionReference(json));
  }
}

TEST_F(ExportTest, AnEditedLevelLoadsInLuaAndAgreesWithTheSubstitution) {
  levels().levelList().lvList = {"Level 1", "Forest 2", "关卡 三"};
  levels().levelList().curLevelIdx = 2;
  levels().LoadLevelData(3);
  LevelData& level = *levels().curLevelData;
  auto block = std::make_shared<ItemData>(301, 2);
  block->hasSpiderWeb = true;
  auto entry = std::make_shared<ItemData>(1203, 4);
  entry->weight = 7;
  // Nests a spawn entry inside a spawn entry, so the export has to recurse through spawnList more
  // than once.
  entry->AddSpawnItem(std::make_shared<ItemData>(77, 1));
  block->AddSpawnItem(entry);
  level.SetItemData(1, 1, block);
  // A negative id and the largest 32-bit int must come through the export as plain numbers.
  level.SetItemData(13, 13, std::make_shared<ItemData>(-5, 2147483647));
  level.SetGridData(5, 5, GridState::None);
  level.SaveData();
  // The name has quotes, a backslash and braces but no colon, square bracket or double quote, so
  // SubstitutionReference still holds for it.
  levels().SetCurLevelName("Level 3 (hard) / \\ 'quoted' {braces}");

  for (const char* name : {"LevelList", "Levels/Level_3"}) {
    SCOPED_TRACE(name);
    const std::string json = Written(folder_.json() / (std::string(name) + ".json"));
    const std::string lua = Written(folder_.lua() / (std::string(name) + ".lua"));
    EXPECT_TRUE(LuaBuildsJson(lua, json));
    EXPECT_TRUE(lua == SubstitutionReference(json));
  }
}

TEST_F(ExportTest, NamesThatWouldBreakTheTableStayPlainStrings) {
  // The name with a zero byte needs its length of 8, or the string would end after "nul". The
  // "\x01" literal is split because a hex escape would also take the digits 2 and 3. Those digits
  // matter in Lua too: a decimal escape reads up to three digits, so an unpadded \1 before "23"
  // would become \123, another character.
  const std::vector<std::string> names = {
      "a:b",
      "x\"]",
      "]] os.exit() --",
      "first line\nsecond line",
      "\"}, evil = os.exit(), {\"",
      "back\\slash\\",
      "tab\tcr\rform\fbell\a",
      std::string("nul\0byte", 8),
      "\x01"
      "23 digits after a control byte",
      "[[long bracket]]",
      "--[==[ comment",
      "Ünïcödé 关卡",
  };
  levels().levelList().lvList = names;
  levels().levelList().SaveData();
  const std::string json = Written(folder_.json() / "LevelList.json");
  const std::string lua = Written(folder_.lua() / "LevelList.lua");
  EXPECT_TRUE(LuaBuildsJson(lua, json));
  // Drops the manager in memory, so the names compared next have to come from the JSON file.
  LevelDataManager::ResetForTests();
  EXPECT_EQ(levels().levelList().lvList, names);
}

// Each body is the exact text expected between header and tail. Empty arrays and objects both give
// {}. A key stands bare when it is a plain Lua name, as _ok9 is; a space, a leading digit, a
// quote, a non-ASCII letter or a reserved word such as end puts it in ["..."].
TEST_F(ExportTest, TablesOfEveryShape) {
  struct Case {
    const char* json;
    const char* body;
  } cases[] = {
      {"[]", "{}"},
      {"{}", "{}"},
      {"5", "5"},
      {R"("just a string")", R"("just a string")"},
      {"[1, -2, 3.5, true, false]", "{\n    1,\n    -2,\n    3.5,\n    true,\n    false\n}"},
      {R"({"a": {"b": [1, {"c": true}], "d": {}, "e": []}})",
       "{\n    a = {\n        b = {\n            1,\n            {\n                c = true\n            "
       "}\n        },\n"
       "        d = {},\n        e = {}\n    }\n}"},
      {R"({"my key": 1, "end": 2, "1x": 3, "_ok9": 4, "ключ": 5, "a\"b": 6})",
       "{\n    [\"my key\"] = 1,\n    [\"end\"] = 2,\n    [\"1x\"] = 3,\n    _ok9 = 4,\n    [\"ключ\"] = 5,\n"
       "    [\"a\\\"b\"] = 6\n}"},
      {"[[[]], [{}]]", "{\n    {\n        {}\n    },\n    {\n        {}\n    }\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string lua = JsonToLua::BCConvertJsonArray(c.json);
    EXPECT_EQ(lua, Header() + c.body + Tail());
    EXPECT_TRUE(LuaBuildsJson(lua, c.json));
  }
}

TEST_F(ExportTest, NoCapOnTheNumberOfKeys) {
  Json records = Json::array();
  // 10050 keys exceed the 10001 passes of SubstitutionReference, so the result is checked by
  // LuaBuildsJson alone.
  for (int i = 0; i < 10050; ++i) records.push_back(Json{{"key", i}});
  const std::string json = records.dump(4);
  EXPECT_TRUE(LuaBuildsJson(JsonToLua::BCConvertJsonArray(json), json));
}

TEST_F(ExportTest, DeepNestingUpToTheLimitLoadsAndBeyondIsRefused) {
  // nested(2) gives [[1]]. The deepest accepted text has kMaxDepth - 1 brackets around its number;
  // one more must throw.
  auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  const std::string deepest = nested(JsonToLua::kMaxDepth - 1);
  EXPECT_TRUE(LuaBuildsJson(JsonToLua::BCConvertJsonArray(deepest), deepest));
  EXPECT_THROW(JsonToLua::BCConvertJsonArray(nested(JsonToLua::kMaxDepth)), std::invalid_argument);
}

TEST_F(ExportTest, TextThatIsNotJsonIsAClearError) {
  for (const char* text : {"", "{", "abc", "{\"a\": 1} trailing", "[1,]", "{a: 1}", "'single'"}) {
    SCOPED_TRACE(text);
    // Both entry points must refuse the same texts with the same kind of error, including the
    // empty text and a valid object followed by more words.
    for (auto convert : {&JsonToLua::BCConvertToLua, &JsonToLua::ConvertToLua}) {
      try {
        convert(text);
        ADD_FAILURE() << "no error";
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("not JSON"), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(ExportTest, BothConvertersGiveTheSameTableAndLogWhatTheyDo) {
  for (const char* text :
       {"[]", "5", "[1, 2]", R"({"a": [1, {"b": "c"}]})", "[\n    {\n        \"k\": 1\n    }\n]"}) {
    SCOPED_TRACE(text);
    console_.Clear();
    const std::string full = JsonToLua::BCConvertToLua(text);
    // Cuts the fixed header and tail off, leaving the table text that ConvertToLua returns on its
    // own.
    const std::string body =
        full.substr(JsonToLua::kHeader.size(), full.size() - Header().size() - Tail().size());
    // The whole log is compared, so the input must come first, the body second, and nothing else
    // may be logged.
    EXPECT_EQ(console_.Messages(engine::LogType::Log),
              (std::vector<std::string>{std::string("json ") + text, body}));
    console_.Clear();
    EXPECT_EQ(JsonToLua::ConvertToLua(text), body);
    EXPECT_TRUE(console_.Contains(engine::LogType::Log, std::string("json ") + text));
  }
  console_.Clear();
  JsonToLua::ConvertToLua(R"({"abc": 1})");
  // In {"abc": 1} the colon is the character at index 6, counted from 0.
  EXPECT_TRUE(console_.Contains(engine::LogType::Log, "index 6"));
}

}  // namespace
