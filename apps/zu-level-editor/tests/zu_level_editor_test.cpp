// Runs the built zu-level-editor on temporary data folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_json.h"
#include "editor/level_manager.h"
#include "editor/prop_config.h"
#include "engine/process.h"
#include "fixtures/temp_folder.h"
#include "lua/lua_api.h"
#include "lua/lua_state.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework::Editor;

// Starts the built tool as a child process and checks its exit status, its printed text and the
// files it leaves behind. Each test gets a temporary data folder holding only a small prop list
// and the prop types, and whatever else is there comes from the tool's own runs. Every run is a
// new session, so a second run in one test sees just what the first one saved. Exported Lua levels
// are executed in a Lua state and read through its stack, which checks that they load as well as
// what they hold.
PropData Prop(int id, int level, int type) {
  PropData prop;
  prop.propID = id;
  prop.propLevel = level;
  prop.propType = type;
  prop.iconName = "icon" + std::to_string(id);
  prop.propName = "prop " + std::to_string(id);
  prop.maxLevel = 2;
  return prop;
}

// GoogleTest builds a new fixture object for each test, so temp_ is a new folder every time and
// tests cannot see each other's files.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PropConfigData props;
    // The order matters: the picker test expects the entries printed in this sequence. Props 1203
    // and 201 appear at two levels, so tests can change the level while keeping the id.
    props.ary = {Prop(1203, 1, 101), Prop(1203, 2, 101), Prop(1300, 1, 101),
                 Prop(301, 1, 301),  Prop(201, 1, 201),  Prop(201, 2, 201)};
    PropType types;
    types.ary = {{101, "Normal"}, {201, "Spawner"}, {301, "Block"}};
    fixtures::WriteFile(json() / "configs/Prop.json", ToJsonText(props));
    fixtures::WriteFile(json() / "configs/PropType.json", ToJsonText(types));
  }

  engine::ProcessResult Run(std::vector<std::string> arguments) {
    // The arguments are taken by value, so putting --root in front does not touch the caller's
    // list.
    arguments.insert(arguments.begin(), {"--root", root().string()});
    engine::ProcessOptions options;
    // Ends a run that hangs, instead of letting it block the whole test program.
    options.timeoutSeconds = 60;
    return engine::RunProcess(ZU_LEVEL_EDITOR_TOOL, arguments, options);
  }

  // The tool with a script file; its error output lands in a file beside it.
  engine::ProcessResult RunScript(const std::string& script) {
    fixtures::WriteFile(temp_.path() / "script.txt", script);
    engine::ProcessOptions options;
    options.timeoutSeconds = 60;
    options.workingDirectory = temp_.path().string();
    // With sh -c the first argument after the command text becomes $0, here the tool's path, and
    // the quotes keep a path with spaces whole. The relative names resolve in the working
    // directory, which is why errors read "script.txt:4" and "data/Scripts/...".
    const std::string command = "\"$0\" --root data --script script.txt 2>errors.txt";
    return engine::RunProcess("sh", {"-c", command, ZU_LEVEL_EDITOR_TOOL}, options);
  }
  // Holds the errors of the latest RunScript, since the shell empties the file on each run.
  std::string Errors() { return fixtures::ReadFile(temp_.path() / "errors.txt"); }

  fs::path root() const { return temp_.path() / "data"; }
  fs::path json() const { return root() / "LevelEditor/JsonData"; }
  fs::path lua() const { return root() / "Scripts/Lua/Game/LevelDatas"; }

  fixtures::TempFolder temp_;
};

// The item (id and level) and the state of a cell in a level's Lua copy,
// run in a real LuaJIT state.
struct LuaCell {
  int itemID, level, state;
};

// Runs the file as a Lua chunk and keeps the level table it returns at the bottom of the stack
// while the cells are read. If the chunk fails, the list comes back empty, so callers must assert
// its size before indexing.
std::vector<LuaCell> LoadLuaLevel(const fs::path& file) {
  lua::LuaState state;
  lua_State* L = state.L();
  const std::string source = fixtures::ReadFile(file);
  // Either call leaves its error message on top of the stack when it fails, and that is what
  // lua_tostring reads below. The chunk is not run if it did not load.
  if (luaL_loadbuffer(L, source.data(), source.size(), "=level") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    return {};
  }
  std::vector<LuaCell> cells;
  // Lua lists count from 1 and the vector from 0, so Lua entry i lands in cells[i - 1].
  for (int i = 1; i <= 169; ++i) {
    LuaCell cell{};
    lua_getfield(L, -1, "itemDataList");  // Stack: tab, items
    lua_rawgeti(L, -1, i);                // Stack: tab, items, item
    lua_getfield(L, -1, "itemID");
    lua_getfield(L, -2, "level");  // Stack: tab, items, item, id, level
    // lua_tointeger gives 0 for a value that is not a number, so a missing field and a stored 0
    // look the same here.
    cell.itemID = static_cast<int>(lua_tointeger(L, -2));
    cell.level = static_cast<int>(lua_tointeger(L, -1));
    // Removes level, id, item and items, leaving the level table on top, where the next
    // lua_getfield with -1 expects it.
    lua_pop(L, 4);                    // Stack: tab
    lua_getfield(L, -1, "gridList");  // Stack: tab, cells
    lua_rawgeti(L, -1, i);
    lua_getfield(L, -1, "state");  // Stack: tab, cells, cell, state
    cell.state = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 3);  // Stack: tab
    cells.push_back(cell);
  }
  return cells;
}

// Uses the editor's own index calculation, so tests can name cells by the row and column typed in
// the commands. The index counts from 0.
int Cell(int row, int col) {
  return LevelManager::GetIdxByRowCol(row, col);
}

TEST_F(ToolTest, HelpListsTheOptionsAndCommands) {
  // No --root is given: help must work without a data folder.
  const engine::ProcessResult r = engine::RunProcess(ZU_LEVEL_EDITOR_TOOL, {"--help"});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word :
       {"--root", "--script", "create-level", "drop ROW COL TO_ROW TO_COL", "frame SECONDS"}) {
    EXPECT_NE(r.standardOutput.find(word), std::string::npos) << word;
  }
}

TEST_F(ToolTest, AScriptPlacesSwapsAndMovesItemsAndTheLuaCopyHoldsThem) {
  const engine::ProcessResult r = RunScript(
      "# two levels\n"
      "enter\n"  // no level yet: level 1 is made
      "rename Meadow\n"
      "select 2 2\n"
      "place 1203 1\n"
      "select 2 3\n"
      "place 1203 2\n"
      "select 4 4\n"
      "place 301 1\n"
      "drop 2 2 2 3\n"   // a swap
      "drop 4 4 5 5\n"   // a move
      "drop 5 5 12 1\n"  // onto a cell off the board: back
      "show\n"
      "back\n"
      "create-level\n"
      "select 1 1\n"
      "place 1300 1\n"
      "back\n"
      "levels\n");
  // An assertion, since the checks on the exported files below mean nothing if the script stopped
  // early.
  ASSERT_EQ(r.exitCode, 0) << Errors() << r.standardOutput;
  const std::string& out = r.standardOutput;
  EXPECT_NE(out.find("entered level 1 \"Level 1\""), std::string::npos) << out;
  EXPECT_NE(out.find("entered level 2 \"Level 2\""), std::string::npos) << out;
  EXPECT_NE(out.find("message: 保存中。。。"), std::string::npos) << out;
  // Three views for three placed items: the two of prop 1203 and the block 301. Swaps and moves do
  // not change the number.
  EXPECT_NE(out.find("cell bases 63, item views 3"), std::string::npos) << out;
  EXPECT_NE(out.find("I1203:2"), std::string::npos) << out;
  EXPECT_NE(out.find("*I301:1"), std::string::npos) << out;  // selected by its drop
  // The star marks the current level, the one created last, and the first level appears under its
  // new name.
  EXPECT_NE(out.find("  1 Meadow\n* 2 Level 2\n"), std::string::npos) << out;

  const std::vector<LuaCell> level1 = LoadLuaLevel(lua() / "Levels/Level_1.lua");
  ASSERT_EQ(level1.size(), 169u);
  EXPECT_EQ(level1[Cell(2, 2)].itemID, 1203);
  // The swap seen in the file: level 1 was placed at (2, 2) and level 2 at (2, 3), and after the
  // drop each cell holds the other's level.
  EXPECT_EQ(level1[Cell(2, 2)].level, 2);
  EXPECT_EQ(level1[Cell(2, 3)].level, 1);
  // The block is still at (5, 5), where the move put it, so the later drop off the board changed
  // nothing.
  EXPECT_EQ(level1[Cell(5, 5)].itemID, 301);
  EXPECT_EQ(level1[Cell(4, 4)].level, 0);
  EXPECT_EQ(level1[Cell(4, 4)].state, 0);  // Empty
  EXPECT_EQ(level1[Cell(5, 5)].state, 1);  // Item
  EXPECT_EQ(level1[Cell(12, 1)].state, -1);
  const std::vector<LuaCell> level2 = LoadLuaLevel(lua() / "Levels/Level_2.lua");
  ASSERT_EQ(level2.size(), 169u);
  EXPECT_EQ(level2[Cell(1, 1)].itemID, 1300);
  const Json list = Json::parse(fixtures::ReadFile(json() / "LevelList.json"));
  EXPECT_EQ(list["lvList"], Json::array({"Meadow", "Level 2"}));
  // Counted from 0, so 1 is the second level.
  EXPECT_EQ(list["curLevelIdx"], 1);
  // The script has no spawn command, so this file comes from the ordinary saving of levels.
  EXPECT_TRUE(fs::exists(json() / "Spawn/SpawnPassive.json"));
}

TEST_F(ToolTest, MessagesAndPickersArePrinted) {
  const engine::ProcessResult r =
      engine::RunProcess("sh", {"-c",
                                "printf 'enter\\nno-cell on\\nselect 3 3\\nselect 3 3\\nframe 2.5\\n' | "
                                "\"$0\" --root \"$1\" --script -",
                                ZU_LEVEL_EDITOR_TOOL, root().string()});
  ASSERT_EQ(r.exitCode, 0) << r.standardOutput;
  // One search covers the order too: the message comes from "no-cell on" while nothing is
  // selected, and the picker opens only at the second select of the same cell.
  EXPECT_NE(r.standardOutput.find("message: Nothing selected yet\nselected (3, 3)\nselected (3, 3)\n"
                                  "item picker: 1203:1 1203:2 1300:1 301:1 201:1 201:2\n"),
            std::string::npos)
      << r.standardOutput;
}

TEST_F(ToolTest, AnErrorNamesItsCommandAndEndsTheRun) {
  struct Case {
    // The last command is the one expected to fail; those before it only bring the session into
    // the right state.
    std::vector<std::string> arguments;
    int exitCode;
    // Matched as part of the whole output, so a case may leave out the "argument N" prefix when
    // the position is not its point.
    const char* error;  // in the standard error output
  } cases[] = {
      {{"frobnicate"}, 1, "argument 1: frobnicate: unknown command \"frobnicate\""},
      {{"show"}, 1, "argument 1: show: no level is open"},
      {{"enter", "enter"}, 1, "argument 2: enter: a level is open"},
      {{"enter", "select 2 x"}, 1, "select 2 x: COL must be a whole number"},
      {{"enter", "place 1203 1"}, 1, "place 1203 1: nothing is selected"},
      {{"enter", "select 1 1", "place 77 1"}, 1, "the item picker has no entry for prop 77 at level 1"},
      {{"enter", "drop 3 3 4 4"}, 1, "drop 3 3 4 4: no item view at (3, 3)"},
      {{"enter", "template apply global 1"}, 1, "the panel shows no global template 1"},
      {{"enter", "key W Q"}, 1, "a key is one of W, A, S, D, not \"Q\""},
      {{"spawn show"}, 1, "spawn show: the spawner panel is not open"},
      {{"enter", "spawners"}, 1, "spawners: a level is open"},
      {{"spawners", "enter"}, 1, "enter: the spawner panel is open"},
      {{"spawners", "spawner 201 3"}, 1, "the spawner panel lists no spawner 201 at level 3"},
      {{"spawners", "spawner 201 1", "spawn add sideways 1203 1 1"}, 1, "a side is active or passive"},
      {{"spawners", "spawner 201 1", "spawn add active 1203 1 1 webs"}, 1, "only \"web\" may follow"},
      {{"spawners", "spawner 201 1", "spawn remove active 1"}, 1, "the active side shows no entries"},
      {{"spawners", "spawner 201 1", "spawn add passive 77 1 1"},
       1,
       "the item picker has no entry for prop 77 at level 1"},
      {{"enter", "select 1 1", "place 1300 1", "item block-change 301 1"},
       1,
       "the item panel shows no block change: no block is shown"},
      {{"enter", "select 1 1", "place 1300 1", "block-spawn add 1203 1 1"},
       1,
       "the item panel shows no spawn list: no block is shown"},
      {{"enter", "select 1 1", "place 1300 1", "item level 3"},
       1,
       "the level dropdown offers no level \"3\""},
      {{"enter", "select 1 1", "item type Bomb"}, 1, "the type dropdown offers no type \"Bomb\""},
      {{"enter", "select 1 1", "template save global x"}, 1, "no item has been shown yet"},
      {{"--script", "missing.txt"}, 1, "missing.txt: --script: cannot read the script"},
      {{"--frames"}, 2, "unknown option --frames"},
  };
  // The cases share one data folder and run in order, so a new case must allow for levels that
  // earlier ones have created.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    // "$@" hands every argument on as one word, so "select 2 x" stays a single command. Standard
    // error is merged into the captured output.
    std::vector<std::string> arguments = {"-c", "\"$0\" \"$@\" 2>&1", ZU_LEVEL_EDITOR_TOOL, "--root",
                                          root().string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const engine::ProcessResult r = engine::RunProcess("sh", arguments);
    // Expectations, not assertions, so one failing case does not hide the rest.
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.standardOutput.find(c.error), std::string::npos) << r.standardOutput;
  }
  const engine::ProcessResult noRoot =
      engine::RunProcess("sh", {"-c", "\"$0\" levels 2>/dev/null", ZU_LEVEL_EDITOR_TOOL});
  // The missing root is reported before any command runs, hence status 2 and not 1.
  EXPECT_EQ(noRoot.exitCode, 2);
}

// A folder where the level list's Lua copy goes: the save stops there, names
// the file, and the level file after it keeps what it held.
TEST_F(ToolTest, AFailedSaveNamesTheFileAndWritesNothingAfterIt) {
  // A first run creates the level and its files, so there is earlier content to compare with after
  // the failed save.
  ASSERT_EQ(Run({"create-level"}).exitCode, 0);
  const std::string levelBefore = fixtures::ReadFile(json() / "Levels/Level_1.json");
  fs::remove(lua() / "LevelList.lua");
  // A folder cannot be opened for writing as a file, even by a user whom file permissions would
  // not stop. The existing file has to go first, as create_directory does not replace it.
  fs::create_directory(lua() / "LevelList.lua");

  const engine::ProcessResult r = RunScript("enter 1\nselect 1 1\nplace 1300 1\nsave\nshow\n");
  EXPECT_EQ(r.exitCode, 1);
  // The save is the script's fourth line, and the label has to point there.
  EXPECT_NE(Errors().find("script.txt:4: save: "), std::string::npos) << Errors();
  EXPECT_NE(Errors().find("data/Scripts/Lua/Game/LevelDatas/LevelList.lua"), std::string::npos) << Errors();
  EXPECT_EQ(r.standardOutput.find("cell bases"), std::string::npos);  // nothing ran after the error
  EXPECT_EQ(fixtures::ReadFile(json() / "Levels/Level_1.json"), levelBefore);
  // The first run did not create this file either, so finding it would mean the save had gone on
  // past the failure.
  EXPECT_FALSE(fs::exists(json() / "Spawn/SpawnActive.json"));
}

// The spawn entries of the block at (row, col) of a level's Lua copy, run in
// a real LuaJIT state: id, level, weight and web of each.
std::vector<std::string> LuaBlockSpawnList(const fs::path& file, int row, int col) {
  // Builds one text per entry, such as "1300:1:1~" for prop 1300, level 1, weight 1 with a web, so
  // a whole list can be compared in one expectation.
  lua::LuaState state;
  lua_State* L = state.L();
  const std::string source = fixtures::ReadFile(file);
  if (luaL_loadbuffer(L, source.data(), source.size(), "=level") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    return {};
  }
  lua_getfield(L, -1, "itemDataList");     // Stack: tab, items
  // The cell index counts from 0 and the Lua list from 1, hence the + 1.
  lua_rawgeti(L, -1, Cell(row, col) + 1);  // Stack: tab, items, item
  lua_getfield(L, -1, "spawnList");        // Stack: tab, items, item, list
  std::vector<std::string> entries;
  // The length is read again from the top of the stack each round, so the body has to pop
  // everything it pushes, or -1 would no longer be the list.
  for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
    lua_rawgeti(L, -1, i);  // Stack: ..., list, entry
    std::string text;
    for (const char* key : {"itemID", "level", "weight"}) {
      lua_getfield(L, -1, key);
      // The colon goes in only once there is text, so none stands in front of the id.
      text += (text.empty() ? "" : ":") + std::to_string(lua_tointeger(L, -1));
      lua_pop(L, 1);
    }
    lua_getfield(L, -1, "hasSpiderWeb");
    if (lua_toboolean(L, -1)) text += "~";
    // Drops both the web flag and the entry.
    lua_pop(L, 2);  // Stack: ..., list
    entries.push_back(text);
  }
  return entries;
}

// The first script edits and saves; the second, in a new process, must read the same data back.
// The files are checked last, after both runs.
TEST_F(ToolTest, SpawnersAndBlockSpawnListsAreEditedSavedAndReadBack) {
  engine::ProcessResult r = RunScript(
      "spawners\n"
      "spawner 201 2\n"
      "spawn add active 1203 1 1\n"
      "spawn add active 1300 1 2 web\n"
      "spawn change active 1 1203 2 3\n"  // another prop: it moves to the end
      "spawn set active 4 2 30\n"
      "spawn add passive 1203 1 0\n"  // refused: no record is made
      "spawn add passive 1203 1 5\n"
      "spawn weight passive 1 -1\n"
      "back\n"
      "enter\n"
      "select 3 3\n"
      "place 301 1\n"
      "block-spawn add 1203 1 1\n"
      "block-spawn add 1300 1 1 web\n"
      "block-spawn add 1203 2 2\n"
      "block-spawn remove 1\n"
      "template save global crate\n"
      "save\n");
  ASSERT_EQ(r.exitCode, 0) << Errors() << r.standardOutput;
  const std::string& out = r.standardOutput;
  // Shares are each weight over the side's sum: 2 and 3 of 5 give 40% and 60%. The limits are
  // those of a new record, as the set command comes later in the script.
  EXPECT_NE(out.find("active: max 1, per 1, interval 60; 2 entries shown\n"
                     "  1 1300:1~ weight 2 40.00%\n"
                     "  2 1203:2 weight 3 60.00%\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("message: Please enter a valid weight\npassive: no record; 0 entries shown\n"),
            std::string::npos)
      << out;
  // The refused -1 must leave the stored weight at 5, which the second run confirms.
  EXPECT_NE(out.find("message: Weight cannot be negative\n"), std::string::npos) << out;
  // Weights 1, 1 and 2 sum to 4, which gives 25%, 25% and 50%.
  EXPECT_NE(out.find("  1 1203:1 weight 1 25.00%\n  2 1300:1~ weight 1 25.00%\n  3 1203:2 weight 2 50.00%\n"),
            std::string::npos)
      << out;
  // The delete leaves the other shares as shown.
  EXPECT_NE(out.find("spawn list: 2 entries\n  1 1300:1~ weight 1 25.00%\n  2 1203:2 weight 2 50.00%\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("global template 1 \"crate\" saved"), std::string::npos) << out;

  // Replaces script.txt and errors.txt in the same folder but keeps the data, so everything shown
  // now was loaded from disk.
  r = RunScript(
      "spawners\n"
      "spawner 201 2\n"
      "spawner 201 1\n"
      "back\n"
      "enter 1\n"
      "select 3 3\n"
      "item\n"
      "template list\n");
  ASSERT_EQ(r.exitCode, 0) << Errors() << r.standardOutput;
  EXPECT_NE(r.standardOutput.find("spawner 201:2\n"
                                  "active: max 4, per 2, interval 30; 2 entries shown\n"
                                  "  1 1300:1~ weight 2 40.00%\n"
                                  "  2 1203:2 weight 3 60.00%\n"
                                  "passive: max 1, per 1, interval 60; 1 entry shown\n"
                                  "  1 1203:1 weight 5 100.00%\n"
                                  "spawner 201:1\n"
                                  "active: no record; 0 entries shown\n"
                                  "passive: no record; 0 entries shown\n"),
            std::string::npos)
      << r.standardOutput;
  // After loading, the shares are worked out anew from the two remaining weights: 1 and 2 of 3
  // give 33.33% and 66.67%.
  EXPECT_NE(r.standardOutput.find("item panel: ID:301 Name:prop 301; level 1 of 2; type Block; web off\n"
                                  "spawn list: 2 entries\n"
                                  "  1 1300:1~ weight 1 33.33%\n"
                                  "  2 1203:2 weight 2 66.67%\n"),
            std::string::npos)
      << r.standardOutput;
  EXPECT_NE(r.standardOutput.find("global templates: 1\n  1 \"crate\" 301:1\n"), std::string::npos)
      << r.standardOutput;

  // The entry removed in the first run is absent from the exported level too.
  EXPECT_EQ(LuaBlockSpawnList(lua() / "Levels/Level_1.lua", 3, 3),
            (std::vector<std::string>{"1300:1:1~", "1203:2:2"}));
  // Spawner records are expected as JSON only; none of these Lua tables may appear in the export.
  for (const char* table : {"Spawn/SpawnActive.lua", "Spawn/SpawnPassive.lua", "SpawnActive.lua"}) {
    EXPECT_FALSE(fs::exists(lua() / table)) << table;
  }
  const Json active = Json::parse(fixtures::ReadFile(json() / "Spawn/SpawnActive.json"));
  // One record, for 201:2: looking at 201:1 created none. It is asserted before the first element
  // is read.
  ASSERT_EQ(active["dataList"].size(), 1u);
  EXPECT_EQ(active["dataList"][0]["interval"], 30);
}

}  // namespace
