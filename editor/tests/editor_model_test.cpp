/*
 * Checks the editor's data layer without any panels: grid arithmetic, prop lookups, the level,
 * spawn and template stores, and the JSON text of their records. The plain tests work on values in
 * memory, while those on ModelTest go through the store singletons and the files they write to the
 * JSON and Lua folders. A typical path there is to change a store, save it, call RestartEditor and
 * read the store again, so that the values checked come from disk. Order matters in those tests,
 * because some stores write on first use and others hold their changes until SaveData.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/level_data_manager.h"
#include "editor/level_manager.h"
#include "editor/prop_config.h"
#include "editor/spawn_data_manager.h"
#include "editor/template_data_manager.h"
#include "editor_test_support.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework::Editor;
using editor_testing::EditorTest;
using editor_testing::RestartEditor;

// Rows and columns count from 1, indices from 0, row by row with 13 columns: (9, 7) is 8 * 13 + 6
// = 110. Centres are 77 units apart, starting at (39, -39), and y falls as rows grow, so (9, 7)
// lies at x = 39 + 6 * 77 = 501 and y = -(39 + 8 * 77) = -655.
TEST(GridArithmetic, CellIndexCentreAndPointToCell) {
  struct Case {
    int row, col, idx;
    float x, y;
  } cases[] = {
      {1, 1, 0, 39, -39},       {1, 13, 12, 963, -39},  {2, 1, 13, 39, -116},
      {13, 13, 168, 963, -963}, {9, 7, 110, 501, -655},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ")");
    EXPECT_EQ(LevelManager::GetIdxByRowCol(c.row, c.col), c.idx);
    const CellRowCol back = LevelManager::GetRowColByIdx(c.idx);
    EXPECT_EQ(back.row, c.row);
    EXPECT_EQ(back.col, c.col);
    const GridPoint centre = LevelManager::GetPosByRowCol(c.row, c.col);
    EXPECT_EQ(centre.x, c.x);
    EXPECT_EQ(centre.y, c.y);
  }

  // The expected column is x / 77 rounded up and the row is -y / 77 rounded up: 77 gives 1, 77.5
  // gives 2. Nothing is clamped to the grid, so 1002 gives 14 and a caller has to check the range
  // itself. Just outside the corner, -1 / 77 rounds up to -0.0, which compares equal to 0.
  struct Point {
    float x, y, row, col;
  } points[] = {
      {39, -39, 1, 1},       {0, -39, 1, 0},         // the left edge gives column 0
      {39, 0, 0, 1},         {0, 0, 0, 0},           // the top edge gives row 0
      {77, -77, 1, 1},       {77.5f, -77.5f, 2, 2},  // a cell's far edges still belong to it
      {1001, -1001, 13, 13}, {1002, -1002, 14, 14}, {-1, 1, -0.0f, -0.0f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
    const GridRowCol cell = LevelManager::GetRowColByPos(p.x, p.y);
    EXPECT_EQ(cell.row, p.row);
    EXPECT_EQ(cell.col, p.col);
  }

  // Runs the three conversions against each other over the full 13 * 13 cells. ASSERT ends the
  // test at the first bad index, so one slip in the arithmetic does not report 169 failures.
  for (int i = 0; i < 169; ++i) {
    const CellRowCol cell = LevelManager::GetRowColByIdx(i);
    ASSERT_EQ(LevelManager::GetIdxByRowCol(cell.row, cell.col), i);
    const GridPoint centre = LevelManager::GetPosByRowCol(cell.row, cell.col);
    const GridRowCol found = LevelManager::GetRowColByPos(centre.x, centre.y);
    ASSERT_EQ(found.row, cell.row);
    ASSERT_EQ(found.col, cell.col);
  }
}

PropData Prop(int id, int level, std::string icon, int type = 101) {
  PropData prop;
  prop.propID = id;
  prop.propLevel = level;
  prop.iconName = std::move(icon);
  prop.propType = type;
  return prop;
}

// An exact id and level wins, and the first such entry is taken. Otherwise the last level 1 entry
// of that id stands in, or null if it has none. The two level 1 entries of 77 tell the rules
// apart: asking for level 1 finds "first", asking for level 5 finds "second".
TEST(PropTables, LookUpFallsBackToTheLastLevelOneEntry) {
  PropConfigData table;
  table.ary = {Prop(1203, 1, "seed"), Prop(1203, 2, ""),     Prop(1203, 4, "tree"),   Prop(77, 1, "first"),
               Prop(77, 3, "three"),  Prop(77, 1, "second"), Prop(500, 2, "two only")};
  struct Case {
    int id, level;
    const char* found;  // icon of the entry found, null for none
    const char* name;
  } cases[] = {
      {1203, 4, "tree", "tree"},   {1203, 2, "", "1203-2"},  // empty icon: the id-level name
      {1203, 3, "seed", "seed"},   {1203, 1, "seed", "seed"},
      {77, 5, "second", "second"}, {77, 1, "first", "first"},  // an exact level is the first one
      {77, 3, "three", "three"},   {999, 1, nullptr, "999-1"},
      {500, 1, nullptr, "500-1"},  {500, 2, "two only", "two only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "-" << c.level);
    const PropData* prop = table.GetPropConfig(c.id, c.level);
    if (c.found) {
      ASSERT_NE(prop, nullptr);
      EXPECT_EQ(prop->iconName, c.found);
    } else {
      EXPECT_EQ(prop, nullptr);
    }
    // The name is the icon of the entry found. With no entry, or an empty icon, it is built from
    // the id and level asked for: 500 has just a level 2 entry, so level 1 gives "500-1".
    EXPECT_EQ(LevelManager::GetPropName(&table, c.id, c.level), c.name);
  }
  EXPECT_EQ(LevelManager::GetPropName(nullptr, 1203, 4), "1203-4");
}

// A type listed twice gives its first position, so 201 is 1 and not 3. An unknown type and an
// empty list both give 0, which is also the answer for a real first entry, so the result alone
// does not show that the type exists or that index 0 can be read.
TEST(PropTables, IndexByTypeFallsBackToTheFirstEntry) {
  PropType types;
  types.ary = {{101, "Normal"}, {201, "Spawner"}, {301, "Block"}, {201, "Spawner again"}};
  EXPECT_EQ(types.GetIndexByType(101), 0);
  EXPECT_EQ(types.GetIndexByType(201), 1);
  EXPECT_EQ(types.GetIndexByType(301), 2);
  EXPECT_EQ(types.GetIndexByType(4501), 0);
  EXPECT_EQ(PropType{}.GetIndexByType(101), 0);
}

// The accessors ask for the instance on each call instead of keeping a reference, so a test can go
// on using them after RestartEditor.
class ModelTest : public EditorTest {
 protected:
  LevelDataManager& levels() { return *LevelDataManager::Instance(); }
  TemplateDataManager& templates() { return *TemplateDataManager::Instance(); }
};

// Loading a level that has no file creates it and writes both its JSON and its Lua form, with no
// SaveData call. The grid has 169 cells whatever the level's size: the first 9 rows by 7 columns
// are Empty, which makes 63, and the other 106 are None.
TEST_F(ModelTest, ANewLevelIsWrittenAtOnceWithNineRowsAndSevenColumns) {
  levels().LoadLevelData(4);
  const LevelData& level = *levels().curLevelData;
  EXPECT_EQ(level.level, 4);
  EXPECT_EQ(level.fileName, "Levels/Level_4.json");
  int empty = 0, none = 0;
  for (int i = 0; i < 169; ++i) {
    const CellRowCol cell = LevelManager::GetRowColByIdx(i);
    const GridState expected = cell.row <= 9 && cell.col <= 7 ? GridState::Empty : GridState::None;
    EXPECT_EQ(level.gridList[i].state, expected) << i;
    (expected == GridState::Empty ? empty : none) += 1;
    // Items of a level just created are null pointers. This differs from the same level read from
    // its file, where a cell without an item holds a record, so code that walks the list has to
    // cope with both.
    EXPECT_EQ(level.itemDataList[i], nullptr);
  }
  EXPECT_EQ(empty, 63);
  EXPECT_EQ(none, 106);
  EXPECT_TRUE(fs::exists(folder_.json() / "Levels/Level_4.json"));
  EXPECT_TRUE(fs::exists(folder_.lua() / "Levels/Level_4.lua"));
}

// After a reload a cell without an item is a record with id 0 and level 0, not null, so a null
// check is not enough to find the empty cells. RestartEditor is needed here to make the second
// load come from the file instead of the level in memory.
TEST_F(ModelTest, EmptyCellsReadBackAsLevelZeroRecords) {
  levels().LoadLevelData(2);
  levels().curLevelData->SetItemData(2, 3, std::make_shared<ItemData>(1203, 2));
  levels().curLevelData->SaveData();
  RestartEditor();
  levels().LoadLevelData(2);
  const LevelData& level = *levels().curLevelData;
  for (int i = 0; i < 169; ++i) {
    const auto& item = level.itemDataList[i];
    ASSERT_NE(item, nullptr) << i;
    // Cell (2, 3) has index 1 * 13 + 2 = 15. Its weight was never set, so the 1 is the default
    // carried through the file.
    if (i == LevelManager::GetIdxByRowCol(2, 3)) {
      EXPECT_EQ(item->itemID, 1203);
      EXPECT_EQ(item->level, 2);
      EXPECT_EQ(item->weight, 1);
      EXPECT_EQ(level.gridList[i].state, GridState::Item);
    } else {
      EXPECT_EQ(item->itemID, 0);
      EXPECT_EQ(item->level, 0);
      EXPECT_TRUE(item->spawnList.empty());
    }
  }
}

// Placing an item or null also moves the cell's state to Item or Empty, so the two lists stay in
// step. The level keeps the very pointer it was given, which is why SetItemLevel shows up in the
// test's own item.
TEST_F(ModelTest, CellOperations) {
  levels().LoadLevelData(1);
  LevelData& level = *levels().curLevelData;
  auto item = std::make_shared<ItemData>(101, 1);
  level.SetItemData(3, 4, item);
  EXPECT_EQ(level.GetItemData(3, 4), item);
  EXPECT_EQ(level.GetGridData(3, 4).state, GridState::Item);
  level.SetItemLevel(3, 4, 5);
  EXPECT_EQ(item->level, 5);
  level.SetItemData(3, 4, nullptr);
  EXPECT_EQ(level.GetGridData(3, 4).state, GridState::Empty);
  // Setting the level of a cell without an item is logged as an error and does not throw, unlike
  // the bad coordinates below.
  level.SetItemLevel(3, 4, 2);
  EXPECT_TRUE(console_.Contains(engine::LogType::Error, "SetItemLevel Error:找不到对应数据"));
  // The last cell lies outside the 9 by 7 area of a new level and still takes an item: the limit
  // is the full grid, not the level's size. (13, 13) is index 12 * 13 + 12 = 168.
  level.AddItemData(13, 13, 7, 3);
  EXPECT_EQ(level.GetItemData(13, 13)->itemID, 7);
  EXPECT_EQ(level.itemDataList[168]->level, 3);

  // Row and column have to be checked separately. (1, 14) would give index 13, which is inside the
  // list but belongs to cell (2, 1), so a check on the index alone would let it change the wrong
  // cell.
  for (auto [row, col] : {std::pair{0, 1}, {14, 1}, {1, 0}, {1, 14}, {-1, -1}}) {
    SCOPED_TRACE(testing::Message() << "(" << row << ", " << col << ")");
    EXPECT_THROW(level.GetItemData(row, col), std::out_of_range);
    EXPECT_THROW(level.SetGridData(row, col, GridState::Item), std::out_of_range);
  }
  LevelData bare;  // never initialised: no cells to read
  // std::out_of_range derives from std::logic_error, so this expectation accepts either type.
  EXPECT_THROW(bare.GetGridData(1, 1), std::logic_error);
}

// A file with too few cells must stop the load before the current level is replaced and before
// anything is written, or the damaged file would be overwritten by a new level.
TEST_F(ModelTest, ALevelFileWithoutAllCellsIsRefusedAndNothingIsLost) {
  levels().LoadLevelData(1);
  const auto first = levels().curLevelData;
  // The broken file starts as a copy of the one written for level 1, so the missing cell is its
  // only defect: 169 - 1 leaves the 168 that the message has to report.
  Json level = Json::parse(fixtures::ReadFile(folder_.json() / "Levels/Level_1.json"));
  level["level"] = 2;
  level["gridList"].erase(level["gridList"].size() - 1);
  const std::string text = level.dump(4);
  fixtures::WriteFile(folder_.json() / "Levels/Level_2.json", text);
  try {
    levels().LoadLevelData(2);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("168 cells"), std::string::npos) << e.what();
  }
  // The same pointer as before the failed load: the level being edited stays in use, and the text
  // on disk is unchanged.
  EXPECT_EQ(levels().curLevelData, first);
  EXPECT_EQ(fixtures::ReadFile(folder_.json() / "Levels/Level_2.json"), text);
}

// Level numbers start at 1 and the names are indexed from 0, so level 2 goes with lvList[1].
// Renaming writes the list at once, as the restart without a SaveData call shows.
TEST_F(ModelTest, LevelNamesOutsideTheListAreRefused) {
  levels().levelList().lvList = {"Level 1", "Level 2"};
  levels().LoadLevelData(2);
  EXPECT_EQ(levels().GetCurLevelName(), "Level 2");
  levels().SetCurLevelName("Cave");
  RestartEditor();
  EXPECT_EQ(levels().levelList().lvList, (std::vector<std::string>{"Level 1", "Cave"}));
  EXPECT_TRUE(fs::exists(folder_.lua() / "LevelList.lua"));

  EXPECT_THROW(levels().GetCurLevelName(), std::out_of_range);  // no level loaded yet
  // Level 3 loads although the list has two names; the name calls are what refuse it. Setting a
  // name does not grow the list to fit, so the size stays 2.
  levels().LoadLevelData(3);
  EXPECT_THROW(levels().GetCurLevelName(), std::out_of_range);
  EXPECT_THROW(levels().SetCurLevelName("x"), std::out_of_range);
  EXPECT_EQ(levels().levelList().lvList.size(), 2u);
}

// The level list is written as JSON and Lua when first used. The spawn and template tables start
// as files of zero bytes and keep additions in memory until SaveData, so a reader has to accept an
// empty file as an empty table.
TEST_F(ModelTest, StoresWriteANewListAtOnceButNewTablesOnlyOnSave) {
  EXPECT_TRUE(levels().levelList().lvList.empty());
  EXPECT_EQ(Json::parse(fixtures::ReadFile(folder_.json() / "LevelList.json"))["fileName"], "LevelList.json");
  EXPECT_TRUE(fs::exists(folder_.lua() / "LevelList.lua"));

  SpawnDataManager& spawns = *SpawnDataManager::Instance();
  auto data = spawns.spawnActive().AddSpawnData(201, 2);
  EXPECT_EQ(spawns.spawnActive().GetSpawnData(201, 2), data);
  // Spawn data is found by exact id and level. There is no fallback to another level as there is
  // for props.
  EXPECT_EQ(spawns.spawnActive().GetSpawnData(201, 1), nullptr);
  EXPECT_EQ(data->interval, 60);
  EXPECT_EQ(spawns.spawnPassive().fileName, "Spawn/SpawnPassive.json");
  EXPECT_EQ(fs::file_size(folder_.json() / "Spawn/SpawnActive.json"), 0u);
  templates().tempGlobal().SaveTemplate("t", std::make_shared<ItemData>(1, 1));
  EXPECT_EQ(fs::file_size(folder_.json() / "Templates/TemplateGlobal.json"), 0u);
  // No private list exists until one is loaded for a level, so the SaveData below has none to
  // write and TemplatePrivate1.json never appears.
  EXPECT_EQ(templates().tempPrivate, nullptr);

  spawns.SaveData();
  templates().SaveData();
  RestartEditor();
  EXPECT_EQ(SpawnDataManager::Instance()->spawnActive().dataList.size(), 1u);
  EXPECT_TRUE(SpawnDataManager::Instance()->spawnPassive().dataList.empty());
  EXPECT_EQ(templates().tempGlobal().templateList.size(), 1u);
  EXPECT_FALSE(fs::exists(folder_.lua() / "Spawn"));
  EXPECT_FALSE(fs::exists(folder_.json() / "Templates/TemplatePrivate1.json"));
}

// Every record written and read back keeps every member, in declaration order.
TEST_F(ModelTest, EveryRecordRoundTripsWithItsMembersInOrder) {
  // Members are set to values other than their defaults where they can be. A reader that skipped a
  // member would leave the default behind, and the second text would then differ from the first;
  // with default values the loss would go unseen.
  auto item = std::make_shared<ItemData>(1203, 3);
  item->weight = 5;
  item->hasSpiderWeb = true;
  item->AddSpawnItem(std::make_shared<ItemData>(77, 2));

  LevelList list;
  list.fileName = "LevelList.json";
  list.lvList = {"One", "Two"};
  list.curLevelIdx = 1;

  SpawnActive active;
  active.fileName = "Spawn/SpawnActive.json";
  auto spawn = active.AddSpawnData(201, 2);
  spawn->AddItemData(item);
  spawn->maxSpawnTimes = 3;
  spawn->perTimes = 4;
  spawn->interval = 90;

  TemplatePrivate privateList;
  privateList.Init("Templates/TemplatePrivate5.json");
  privateList.SaveTemplate("corner", item);

  PropConfigData props;
  PropData prop = Prop(1203, 3, "tree", 301);
  prop.goodsID = 9;
  prop.propName = "Tree";
  prop.maxLevel = 8;
  prop.propDesc = "grows";
  prop.sellPrice = 10;
  prop.rareLevel = 2;
  prop.bubbleRatio = 30;
  prop.bubbleCost = 4;
  prop.spiderWebCost = 6;
  prop.seriesName = "plants";
  prop.composeProp = "1203-4";
  props.ary = {prop};

  PropType types;
  types.ary = {{301, "Block"}};

  // Two checks are needed. Equal texts show that reading loses nothing that was written, but a
  // member left out of the writing would be missing from both texts, and the key list catches
  // that. The order counts too: "itemID" has to come before "hasSpiderWeb", so Json must keep
  // insertion order and not sort its keys.
  auto roundTrip = [](const auto& record, const std::vector<std::string>& keys) {
    using Record = std::decay_t<decltype(record)>;
    const std::string text = ToJsonText(record);
    Record back;
    from_json(Json::parse(text), back);
    EXPECT_EQ(ToJsonText(back), text);
    std::vector<std::string> found;
    const Json parsed = Json::parse(text);
    for (const auto& member : parsed.items()) found.push_back(member.key());
    EXPECT_EQ(found, keys);
    return back;
  };
  const std::vector<std::string> itemKeys = {"itemID", "level", "weight", "hasSpiderWeb", "spawnList"};
  const ItemData itemBack = roundTrip(*item, itemKeys);
  EXPECT_EQ(itemBack.spawnList.at(0)->itemID, 77);
  EXPECT_EQ(itemBack.spawnList.at(0)->weight, 1);
  EXPECT_TRUE(itemBack.hasSpiderWeb);
  roundTrip(list, {"fileName", "lvList", "curLevelIdx"});
  const SpawnTable spawnBack = roundTrip(active, {"fileName", "dataList"});
  EXPECT_EQ(spawnBack.dataList.at(0)->interval, 90);
  roundTrip(*spawn, {"spawnList", "propID", "propLevel", "maxSpawnTimes", "perTimes", "interval"});
  roundTrip(*privateList.templateList.at(0), {"templateID", "itemData", "templateName"});
  roundTrip(privateList, {"templateList", "fileName"});
  roundTrip(props, {"ary"});
  roundTrip(prop, {"goodsID", "propID", "propType", "propName", "propLevel", "maxLevel", "propDesc",
                   "sellPrice", "rareLevel", "bubbleRatio", "bubbleCost", "spiderWebCost", "seriesName",
                   "composeProp", "iconName"});
  roundTrip(types, {"ary"});
  roundTrip(types.ary.at(0), {"typeID", "typeDesc"});
  roundTrip(GridData(GridState::None), {"state"});

  levels().LoadLevelData(6);
  levels().curLevelData->SetItemData(4, 4, item);
  levels().curLevelData->maxRow = 11;
  // Most cells of this level hold null items, which read back as records, so both forms have to
  // give the same text. maxRow is changed first so that a reader dropping it would show.
  const LevelData levelBack = roundTrip(
      *levels().curLevelData, {"level", "fileName", "maxRow", "maxCol", "gridList", "itemDataList"});
  EXPECT_EQ(levelBack.maxRow, 11);
  EXPECT_EQ(levelBack.gridList.at(0).state, GridState::Empty);
  EXPECT_EQ(levelBack.gridList.at(12).state, GridState::None);
}

// Defaults differ by record: a missing item level is 0, while a missing propLevel is 1. Unknown
// members are skipped, and a null in a spawn list becomes a record with id 0, so the list keeps
// its length and holds no null pointers.
TEST_F(ModelTest, MembersATextLacksKeepTheirDefaults) {
  ItemData item;
  from_json(Json::parse(R"({"itemID": 5, "unknown": [1, 2]})"), item);
  EXPECT_EQ(item.itemID, 5);
  EXPECT_EQ(item.level, 0);
  EXPECT_EQ(item.weight, 1);

  SpawnData spawn;
  from_json(Json::parse(R"({"propID": 201, "spawnList": [{"itemID": 3, "level": 1}, null]})"), spawn);
  EXPECT_EQ(spawn.propID, 201);
  EXPECT_EQ(spawn.propLevel, 1);
  EXPECT_EQ(spawn.maxSpawnTimes, 1);
  EXPECT_EQ(spawn.perTimes, 1);
  EXPECT_EQ(spawn.interval, 60);
  ASSERT_EQ(spawn.spawnList.size(), 2u);
  EXPECT_EQ(spawn.spawnList[0]->weight, 1);
  EXPECT_EQ(spawn.spawnList[1]->itemID, 0);

  // Outside tables carry numbers written as 3.0 sometimes; a fraction is refused.
  PropData prop;
  from_json(Json::parse(R"({"propID": 3.0, "propName": null})"), prop);
  EXPECT_EQ(prop.propID, 3);
  EXPECT_THROW(from_json(Json::parse(R"({"propID": 3.5})"), prop), std::runtime_error);
  EXPECT_THROW(from_json(Json::parse(R"({"propName": 3})"), prop), std::runtime_error);
  PropType types;
  EXPECT_THROW(from_json(Json::parse(R"({"ary": {}})"), types), std::runtime_error);
}

// The source is nested two deep, and both depths are changed in the clone. A copy that shared its
// children at either depth would pass the text comparison but change entry, which the source still
// holds.
TEST(ItemRecords, ACloneIsIndependentOfItsSource) {
  auto source = std::make_shared<ItemData>(301, 2);
  source->weight = 3;
  source->hasSpiderWeb = true;
  auto entry = std::make_shared<ItemData>(1203, 1);
  entry->AddSpawnItem(std::make_shared<ItemData>(77, 1));
  source->AddSpawnItem(entry);

  auto clone = source->Clone();
  EXPECT_EQ(ToJsonText(*clone), ToJsonText(*source));
  clone->spawnList[0]->weight = 9;
  clone->spawnList[0]->spawnList[0]->level = 4;
  clone->AddSpawnItem(std::make_shared<ItemData>(5, 5));
  clone->hasSpiderWeb = false;
  EXPECT_EQ(entry->weight, 1);
  EXPECT_EQ(entry->spawnList[0]->level, 1);
  EXPECT_EQ(source->spawnList.size(), 1u);
  EXPECT_TRUE(source->hasSpiderWeb);
}

// Removal compares pointers, not contents, and takes out one occurrence, the first. From {twin, a,
// a} it leaves {twin, a}, although twin comes first and has the same values. An equal item that is
// not in the list removes nothing.
TEST(ItemRecords, RemovalGoesByIdentity) {
  auto a = std::make_shared<ItemData>(1, 1);
  auto twin = std::make_shared<ItemData>(1, 1);
  ItemData block(301, 1);
  block.spawnList = {twin, a, a};
  block.RemoveSpawnItem(a);
  EXPECT_EQ(block.spawnList, (std::vector<std::shared_ptr<ItemData>>{twin, a}));
  block.RemoveSpawnItem(std::make_shared<ItemData>(1, 1));
  EXPECT_EQ(block.spawnList.size(), 2u);

  SpawnData spawn(201, 3);
  EXPECT_EQ(spawn.propLevel, 3);
  spawn.spawnList = {a, twin, a};
  spawn.RemoveItemData(a);
  EXPECT_EQ(spawn.spawnList, (std::vector<std::shared_ptr<ItemData>>{twin, a}));
  spawn.ClearSpawnList();
  EXPECT_TRUE(spawn.spawnList.empty());
}

TEST_F(ModelTest, TemplateIdsStayUniqueAcrossRuns) {
  // First run: two templates, saved.
  templates().tempGlobal().SaveTemplate("a", std::make_shared<ItemData>(1, 1));
  templates().tempGlobal().SaveTemplate("b", std::make_shared<ItemData>(2, 1));
  templates().LoadPrivateTemplate(1)->SaveTemplate("p", std::make_shared<ItemData>(3, 1));
  templates().SaveData();

  // A second run starts every counter at 1 again.
  RestartEditor();
  TemplateGlobal& global = templates().tempGlobal();
  // Ids 1 and 2 are taken by the templates read from the file, so the new one has to get 3. With
  // id 1 the deletion by id that follows would hit "a" instead of "c".
  global.SaveTemplate("c", std::make_shared<ItemData>(4, 1));
  EXPECT_EQ(global.templateList.back()->templateID, 3);
  global.DeleteTemplate(global.templateList.back()->templateID);
  std::vector<std::string> left;
  for (const auto& t : global.templateList) left.push_back(t->templateName);
  EXPECT_EQ(left, (std::vector<std::string>{"a", "b"}));

  // One counter for the private lists of every level.
  templates().LoadPrivateTemplate(1);
  auto second = templates().LoadPrivateTemplate(2);
  EXPECT_EQ(templates().tempPrivate, second);
  second->SaveTemplate("q", std::make_shared<ItemData>(5, 1));
  EXPECT_EQ(second->templateList.back()->templateID, 2);

  // Ids already shared in a file: the earlier template goes first.
  TemplateGlobal shared;
  shared.templateList = {std::make_shared<TemplateData>(7, "first", nullptr),
                         std::make_shared<TemplateData>(7, "second", nullptr)};
  shared.DeleteTemplate(7);
  ASSERT_EQ(shared.templateList.size(), 1u);
  EXPECT_EQ(shared.templateList[0]->templateName, "second");
  shared.DeleteTemplate(8);
  EXPECT_EQ(shared.templateList.size(), 1u);
}

}  // namespace
