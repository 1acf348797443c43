/*
 * Drives whole editing sessions through LevelManager, from entering a level to touches, keys,
 * pickers, messages and saves, and checks both the panels and the files behind them. Tests on
 * SessionTest get their prop tables written first and then call Start or StartIn, which build the
 * one live LevelManager. Input goes through the panel or Update, the selected cell decides where a
 * picked prop lands, and SaveData takes the stores to disk. The plain tests build their own folder
 * and manager, because they vary the files a session starts from or need several sessions in turn.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/level_data_manager.h"
#include "editor/level_manager.h"
#include "editor/template_data_manager.h"
#include "editor/ui_editor_level.h"
#include "editor/ui_editor_main.h"
#include "editor/ui_item_select.h"
#include "editor/ui_message.h"
#include "editor/ui_save_to_template.h"
#include "editor_session_support.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework::Editor;
using editor_testing::EditorFolder;
using editor_testing::SessionTest;

// Reads from disk on each call, so a check sees what was really written and not a store's copy in
// memory.
Json ReadJson(const fs::path& path) {
  return Json::parse(fixtures::ReadFile(path));
}

// With an empty list there is nothing to enter, so EnterLevel creates level 1 first and then
// enters it. The list and the level are on disk in both forms without a save.
TEST_F(SessionTest, EnteringWithNoLevelCreatesAndWritesLevelOne) {
  LevelManager& manager = Start();
  EXPECT_EQ(LevelManager::Instance(), &manager);
  manager.editorMain().EnterLevel();

  EXPECT_EQ(manager.level, 1);
  ASSERT_NE(manager.editorLevel, nullptr);
  EXPECT_EQ(manager.mask, nullptr);  // shown by the creation, hidden by the entry
  EXPECT_EQ(manager.editorMain().lvDP.options(), std::vector<std::string>{"Level 1"});
  EXPECT_EQ(ReadJson(folder_.json() / "LevelList.json")["lvList"], Json::array({"Level 1"}));
  EXPECT_EQ(ReadJson(folder_.json() / "Levels/Level_1.json")["level"], 1);
  EXPECT_TRUE(fs::exists(folder_.lua() / "LevelList.lua"));
  EXPECT_TRUE(fs::exists(folder_.lua() / "Levels/Level_1.lua"));
  EXPECT_EQ(panel().textCurLevel, "Level: 1");
  EXPECT_EQ(panel().ifLevelName.text, "Level 1");
  EXPECT_EQ(panel().fieldMaxRow.text, "9");
  EXPECT_EQ(panel().fieldMaxCol.text, "7");
  EXPECT_EQ(panel().selectTrans, UIEditorLevel::kSelectFrameAway);
}

TEST_F(SessionTest, CreatingAFourthLevelEntersItAndTheNextSaveRecordsIt) {
  // The list has to be saved before Start, since the session takes its dropdown options and its
  // starting value from it.
  LevelList& list = LevelDataManager::Instance()->levelList();
  list.lvList = {"Level 1", "Forest", "Level 3"};
  list.curLevelIdx = 1;
  list.SaveData();
  LevelManager& manager = Start();
  EXPECT_EQ(manager.editorMain().lvDP.value(), 1);  // the level last entered

  // Three names exist, so the new level is number 4 at dropdown index 3. Entering it changes
  // curLevelIdx in memory; the file keeps the old 1 until SaveData.
  manager.editorMain().CreateLevel();
  EXPECT_EQ(manager.editorMain().lvDP.options().back(), "Level 4");
  EXPECT_EQ(manager.editorMain().lvDP.value(), 3);
  EXPECT_EQ(manager.level, 4);
  EXPECT_EQ(level().fileName, "Levels/Level_4.json");
  EXPECT_TRUE(fs::exists(folder_.json() / "Levels/Level_4.json"));
  EXPECT_EQ(ReadJson(folder_.json() / "LevelList.json")["curLevelIdx"], 1);  // not written by the entry

  manager.SaveData();
  EXPECT_EQ(ReadJson(folder_.json() / "LevelList.json")["curLevelIdx"], 3);
  EXPECT_EQ(messages_, std::vector<std::string>{"保存中。。。"});
}

// One key acts per frame, chosen by the fixed order and not by its place in the string, so "SW"
// moves up just as "WS" does. The choice is made before the edge check: at row 13 S is picked and
// cannot move, and D is not tried in its place. Lower-case letters are ignored.
TEST_F(SessionTest, OneKeyActsPerFrameInTheOrderWASD) {
  struct Case {
    int row, col;  // 0, 0: nothing selected
    const char* keys;
    int wantRow, wantCol;
  } cases[] = {
      {5, 5, "WS", 4, 5}, {5, 5, "SW", 4, 5}, {5, 5, "AD", 5, 4},   {5, 5, "D", 5, 6}, {5, 5, "S", 6, 5},
      {5, 1, "A", 5, 1},  {1, 3, "W", 1, 3},  {13, 5, "SD", 13, 5},  // S acts, off the grid
      {5, 5, "", 5, 5},   {0, 0, "S", 0, 0},  {5, 5, "wq", 5, 5},
  };
  StartIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ") " << c.keys);
    // Clearing the selection makes the next Select a first touch. It also gives the (0, 0) case a
    // state with nothing selected, instead of the cell left by the case before.
    panel().selectRow = 0;
    panel().selectCol = 0;
    if (c.row != 0) Select(c.row, c.col);
    session().Update(EditorFrame{0.02f, c.keys});
    EXPECT_EQ(panel().selectRow, c.wantRow);
    EXPECT_EQ(panel().selectCol, c.wantCol);
  }
  EXPECT_EQ(session().itemSelect, nullptr);  // no move ever reselected a cell
  session().HideEditorLevel();
  session().Update(EditorFrame{0.02f, "W"});  // no panel: the keys do nothing
}

// The first touch selects and the second opens the picker. The entries are built once: closing
// just moves the picker away, and showing it later with a one-prop list still offers the 7 built
// at first.
TEST_F(SessionTest, TheItemPickerKeepsTheEntriesItWasFirstBuiltWith) {
  StartIn();
  Touch(2, 3);
  EXPECT_EQ(session().itemSelect, nullptr);
  Touch(2, 3);  // the selected cell again
  ASSERT_TRUE(session().IsItemSelectShown());
  EXPECT_EQ(session().itemSelect->entries.size(), editor_testing::SampleProps().ary.size());
  EXPECT_TRUE(panel().gridBase[LevelManager::GetIdxByRowCol(2, 3)]);
  const PropPicker::Entry& tree = session().itemSelect->entries[2];
  EXPECT_EQ(tree.TextID, "ID:1203");
  EXPECT_EQ(tree.TextLv, "Lv: 3");
  ASSERT_TRUE(tree.ImageIcon);
  EXPECT_EQ(tree.ImageIcon->atlas, "props");  // in both atlases: the first wins
  EXPECT_EQ(session().itemSelect->entries[4].ImageIcon->atlas, "props2");
  EXPECT_FALSE(session().itemSelect->entries[1].ImageIcon);  // "sprout" is in neither

  session().itemSelect->ExitSelect();
  EXPECT_FALSE(session().IsItemSelectShown());
  EXPECT_EQ(session().itemSelect->position, LevelManager::kItemSelectAway);
  // The message is put on the canvas after the picker, so the picker has to be moved to the end
  // again when shown or it would stay underneath.
  session().ShowMessage("on top");
  session().ShowItemSelect({editor_testing::SampleProps().ary[4]});  // a filtered list
  EXPECT_TRUE(session().IsItemSelectShown());
  EXPECT_EQ(session().itemSelect->entries.size(), 7u);
  EXPECT_TRUE(session().canvas.IsLast(session().itemSelect.get()));

  session().itemSelect->ClickEntry(session().itemSelect->FindEntry(1203, 3));
  EXPECT_FALSE(session().IsItemSelectShown());
  ASSERT_NE(panel().ViewAt(2, 3), nullptr);
  EXPECT_EQ(level().GetItemData(2, 3)->level, 3);
  EXPECT_EQ(pickers_, (std::vector<std::size_t>{7, 7}));
}

// A picker left open has no cell to place on once the level panel is gone
// or nothing is selected: its choice changes no level.
TEST_F(SessionTest, APickerChoiceWithoutASelectedCellChangesNothing) {
  // First the panel is gone while the picker is still open. The choice still has to close the
  // picker, without reaching for a panel.
  StartIn();
  Touch(2, 3);
  Touch(2, 3);
  session().HideEditorLevel();
  session().itemSelect->ClickEntry(0);
  EXPECT_FALSE(session().IsItemSelectShown());

  // This entry reads level 1 from its file, so its cells hold records. The loop below depends on
  // that, as it reads each item without a null check.
  Enter(1);
  Touch(4, 4);
  Touch(4, 4);
  panel().selectRow = 0;
  panel().selectCol = 0;
  session().itemSelect->ClickEntry(0);
  for (const auto& item : level().itemDataList) EXPECT_EQ(item->level, 0);  // as read back: no item
  // A touch at the grid's top-left corner (row 0, column 0) is no cell, not
  // a second touch of "nothing selected".
  panel().TouchGrid({-10, 10});
  EXPECT_FALSE(session().IsItemSelectShown());
}

// A new text restarts the two seconds. Counted from "first", 1.5 + 1.9 = 3.4 would be long past
// the limit, yet the message is still up; 0.1 more brings the time left to zero, and only a value
// below zero closes it.
TEST_F(SessionTest, AMessageStaysTwoSecondsFromItsLastText) {
  LevelManager& manager = Start();
  manager.ShowMessage("first");
  manager.Update(EditorFrame{1.5f});
  manager.ShowMessage("second");
  manager.Update(EditorFrame{1.9f});
  ASSERT_NE(manager._uiMessage, nullptr);
  EXPECT_EQ(manager._uiMessage->showText, "second");
  manager.Update(EditorFrame{0.1f});  // exactly 2 s: not below 0 yet
  ASSERT_NE(manager._uiMessage, nullptr);
  manager.Update(EditorFrame{0.05f});
  EXPECT_EQ(manager._uiMessage, nullptr);
  EXPECT_EQ(manager.canvas.IndexOf(nullptr), -1);
  EXPECT_EQ(messages_, (std::vector<std::string>{"first", "second"}));
}

// Save all writes the files in a fixed order; a file that cannot be written
// ends the save there, and the files after it keep what they held.
TEST(SessionSave, AFailingFileStopsTheFilesAfterIt) {
  const std::vector<std::string> order = {
      "Templates/TemplateGlobal.json",
      "Templates/TemplatePrivate1.json",
      "LevelList.json",
      "@LevelList.lua",
      "Levels/Level_1.json",
      "@Levels/Level_1.lua",
      "Spawn/SpawnActive.json",
      "Spawn/SpawnPassive.json",
  };
  // Each pass needs a fresh folder and manager. The manager is destroyed before its folder at the
  // end of a pass, which also frees the way for the next one, since a second live manager is
  // refused.
  for (std::size_t failing = 0; failing < order.size(); ++failing) {
    SCOPED_TRACE(order[failing]);
    engine::ConsoleCapture console(false);
    EditorFolder folder;
    editor_testing::WritePropTables(folder);
    const auto path = [&](const std::string& name) {
      return name[0] == '@' ? folder.lua() / name.substr(1) : folder.json() / name;
    };
    LevelManager manager;
    manager.editorMain().EnterLevel();
    manager.SaveData();  // every file once
    // With the files gone, existence alone shows which ones the second save reached. A directory
    // under the failing name cannot be opened for writing as a file. For failing = 2, files 0 and
    // 1 come back and 3 to 7 stay missing.
    for (const auto& name : order) fs::remove(path(name));
    fs::create_directory(path(order[failing]));

    try {
      manager.SaveData();
      ADD_FAILURE() << "the save succeeded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(path(order[failing]).string()), std::string::npos) << e.what();
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
      // The directory made above exists at this path, so the check would say nothing about a
      // written file.
      if (i == failing) continue;
      EXPECT_EQ(fs::exists(path(order[i])), i < failing) << order[i];
    }
  }
}

// SaveToTemplate holds the item while the name is asked for, and SaveTemplate files it and closes
// the dialog. The flag picks the list: true for the global one, false for that of the current
// level. The global template keeps the same item pointer, not a copy.
TEST_F(SessionTest, ANamedTemplateJoinsItsListAndThePanel) {
  StartIn();
  auto item = std::make_shared<ItemData>(301, 1);
  session().SaveToTemplate(item, true);
  ASSERT_NE(session()._saveToTemp, nullptr);
  session().SaveTemplate("big block");
  EXPECT_EQ(session()._saveToTemp, nullptr);
  session().SaveToTemplate(std::make_shared<ItemData>(1203, 2), false);
  session().SaveTemplate("corner");

  const auto& global = TemplateDataManager::Instance()->tempGlobal().templateList;
  ASSERT_EQ(global.size(), 1u);
  EXPECT_EQ(global[0]->itemData, item);
  ASSERT_EQ(panel().globalParent.size(), 1u);
  EXPECT_EQ(panel().globalParent[0]->TextName, "big block");
  EXPECT_EQ(panel().globalParent[0]->image->name, "box");
  ASSERT_EQ(panel().privateParent.size(), 1u);
  EXPECT_EQ(panel().privateParent[0]->TextLv, "Lv: 2");
  EXPECT_EQ(TemplateDataManager::Instance()->tempPrivate->templateList.size(), 1u);

  session().SaveData();
  EXPECT_EQ(ReadJson(folder_.json() / "Templates/TemplatePrivate1.json")["templateList"][0]["templateName"],
            "corner");
}

// The two tables are loaded independently, so either may be missing without harming the other.
// Each missing one is logged and the session still starts; without props the picker has no entries
// and names fall back to id and level.
TEST(SessionPropTables, AMissingTableIsLoggedAndActsEmpty) {
  struct Case {
    bool types, props;
  } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "types " << c.types << ", props " << c.props);
    engine::ConsoleCapture console(false);
    EditorFolder folder;
    if (c.types)
      fixtures::WriteFile(folder.json() / "configs/PropType.json", ToJsonText(editor_testing::SampleTypes()));
    if (c.props)
      fixtures::WriteFile(folder.json() / "configs/Prop.json", ToJsonText(editor_testing::SampleProps()));
    LevelManager manager;
    EXPECT_EQ(console.Contains(engine::LogType::Error, "没有找到PropType配置表!!"), !c.types);
    EXPECT_EQ(console.Contains(engine::LogType::Error, "没有找到propConfig配置表!!"), !c.props);
    EXPECT_EQ(manager.propType.ary.size(), c.types ? 3u : 0u);
    EXPECT_EQ(manager.GetPropName(1203, 3), c.props ? "tree" : "1203-3");

    manager.editorMain().EnterLevel();
    UIEditorLevel& panel = *manager.editorLevel;
    panel.TouchGrid(LevelManager::GetPosByRowCol(1, 1));
    panel.TouchGrid(LevelManager::GetPosByRowCol(1, 1));
    EXPECT_EQ(manager.itemSelect->entries.size(), c.props ? 7u : 0u);
    manager.SelectItem(1203, 1);  // a prop the table may lack is placed all the same
    panel.ShowBlockSpawnItem();
    EXPECT_NE(panel.ViewAt(1, 1), nullptr);
  }
}

// Unlike a missing table, a broken one makes the constructor throw. C++ runs no destructor for an
// object whose constructor threw, so the constructor itself must leave Instance null, or no later
// session could start.
TEST(SessionPropTables, AnUnreadableTableEndsTheStartAndLeavesNoSession) {
  engine::ConsoleCapture console(false);
  EditorFolder folder;
  fixtures::WriteFile(folder.json() / "configs/Prop.json", "{\"ary\": [");
  EXPECT_THROW(LevelManager{}, std::runtime_error);
  EXPECT_EQ(LevelManager::Instance(), nullptr);
  fs::remove(folder.json() / "configs/Prop.json");
  LevelManager manager;  // the file is gone: the table is empty
  // The refused second manager must not replace or clear the registered one, so Instance still has
  // to point to the first.
  EXPECT_THROW(LevelManager{}, std::logic_error);
  EXPECT_EQ(LevelManager::Instance(), &manager);
}

}  // namespace
