/*
 * Tests the item info panel together with the pop-ups it opens, and the mask shown over the
 * editor. A test selects or places an item, sets a control and calls its handler, then checks the
 * panel's texts, the shared ItemData and the view in the grid. Pop-ups belong to the session: a
 * panel call opens one, the test fills it in and confirms, and the result goes to the selected
 * cell or to a template list. Refused actions are recognised by the text collected in messages_.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/level_manager.h"
#include "editor/spawn_item_info.h"
#include "editor/template_data_manager.h"
#include "editor/ui_editor_level.h"
#include "editor/ui_item_info.h"
#include "editor/ui_item_select.h"
#include "editor/ui_mask.h"
#include "editor/ui_save_to_template.h"
#include "editor_session_support.h"

namespace {

using namespace ZuFramework::Editor;
using editor_testing::SessionTest;

class ItemPanelTest : public SessionTest {
 protected:
  UIItemInfo& info() { return panel().uiItemInfo; }

  // A new entry for the selected block through the panel's add button and
  // the spawn-entry pop-up.
  void AddBlockEntry(int id, int level, int weight) {
    info().ShowSpawnItemInfo();
    // ASSERT_NE leaves this helper but not the test that called it, so the caller goes on after a
    // failure here.
    ASSERT_NE(session()._spawnItemInfo, nullptr);
    session()._spawnItemInfo->SelectSpawnItem(id, level);
    session()._spawnItemInfo->ifWeight.text = std::to_string(weight);
    session()._spawnItemInfo->Sure();
  }
  // Reads the labels as shown and calculates nothing, so it also reveals labels that have not been
  // refreshed.
  std::vector<std::string> Ratios() {
    std::vector<std::string> ratios;
    for (const auto& view : info().spawnItemParent) ratios.push_back(view->TextRatio);
    return ratios;
  }
};

TEST_F(ItemPanelTest, ShowsTheSelectedItemAndItsBlockControls) {
  StartIn();
  EXPECT_EQ(info().dpItemType.options(), (std::vector<std::string>{"Normal", "Spawner", "Block"}));
  EXPECT_EQ(info().IDText, "ID:");
  EXPECT_FALSE(info().hasItem);

  Place(2, 2, 1203, 2);
  EXPECT_TRUE(info().hasItem);
  EXPECT_EQ(info().IDText, "ID:1203");
  EXPECT_EQ(info().nameText, "Name:prop 1203");
  EXPECT_EQ(info().dpItemLevel.options(), (std::vector<std::string>{"1", "2", "3"}));
  // Dropdown values are indexes from 0, so level 2 is value 1.
  EXPECT_EQ(info().dpItemLevel.value(), 1);
  EXPECT_EQ(info().dpItemType.value(), 0);
  EXPECT_FALSE(info().scrollSpawn);
  EXPECT_FALSE(info().buttonBlockChange);

  Place(3, 3, 301, 1);
  EXPECT_EQ(info().dpItemType.value(), 2);
  EXPECT_TRUE(info().scrollSpawn);
  EXPECT_TRUE(info().buttonBlockChange);
  EXPECT_EQ(info().icon->name, "box");
  Select(2, 2);  // a non-block hides both again
  EXPECT_FALSE(info().scrollSpawn);
  EXPECT_FALSE(info().buttonBlockChange);
  Select(3, 3);
  Select(4, 4);  // an empty cell: the default view hides both too
  EXPECT_FALSE(info().hasItem);
  EXPECT_FALSE(info().scrollSpawn);
  EXPECT_FALSE(info().buttonBlockChange);
  EXPECT_EQ(info().icon, std::nullopt);

  // No prop has the id 77, so the panel falls back to its default view and reports the id and
  // level.
  info().ShowItem(std::make_shared<ItemData>(77, 2));
  EXPECT_FALSE(info().hasItem);
  EXPECT_EQ(messages_, std::vector<std::string>{"No prop data found for id 77, level 2"});
}

TEST_F(ItemPanelTest, LevelAndWebChangesReachTheItemAndItsView) {
  StartIn();
  // With no item shown the dropdown is filled by hand, so that there is a value 1 for the handler
  // to reset to 0.
  info().dpItemLevel.AddOptions({"1", "2"});
  info().dpItemLevel.SetValueWithoutNotify(1);
  info().ItemLevelChanged();
  info().spiderWeb.isOn = true;
  info().ToggleSpiderWebChanged();
  EXPECT_EQ(info().dpItemLevel.value(), 0);
  EXPECT_FALSE(info().spiderWeb.isOn);
  EXPECT_EQ(messages_, (std::vector<std::string>{"No item", "No item"}));

  Place(2, 2, 1203, 1);
  // Index 2 stands for level 3. The change must reach the item, the panel's icon and the icon in
  // the grid.
  info().dpItemLevel.SetValueWithoutNotify(2);
  info().ItemLevelChanged();
  EXPECT_EQ(level().GetItemData(2, 2)->level, 3);
  EXPECT_EQ(info().icon->name, "tree");
  EXPECT_EQ(panel().ViewAt(2, 2)->icon->name, "tree");
  info().spiderWeb.isOn = true;
  info().ToggleSpiderWebChanged();
  EXPECT_TRUE(level().GetItemData(2, 2)->hasSpiderWeb);
  EXPECT_TRUE(panel().ViewAt(2, 2)->spriderWeb);
}

TEST_F(ItemPanelTest, ATypeChoiceRemovesTheItemAndOffersThatType) {
  // Written before StartIn so the panel offers these types instead of the usual three. Index 1 is
  // now Block and index 2 is Currency.
  fixtures::WriteFile(folder_.json() / "configs/PropType.json",
                      R"({"ary": [{"typeID": 101, "typeDesc": "Normal"}, {"typeID": 301, "typeDesc": "Block"},
                                  {"typeID": 901, "typeDesc": "Currency"}]})");
  StartIn();
  info().ItemTypeChanged();
  EXPECT_EQ(messages_, std::vector<std::string>{"Nothing selected yet"});

  Place(2, 2, 1203, 1);
  info().dpItemType.SetValueWithoutNotify(1);
  info().ItemTypeChanged();
  EXPECT_EQ(level().GetItemData(2, 2), nullptr);
  EXPECT_EQ(panel().ViewAt(2, 2), nullptr);
  ASSERT_TRUE(session().IsItemSelectShown());
  ASSERT_EQ(session().itemSelect->entries.size(), 2u);
  // The offered props are the two blocks, 301 and 302. Entry 1 puts 302 into the cell that was
  // just emptied.
  EXPECT_EQ(session().itemSelect->entries[0].propID, 301);
  session().itemSelect->ClickEntry(1);
  EXPECT_EQ(level().GetItemData(2, 2)->itemID, 302);

  info().dpItemType.SetValueWithoutNotify(2);
  info().ItemTypeChanged();  // the item goes, but no prop has that type
  // The item is removed before the search for props, so an empty result does not bring it back.
  EXPECT_EQ(level().GetItemData(2, 2), nullptr);
  EXPECT_EQ(messages_.back(), "There are no props of this type");
}

TEST_F(ItemPanelTest, BlockChangeAndDeleteNeedTheirItem) {
  StartIn();
  info().DeleteItem();
  info().ShowAllItems();
  EXPECT_EQ(messages_, (std::vector<std::string>{"Nothing selected yet", "Nothing selected yet"}));
  // Without a selection, asking for all items reports a message and does not even create the
  // picker.
  EXPECT_EQ(session().itemSelect, nullptr);

  Place(2, 2, 301, 1);
  info().BlockChange();
  ASSERT_NE(session().blockChange, nullptr);
  ASSERT_EQ(session().blockChange->entries.size(), 2u);
  // The candidates include the current block: entry 1 is 302, and entry 0 later leads back to 301.
  session().blockChange->ClickEntry(1);
  EXPECT_EQ(level().GetItemData(2, 2)->itemID, 302);
  EXPECT_EQ(info().IDText, "ID:302");
  EXPECT_EQ(info().nameText, "Name:prop 302");
  EXPECT_EQ(info().icon, std::nullopt);  // "302-1" is in no atlas
  info().BlockChange();
  session().blockChange->ClickEntry(0);
  EXPECT_EQ(info().icon->name, "box");

  info().ShowAllItems();
  EXPECT_TRUE(session().IsItemSelectShown());
  info().DeleteItem();
  EXPECT_EQ(level().GetItemData(2, 2), nullptr);
  EXPECT_EQ(panel().ViewAt(2, 2), nullptr);
  EXPECT_FALSE(info().hasItem);
}

TEST_F(ItemPanelTest, ABlocksSpawnListIsEditedThroughThePopUp) {
  StartIn();
  Place(2, 2, 301, 1);
  AddBlockEntry(1203, 1, 1);
  AddBlockEntry(1300, 1, 1);
  AddBlockEntry(1203, 3, 2);
  // Each ratio is the weight divided by the sum: weights 1, 1 and 2 add up to 4, giving 25%, 25%
  // and 50%.
  EXPECT_EQ(Ratios(), (std::vector<std::string>{"25.00%", "25.00%", "50.00%"}));
  const auto block = level().GetItemData(2, 2);
  ASSERT_EQ(block->spawnList.size(), 3u);
  EXPECT_EQ(info().spawnItemParent[2]->TextLv, "Lv: 3");
  EXPECT_EQ(info().spawnItemParent[2]->image->name, "tree");

  // A change moves the entry to the end of the block's list.
  const auto first = block->spawnList[0];
  info().ClickSpawnItem(*info().spawnItemParent[0]);
  EXPECT_EQ(session().spawnState, SpawnState::Block);
  ASSERT_NE(session()._spawnItemInfo, nullptr);
  session()._spawnItemInfo->ifWeight.text = "4";
  session()._spawnItemInfo->Sure();
  EXPECT_EQ(block->spawnList.back(), first);
  // The order is now 1, 2, 4 with a sum of 7: 1/7 is 14.29%, 2/7 is 28.57% and 4/7 is 57.14%.
  EXPECT_EQ(Ratios(), (std::vector<std::string>{"14.29%", "28.57%", "57.14%"}));

  info().spawnItemParent[0]->InputFieldWeight.text = "-1";
  info().SpawnItemWeightChanged(*info().spawnItemParent[0]);
  EXPECT_EQ(messages_, std::vector<std::string>{"Weight cannot be negative"});
  info().spawnItemParent[0]->InputFieldWeight.text = "0";
  info().SpawnItemWeightChanged(*info().spawnItemParent[0]);
  // The refused -1 changed nothing. A weight of 0 is allowed and leaves a sum of 6, so 2 and 4
  // give 33.33% and 66.67%.
  EXPECT_EQ(Ratios(), (std::vector<std::string>{"0.00%", "33.33%", "66.67%"}));

  info().ClickSpawnItemDelete(*info().spawnItemParent[1]);
  EXPECT_EQ(block->spawnList.size(), 2u);
  EXPECT_EQ(Ratios(), (std::vector<std::string>{"0.00%", "66.67%"}));  // until the list is rebuilt
  info().InitSpawnItemList();
  // The entry of weight 2 is gone, so after the rebuild the remaining weights 0 and 4 give 0% and
  // 100%.
  EXPECT_EQ(Ratios(), (std::vector<std::string>{"0.00%", "100.00%"}));
}

TEST_F(ItemPanelTest, TemplatesStoreACopyOfTheItemLastShown) {
  StartIn();
  info().SaveToGlobalTemplate();
  EXPECT_EQ(messages_, std::vector<std::string>{"Nothing selected yet"});
  Select(4, 4);
  // A cell is selected, so no message appears, but there is no item to store and no pop-up opens.
  info().SaveToGlobalTemplate();  // no item shown yet: nothing happens
  EXPECT_EQ(session()._saveToTemp, nullptr);

  Place(2, 2, 301, 1);
  AddBlockEntry(1300, 1, 2);
  const auto block = level().GetItemData(2, 2);
  Select(4, 4);  // the default view; the block is still the item last shown
  EXPECT_FALSE(info().hasItem);
  info().SaveToPrivateTemplate();
  ASSERT_NE(session()._saveToTemp, nullptr);
  EXPECT_FALSE(session().saveToGlobal);
  // An empty name is allowed: the template is stored under it, with a warning in the log.
  session()._saveToTemp->tempName.text = "";
  session()._saveToTemp->SaveTemplte();
  EXPECT_EQ(session()._saveToTemp, nullptr);
  EXPECT_TRUE(console_.Contains(engine::LogType::Warning, "Template name is empty"));

  const auto& list = TemplateDataManager::Instance()->tempPrivate->templateList;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->templateName, "");
  EXPECT_NE(list[0]->itemData, block);
  EXPECT_EQ(list[0]->itemData->itemID, 301);
  ASSERT_EQ(list[0]->itemData->spawnList.size(), 1u);
  // The copy is deep: the spawn entries are new objects too, so editing the block later leaves the
  // template unchanged.
  EXPECT_NE(list[0]->itemData->spawnList[0], block->spawnList[0]);
  ASSERT_EQ(panel().privateParent.size(), 1u);

  Select(2, 2);
  info().SaveToGlobalTemplate();
  session()._saveToTemp->tempName.text = "crate";
  session()._saveToTemp->SaveTemplte();
  // Saving also refreshes the panel, which lists the new template at once.
  ASSERT_EQ(panel().globalParent.size(), 1u);
  EXPECT_EQ(panel().globalParent[0]->TextName, "crate");
}

TEST(Mask, ItsTextCyclesThroughThreeMarksEachSecond) {
  UIMask mask;
  mask.Update(0.6f);  // not shown: nothing moves
  EXPECT_EQ(mask.aniTime, 0);
  mask.Show("Saving");
  // Steps of 0.3 s reach 0.3, 0.6, 0.9 and 1.2. A mark is added past each quarter second, and
  // passing one second clears the marks and restarts the time at 0, so the fifth step shows one
  // mark again.
  const char* const shown[] = {"Saving.", "Saving..", "Saving...", "Saving", "Saving.", "Saving.."};
  for (const char* text : shown) {
    mask.Update(0.3f);
    EXPECT_EQ(mask.showText, text);
  }
  mask.Update(0.1f);  // 0.7 s: two marks still
  EXPECT_EQ(mask.showText, "Saving..");
  mask.Hide();
  EXPECT_FALSE(mask.active);
  mask.Update(0.3f);
  // A hidden mask ignores the time and keeps its last text.
  EXPECT_EQ(mask.showText, "Saving..");

  UIMask fresh;
  fresh.Show("x");
  fresh.Update(0.2f);  // up to 0.25 s the text is left as it was
  EXPECT_EQ(fresh.showText, "");
}

TEST_F(SessionTest, TheSessionTicksItsMask) {
  Start();
  session().ShowMask("");
  ASSERT_NE(session().mask, nullptr);
  EXPECT_FALSE(session().mask->isShow);  // made, never shown with a text
  session().mask->Show("Busy");
  session().Update(EditorFrame{0.3f});
  // The session passes its frame time of 0.3 s on to the mask, which is enough for one mark.
  EXPECT_EQ(session().mask->showText, "Busy.");
  session().HideMask();
  EXPECT_EQ(session().mask, nullptr);
}

}  // namespace
