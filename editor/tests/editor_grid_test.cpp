/*
 * Drives the level panel as a user would, by placing, selecting, dragging and clicking, and checks
 * that three things stay in step: the level's item data, the state of its cells and the panel's
 * views. StartIn opens the level, and Place leaves its cell selected, so many steps act on the
 * cell placed last. Controls take two steps, the value first and then the handler, because the
 * tests call the handlers themselves. Tests about stored data save it, restart the editor and then
 * open the level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/level_data_manager.h"
#include "editor/level_manager.h"
#include "editor/template_data_manager.h"
#include "editor/ui_editor_level.h"
#include "editor/ui_editor_main.h"
#include "editor/ui_item_right.h"
#include "editor/ui_item_select.h"
#include "editor_session_support.h"

namespace {

using namespace ZuFramework::Editor;
using editor_testing::SessionTest;

class GridTest : public SessionTest {
 protected:
  // Counts the cells drawn as part of the board. The starting level shows 63, which is 9 rows of
  // 7.
  int BasesShown() {
    int shown = 0;
    for (bool base : panel().gridBase) shown += base ? 1 : 0;
    return shown;
  }
};

// The drop rule, one case a target: each starts from the same level, with a
// seed at (2, 2) being dragged.
TEST_F(GridTest, DropRule) {
  enum class Setup { Plain, TargetSelected, PickerClosedOnTarget, LevelZeroOnTarget };
  // Swap exchanges two items, Move leaves the source cell Empty, Back changes nothing, and Picker
  // is a Move that also opens the item picker.
  enum class Result { Swap, Move, Back, Picker };
  struct Case {
    const char* name;
    int row, col;
    Setup setup;
    Result result;
  } cases[] = {
      {"onto an item", 2, 3, Setup::Plain, Result::Swap},
      {"onto an empty cell", 3, 3, Setup::Plain, Result::Move},
      {"onto the selected empty cell", 3, 3, Setup::TargetSelected, Result::Picker},
      {"onto an Item cell left without a choice", 4, 4, Setup::PickerClosedOnTarget, Result::Move},
      {"onto an Item cell whose item has level 0", 4, 4, Setup::LevelZeroOnTarget, Result::Move},
      {"onto a None cell", 10, 1, Setup::Plain, Result::Back},
      {"onto its own cell", 2, 2, Setup::Plain, Result::Back},
      {"above the grid", 0, 5, Setup::Plain, Result::Back},
      {"right of the grid", 2, 14, Setup::Plain, Result::Back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartIn();
    Place(2, 2, 1203, 1);
    Place(2, 3, 1203, 2);
    // The pointers are kept so the checks can tell that the same objects moved, not equal copies.
    const auto seed = level().GetItemData(2, 2);
    const auto sprout = level().GetItemData(2, 3);
    UIItemRight* dragged = panel().ViewAt(2, 2);
    UIItemRight* other = panel().ViewAt(2, 3);
    if (c.setup == Setup::TargetSelected) Select(c.row, c.col);
    if (c.setup == Setup::PickerClosedOnTarget) {
      // Leaves the target in state Item without an item. The selection then moves to (5, 5), since
      // a drop on a selected cell would open the picker and no longer be a plain Move.
      Select(c.row, c.col);
      panel().GridTypeChanged(2);  // Item: the picker opens
      session().itemSelect->ExitSelect();
      Select(5, 5);
    }
    if (c.setup == Setup::LevelZeroOnTarget) {
      // Writing to the level data directly makes no view, so the drop finds an item in the data
      // but nothing drawn there.
      level().SetItemData(c.row, c.col, std::make_shared<ItemData>(0, 0));  // as a read-back level holds
    }
    const bool pickerBefore = session().IsItemSelectShown();
    Drag(2, 2, c.row, c.col);

    switch (c.result) {
      case Result::Swap:
        EXPECT_EQ(level().GetItemData(2, 2), sprout);
        EXPECT_EQ(level().GetItemData(2, 3), seed);
        EXPECT_EQ(StateAt(2, 2), GridState::Item);
        EXPECT_EQ(StateAt(2, 3), GridState::Item);
        EXPECT_EQ(panel().ViewAt(2, 3), dragged);
        EXPECT_EQ(panel().ViewAt(2, 2), other);
        EXPECT_EQ(other->rectTrans, LevelManager::GetPosByRowCol(2, 2));
        EXPECT_EQ(panel().selectItemData, seed);
        break;
      case Result::Move:
      // Picker shares the checks of Move and differs just in whether the picker is open
      // afterwards.
      case Result::Picker:
        EXPECT_EQ(level().GetItemData(2, 2), nullptr);
        EXPECT_EQ(StateAt(2, 2), GridState::Empty);
        EXPECT_EQ(level().GetItemData(c.row, c.col), seed);
        EXPECT_EQ(StateAt(c.row, c.col), GridState::Item);
        EXPECT_EQ(panel().ViewAt(c.row, c.col), dragged);
        EXPECT_EQ(panel().ViewAt(2, 2), nullptr);
        EXPECT_EQ(session().IsItemSelectShown(), c.result == Result::Picker);
        if (c.result == Result::Picker) {
          // Shows that the drop opened the picker, not the earlier selection of the target.
          EXPECT_FALSE(pickerBefore);
        }
        break;
      case Result::Back:
        EXPECT_EQ(level().GetItemData(2, 2), seed);
        EXPECT_EQ(panel().ViewAt(2, 2), dragged);
        break;
    }
    // Holds for every result, Back included: the view snaps to the position of the cell it now
    // belongs to, and the panel finds it under that cell.
    EXPECT_EQ(dragged->rectTrans, LevelManager::GetPosByRowCol(dragged->row, dragged->col));
    EXPECT_EQ(panel().ViewAt(dragged->row, dragged->col), dragged);
    EXPECT_FALSE(dragged->dragging);
    EXPECT_TRUE(panel().itemParent.IsLast(dragged));
    // Two views were placed and two must remain, so a drop neither creates nor loses one. The
    // dragged view is last in the parent.
    EXPECT_EQ(panel().itemParent.size(), 2u);
    // The session is destroyed before the editor restarts, so the next case opens a level without
    // the items of this one.
    session_.reset();
    editor_testing::RestartEditor();
  }
}

TEST_F(GridTest, AClickSelectsTheViewsCellAndASecondOpensThePicker) {
  StartIn();
  Place(2, 2, 301, 1);
  // Place selected (2, 2), and a click on a selected cell opens the picker. Moving the selection
  // away makes the first click below a plain selection.
  Select(5, 5);
  EXPECT_FALSE(panel().uiItemInfo.hasItem);
  UIItemRight& view = *panel().ViewAt(2, 2);
  view.OnPointerDown();
  view.OnPointerUp();
  EXPECT_EQ(panel().selectRow, 2);
  EXPECT_EQ(panel().rowText, "Row: 2");
  EXPECT_EQ(panel().colText, "Col: 2");
  EXPECT_EQ(panel().selectTrans, LevelManager::GetPosByRowCol(2, 2));
  EXPECT_EQ(panel().selectItemData, view._itemData);
  EXPECT_TRUE(panel().uiItemInfo.hasItem);
  EXPECT_EQ(panel().uiItemInfo._itemData, view._itemData);
  EXPECT_EQ(panel().uiItemInfo.IDText, "ID:301");
  EXPECT_FALSE(session().IsItemSelectShown());
  view.OnPointerDown();
  view.OnPointerUp();
  EXPECT_TRUE(session().IsItemSelectShown());
}

TEST_F(GridTest, SizeChangesMoveCellsOnAndOffTheBoard) {
  StartIn();
  EXPECT_EQ(BasesShown(), 63);
  Place(8, 2, 1203, 3);
  UIItemRight* tree = panel().ViewAt(8, 2);

  panel().fieldMaxRow.text = "5";
  panel().fieldMaxRowChanged();
  EXPECT_EQ(BasesShown(), 35);
  // Empty cells beyond row 5 turn to None, and 5 rows of 7 leave 35 bases.
  for (int row = 6; row <= 9; ++row) EXPECT_EQ(StateAt(row, 1), GridState::None) << row;
  EXPECT_EQ(panel().ViewAt(8, 2), tree);  // an item off the board keeps its view and data
  EXPECT_EQ(level().GetItemData(8, 2)->level, 3);

  panel().fieldMaxRow.text = "9";
  panel().fieldMaxRowChanged();
  EXPECT_EQ(BasesShown(), 63);
  for (int row = 6; row <= 9; ++row) EXPECT_EQ(StateAt(row, 1), GridState::Empty) << row;
  // Growing the board looks at the item data: a cell that still holds an item comes back as Item,
  // the others as Empty. Row 10 lies past the new limit of 9 and stays None.
  EXPECT_EQ(StateAt(8, 2), GridState::Item);
  EXPECT_EQ(StateAt(10, 1), GridState::None);
  Place(3, 3, 1300, 1);
  Drag(3, 3, 8, 2);  // a swap: the tree is not overwritten
  EXPECT_EQ(level().GetItemData(3, 3)->itemID, 1203);
  EXPECT_EQ(level().GetItemData(8, 2)->itemID, 1300);

  // None of these texts may change the column count, which stays 7. They include an empty text,
  // trailing characters, a fraction and a number too large for a 32-bit int.
  for (const char* text : {"7x", "", "x", "7.5", "99999999999", " 7"}) {
    SCOPED_TRACE(text);
    panel().fieldMaxCol.text = text;
    panel().fieldMaxColChanged();
    EXPECT_EQ(level().maxCol, 7);
    EXPECT_EQ(BasesShown(), 63);
  }
  // A leading plus sign is accepted, giving 9 rows of 13, or 117 bases.
  panel().fieldMaxCol.text = "+13";
  panel().fieldMaxColChanged();
  EXPECT_EQ(BasesShown(), 9 * 13);
  // Zero is a valid size. Every cell becomes None, including (3, 3) and (8, 2), which still have
  // items.
  panel().fieldMaxRow.text = "0";
  panel().fieldMaxRowChanged();
  EXPECT_EQ(BasesShown(), 0);
  for (const auto& cell : level().gridList) EXPECT_EQ(cell.state, GridState::None);
}

TEST_F(GridTest, ZoomStepsStopAtOneAndTwo) {
  AreaScale scale{1.2f, 1.2f, 1};
  // Ten steps are more than the way from 1.2 down to 1 needs, so the later ones must stay at the
  // lower limit.
  for (int i = 0; i < 10; ++i) scale = UIEditorLevel::ZoomStep(scale, -1);
  EXPECT_EQ(scale.x, 1.0f);
  EXPECT_EQ(scale.y, 1.0f);
  // The z given as 1 ends at 0: a step does not carry it along.
  EXPECT_EQ(scale.z, 0.0f);
  // A full step from 1.98 would pass 2, so the result is held at exactly 2.
  EXPECT_EQ(UIEditorLevel::ZoomStep({1.98f, 1.98f, 1}, 1).x, 2.0f);
  // The size of the wheel movement does not matter, just its sign: 0.1 gives the same 0.05 as a
  // whole unit does, and 0 gives no step.
  EXPECT_FLOAT_EQ(UIEditorLevel::ZoomStep({1.5f, 1.5f, 1}, 0.1f).x, 1.55f);
  EXPECT_EQ(UIEditorLevel::ZoomStep({1.5f, 1.5f, 1}, 0).x, 1.5f);

  StartIn();
  session().Update(EditorFrame{0, "", 1});
  session().Update(EditorFrame{0, "", 1});
  // Two wheel frames of 0.05 each take the panel from 1 to 1.1.
  EXPECT_FLOAT_EQ(panel().rightTrans.localScale.x, 1.1f);
  panel().DragRight({40, -12});
  EXPECT_EQ(panel().rightTrans.localPosition, (GridPoint{40, -12}));
}

TEST_F(GridTest, AReadBackLevelShowsOnlyItemsWithALevel) {
  LevelDataManager& levels = *LevelDataManager::Instance();
  levels.levelList().lvList = {"Level 1"};
  levels.levelList().SaveData();
  levels.LoadLevelData(1);
  levels.curLevelData->SetItemData(1, 1, std::make_shared<ItemData>(1203, 2));
  // The level of this item is 0. It is saved like the other one, but must get no view when the
  // level is opened again.
  levels.curLevelData->SetItemData(1, 2, std::make_shared<ItemData>(1203, 0));
  levels.curLevelData->SaveData();
  // Forgets the level in memory, so StartIn has to read the files just written.
  editor_testing::RestartEditor();

  StartIn();
  int views = 0;
  for (const auto& view : panel().itemList) views += view ? 1 : 0;
  EXPECT_EQ(views, 1);
  ASSERT_NE(panel().ViewAt(1, 1), nullptr);
  EXPECT_EQ(panel().ViewAt(1, 1)->icon, std::nullopt);  // "sprout" is in no atlas
  // The cell keeps the state Item although nothing is drawn in it; the state alone does not
  // promise a view.
  EXPECT_EQ(StateAt(1, 2), GridState::Item);
  EXPECT_EQ(panel().ViewAt(1, 2), nullptr);
}

TEST_F(GridTest, TemplatesArePlacedAsCopiesAndDeletedById) {
  TemplateGlobal& global = TemplateDataManager::Instance()->tempGlobal();
  global.SaveTemplate("web seed", std::make_shared<ItemData>(1203, 1));
  global.templateList[0]->itemData->hasSpiderWeb = true;
  global.SaveTemplate("stone", std::make_shared<ItemData>(1300, 1));
  TemplateDataManager::Instance()->SaveData();
  // After the restart both templates come from the file, spider web included.
  editor_testing::RestartEditor();
  StartIn();
  ASSERT_EQ(panel().globalParent.size(), 2u);
  const TemplateItemView& webSeed = *panel().globalParent[0];
  EXPECT_EQ(webSeed.TextID, "ID:1203");
  EXPECT_TRUE(webSeed.ImageSpiderWeb);

  panel().ClickTemplate(webSeed);  // nothing selected yet
  for (const auto& item : level().itemDataList) EXPECT_EQ(item, nullptr);

  Select(4, 2);
  panel().ClickTemplate(webSeed);
  const auto placed = level().GetItemData(4, 2);
  ASSERT_NE(placed, nullptr);
  // A placed item is a copy, so later edits to the cell leave the template as it was.
  EXPECT_NE(placed, webSeed.data->itemData);
  EXPECT_TRUE(placed->hasSpiderWeb);
  EXPECT_TRUE(panel().ViewAt(4, 2)->spriderWeb);

  // The id is taken before the delete, because afterwards globalParent has one element and index 1
  // is gone.
  const int stoneId = panel().globalParent[1]->data->templateID;
  panel().ClickTemplateDelete(*panel().globalParent[1]);
  ASSERT_EQ(panel().globalParent.size(), 1u);
  ASSERT_EQ(TemplateDataManager::Instance()->tempGlobal().templateList.size(), 1u);
  EXPECT_NE(TemplateDataManager::Instance()->tempGlobal().templateList[0]->templateID, stoneId);
}

TEST_F(GridTest, CellTypeAndNoCellToggle) {
  StartIn();
  // The argument is the index of the type choice: 0 makes a None cell, 1 an Empty one, 2 an Item
  // one. Without a selection, both this and the toggle report a message and change no cell.
  panel().GridTypeChanged(0);
  panel().toggleGridNull.isOn = true;
  panel().ToggleGridNullChanged();
  EXPECT_EQ(messages_, (std::vector<std::string>{"Nothing selected yet", "Nothing selected yet"}));
  for (const auto& cell : level().gridList) EXPECT_NE(cell.state, GridState::Item);

  const int base = LevelManager::GetIdxByRowCol(3, 3);
  Place(3, 3, 1203, 1);
  panel().toggleGridNull.isOn = true;
  // Turning a cell into None also removes its item, its view and its base; turning the toggle off
  // brings back an Empty cell, not the item.
  panel().ToggleGridNullChanged();
  EXPECT_EQ(StateAt(3, 3), GridState::None);
  EXPECT_EQ(level().GetItemData(3, 3), nullptr);
  EXPECT_EQ(panel().ViewAt(3, 3), nullptr);
  EXPECT_FALSE(panel().gridBase[base]);
  panel().toggleGridNull.isOn = false;
  panel().ToggleGridNullChanged();
  EXPECT_EQ(StateAt(3, 3), GridState::Empty);
  EXPECT_TRUE(panel().gridBase[base]);

  Place(3, 3, 1203, 1);
  // Clears the info panel first, so the next checks prove that choosing Item showed the existing
  // item again.
  panel().uiItemInfo.ShowDefaultInfo();
  panel().GridTypeChanged(2);  // an item with a level: shown, no picker
  EXPECT_TRUE(panel().uiItemInfo.hasItem);
  EXPECT_EQ(panel().uiItemInfo._itemData, level().GetItemData(3, 3));
  EXPECT_FALSE(session().IsItemSelectShown());
  panel().GridTypeChanged(1);
  EXPECT_EQ(StateAt(3, 3), GridState::Empty);
  EXPECT_EQ(panel().ViewAt(3, 3), nullptr);
  EXPECT_FALSE(panel().uiItemInfo.hasItem);
  panel().GridTypeChanged(0);
  EXPECT_EQ(StateAt(3, 3), GridState::None);
  EXPECT_FALSE(panel().gridBase[base]);
  Select(3, 4);
  // Selecting a cell sets the toggle to match that cell: off for (3, 4), on again for the None
  // cell (3, 3).
  EXPECT_FALSE(panel().toggleGridNull.isOn);
  Select(3, 3);
  EXPECT_TRUE(panel().toggleGridNull.isOn);  // shown without its action: the cell stays None
  EXPECT_EQ(StateAt(3, 3), GridState::None);
  panel().GridTypeChanged(2);  // no item: the picker
  EXPECT_TRUE(session().IsItemSelectShown());
  EXPECT_TRUE(panel().gridBase[base]);
  // The state is already Item while the picker is open, before anything has been chosen. Closing
  // the picker now would leave the cell without an item.
  EXPECT_EQ(StateAt(3, 3), GridState::Item);
}

TEST_F(GridTest, BlockOverlaysShowTheFirstSpawnEntryOfBlocksOnly) {
  StartIn();
  Place(1, 1, 301, 1);
  auto entry = std::make_shared<ItemData>(1203, 3);
  entry->hasSpiderWeb = true;
  session().AddSpawnItem(entry);  // the spawn-entry panel's result for the selected block
  ASSERT_EQ(panel().uiItemInfo.spawnItemParent.size(), 1u);
  EXPECT_EQ(panel().uiItemInfo.spawnItemParent[0]->_itemData, entry);
  Place(1, 2, 302, 1);  // a block without entries
  Place(1, 3, 1203, 1);
  session().AddSpawnItem(std::make_shared<ItemData>(1300, 1));  // entries, but not a block

  // Works as a switch: this call puts the overlays on, and the same call at the end of the test
  // takes them off.
  panel().ShowBlockSpawnItem();
  ASSERT_NE(panel().ViewAt(1, 1)->blockSpawnItem, nullptr);
  const UIItemRightSpawnItem& overlay = *panel().ViewAt(1, 1)->blockSpawnItem;
  EXPECT_EQ(overlay._itemData, entry);
  EXPECT_TRUE(overlay.spriderWeb);
  // The overlay shows the icon of the entry, a level 3 item, not that of the block under it.
  EXPECT_EQ(overlay.icon->name, "tree");
  EXPECT_EQ(panel().ViewAt(1, 2)->blockSpawnItem, nullptr);
  EXPECT_EQ(panel().ViewAt(1, 3)->blockSpawnItem, nullptr);

  Select(1, 1);
  // Marks the edited entry as belonging to a block, the state that clicking an entry in the info
  // panel also sets.
  session().spawnState = SpawnState::Block;
  session().RemoveSpawnItem(entry);
  // With the old entry removed, the new one is first in the list, so the overlay must change to
  // 1300. It is looked up through the view again, not through the earlier reference.
  session().AddSpawnItem(std::make_shared<ItemData>(1300, 1));
  EXPECT_EQ(panel().ViewAt(1, 1)->blockSpawnItem->_itemData->itemID, 1300);  // set again while shown
  panel().ShowBlockSpawnItem();
  EXPECT_EQ(panel().ViewAt(1, 1)->blockSpawnItem, nullptr);
}

TEST_F(GridTest, BlockChangeAndWebReachTheSelectedView) {
  StartIn();
  Place(2, 2, 301, 1);
  // Offers a single candidate, so entry 0 is the block with id 302. Clicking it also closes the
  // pop-up.
  session().ShowBlockChange({editor_testing::SampleProps().ary[5]});
  ASSERT_NE(session().blockChange, nullptr);
  session().blockChange->ClickEntry(0);
  EXPECT_EQ(session().blockChange, nullptr);
  EXPECT_EQ(level().GetItemData(2, 2)->itemID, 302);
  EXPECT_EQ(panel().ViewAt(2, 2)->icon, std::nullopt);  // "302-1" is in no atlas
  EXPECT_EQ(panel().uiItemInfo.IDText, "ID:302");

  panel().selectItemData->hasSpiderWeb = true;
  session().ChangeSpiderWeb();
  EXPECT_TRUE(panel().ViewAt(2, 2)->spriderWeb);
  panel().selectItemData->itemID = 1203;
  // The id was edited directly in the data; this call carries the change to the view, which then
  // shows the icon for 1203 at level 1.
  session().ChangeRightItemIcon();
  EXPECT_EQ(panel().ViewAt(2, 2)->icon->name, "seed");

  Select(5, 5);  // no view there: nothing to change
  session().ChangeSpiderWeb();
  session().ChangeRightItemIcon();
  session().BlockChangeDone(301, 1);
}

TEST_F(GridTest, RenamingWritesTheListAndBackToMainSavesTheLevel) {
  StartIn();
  panel().ifLevelName.text = "Forest";
  panel().LevelNameChanged();
  // No save was asked for: the rename alone must have written the new name to the JSON and the Lua
  // file.
  EXPECT_EQ(Json::parse(fixtures::ReadFile(folder_.json() / "LevelList.json"))["lvList"][0], "Forest");
  EXPECT_NE(fixtures::ReadFile(folder_.lua() / "LevelList.lua").find("\"Forest\""), std::string::npos);
  Place(1, 1, 1300, 1);
  // Leaving for the main panel saves the level, so the item placed just before has to be in the
  // file.
  panel().BackToMain();
  EXPECT_EQ(session().editorLevel, nullptr);
  const Json saved = Json::parse(fixtures::ReadFile(folder_.json() / "Levels/Level_1.json"));
  EXPECT_EQ(saved["itemDataList"][0]["itemID"], 1300);
  // Cell (1, 1) is index 0 in both lists. An Item cell is stored as 1, while the type choice for
  // Item has index 2, so the two numberings must not be mixed.
  EXPECT_EQ(saved["gridList"][0]["state"], 1);
}

}  // namespace
