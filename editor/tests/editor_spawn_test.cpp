/*
 * Drives the spawner panel and its entry pop-up by calling their handlers directly on a session,
 * then reads back views, records, messages and saved JSON. Most tests open the panel, select a
 * spawner and add entries in that order, because an add button needs a selection and opens the
 * pop-up that Confirm fills in. The records live in SpawnDataManager's instance, outside the
 * session, so a test that needs fresh tables resets session_ and also calls RestartEditor.
 * Messages pile up over a test, so comparing the whole list or its size also shows that nothing
 * else was reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "editor/level_manager.h"
#include "editor/spawn_data_manager.h"
#include "editor/spawn_item_info.h"
#include "editor/spawn_item_view.h"
#include "editor/ui_editor_main.h"
#include "editor/ui_editor_spawn.h"
#include "editor/ui_item_select.h"
#include "editor_session_support.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework::Editor;
using editor_testing::MakeProp;
using editor_testing::SessionTest;

// The sample props with a second level of the well and a box spawner.
PropConfigData SpawnerProps() {
  PropConfigData table = editor_testing::SampleProps();
  // With the sample's 201 level 1 these make three spawner rows, listed in table order: 201:1,
  // 201:2, 202:1.
  table.ary.push_back(MakeProp(201, 2, 201, "well2"));
  table.ary.push_back(MakeProp(202, 1, 202, "crate"));
  return table;
}

// Fixture with shortcuts for the clicks that nearly all tests repeat. spawner() and popup()
// dereference pointers held by the session, so the first needs an open panel and the second a
// shown pop-up.
class SpawnTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The table must be on disk before Start creates the session, which reads its props from
    // there.
    fixtures::WriteFile(folder_.json() / "configs/Prop.json", ToJsonText(SpawnerProps()));
  }

  // A session with the spawner panel open.
  UIEditorSpawn& Open() {
    // The returned reference ends with the session or the panel, so call Open or spawner() again
    // after session_.reset().
    Start();
    session().editorMain().EnterSpawnEditor();
    return spawner();
  }
  UIEditorSpawn& spawner() { return *session().editorSpawn; }
  SpawnItemInfo& popup() { return *session()._spawnItemInfo; }

  // Clicks the row that matches both ID and level; the ID alone would be ambiguous, as 201 has two
  // levels.
  void SelectSpawner(int id, int level) {
    for (const auto& view : spawner().spawnerItemParent) {
      if (view->propData.propID == id && view->propData.propLevel == level)
        return spawner().ClickSpawner(*view);
    }
    // FAIL returns from this helper only, so the calling test runs on with whatever was selected
    // before.
    FAIL() << "no spawner view " << id << ":" << level;
  }

  // In the open pop-up: the prop from the item picker, the web, the weight,
  // then Sure.
  void Confirm(int id, int level, const std::string& weight, bool web = false) {
    ASSERT_NE(session()._spawnItemInfo, nullptr);
    popup().ShowAllItems();
    ASSERT_TRUE(session().IsItemSelectShown());
    // FindEntry gives a negative number when the prop is not offered, so it is checked before the
    // cast turns it into a huge index.
    const int entry = session().itemSelect->FindEntry(id, level);
    ASSERT_GE(entry, 0);
    session().itemSelect->ClickEntry(static_cast<std::size_t>(entry));
    if (web) {
      popup().spiderWeb.isOn = true;
      popup().ToggleSpiderWebChanged();
    }
    // Filled in after the pick, because choosing a prop writes "1" into the field for a new entry
    // and would overwrite an earlier text.
    popup().ifWeight.text = weight;
    popup().Sure();
  }

  // A new entry on a side of the selected spawner, through its add button.
  void AddEntry(SpawnState side, int id, int level, int weight, bool web = false) {
    // Any state other than Active goes to the passive side here, Block included.
    if (side == SpawnState::Active) {
      spawner().AddScrollItemActive();
    } else {
      spawner().AddScrollItemPassive();
    }
    Confirm(id, level, std::to_string(weight), web);
  }

  // Takes the texts from the views and not from the weights, so shares that were not refreshed
  // show up as they are.
  static std::vector<std::string> Ratios(const SpawnItemViews& views) {
    std::vector<std::string> ratios;
    for (const auto& view : views) ratios.push_back(view->TextRatio);
    return ratios;
  }
  // Keeps the list order but drops the levels: 1203 at level 2 and 1203 at level 3 both read as
  // 1203.
  static std::vector<int> Ids(const std::vector<std::shared_ptr<ItemData>>& list) {
    std::vector<int> ids;
    for (const auto& entry : list) ids.push_back(entry->itemID);
    return ids;
  }
  // Both accessors ask the instance anew on each call, so no reference is held across
  // RestartEditor.
  SpawnActive& active() { return SpawnDataManager::Instance()->spawnActive(); }
  SpawnPassive& passive() { return SpawnDataManager::Instance()->spawnPassive(); }
};

// The share is a fraction that becomes a rounded percentage, as 2/3 gives 66.67. The values that
// are not finite matter because a list whose weights are all 0 divides 0 by 0.
TEST(SpawnShares, ShareTextHasTwoDecimalsAndNamesNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    float share;
    const char* text;
  } cases[] = {
      {1.0f / 3, "33.33%"},   {2.0f / 3, "66.67%"}, {0.25f, "25.00%"},       {1, "100.00%"},
      {0, "0.00%"},           {nan, "NaN%"},        {infinity, "Infinity%"}, {-infinity, "-Infinity%"},
      {-1.0f / 3, "-33.33%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareText(c.share), c.text) << c.share;
}

// The same weights give the same shares on a spawner's side and in a
// block's spawn list.
TEST_F(SpawnTest, SharesOfEachListAreWeightOverTheSum) {
  // Each ratio is weight / sum: for {1, 1, 2} the sum is 4, so 1/4 is 25.00% and 2/4 is 50.00%.
  // For {0, 0} it is 0/0, shown as NaN% and not as an error.
  struct Case {
    std::vector<int> weights;
    std::vector<std::string> ratios;
  } cases[] = {
      {{1, 2}, {"33.33%", "66.67%"}},
      {{1, 1, 2}, {"25.00%", "25.00%", "50.00%"}},
      {{0, 0}, {"NaN%", "NaN%"}},
      {{5}, {"100.00%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratios[0]);
    Start();
    session().editorMain().EnterSpawnEditor();
    SelectSpawner(201, 1);
    // The record is filled directly and not through the pop-up, which refuses the weight 0 that
    // one case needs.
    auto record = active().AddSpawnData(201, 1);
    auto block = std::make_shared<ItemData>(301, 1);
    for (int weight : c.weights) {
      auto entry = std::make_shared<ItemData>(1203, 1);
      entry->weight = weight;
      record->AddItemData(entry);
      // The block gets a clone, so the two lists share no entry object and each view list works on
      // its own data.
      block->AddSpawnItem(entry->Clone());
    }
    // The record was filled without the panel's handlers, so the panel has to be shown again to
    // build its views. The value() call relies on the selection made above.
    spawner().ShowItem(spawner()._propData.value());
    EXPECT_EQ(Ratios(spawner().spawnActiveParent), c.ratios);
    EXPECT_EQ(spawner().spawnActiveParent[0]->InputFieldWeight.text, std::to_string(c.weights[0]));
    session().HideEditorSpawn();  // not saved: each case starts from empty tables

    Enter(1);
    panel().uiItemInfo.ShowItem(block);
    EXPECT_EQ(Ratios(panel().uiItemInfo.spawnItemParent), c.ratios);
    // The session goes first, then the data held outside it; otherwise the next case would find
    // this one's record for 201:1 and add to its weights.
    session_.reset();
    editor_testing::RestartEditor();
  }
}

TEST_F(SpawnTest, TheListHoldsEverySpawnerLevelAndMarksTheSelectedOne) {
  UIEditorSpawn& panel = Open();
  ASSERT_EQ(panel.spawnerItemParent.size(), 3u);
  const SpawnerItemView& well = *panel.spawnerItemParent[0];
  EXPECT_EQ(well.TextID, "ID:201");
  EXPECT_EQ(well.TextLv, "Lv: 1");
  EXPECT_EQ(well.TextName, "prop 201");
  EXPECT_EQ(well.ImageIcon, std::nullopt);  // "well" is in no atlas
  EXPECT_EQ(panel.spawnerItemParent[1]->TextLv, "Lv: 2");
  EXPECT_EQ(panel.spawnerItemParent[2]->TextID, "ID:202");
  // An icon that cannot be found is left empty without a message.
  EXPECT_TRUE(messages_.empty());

  panel.ClickSpawner(*panel.spawnerItemParent[0]);
  EXPECT_EQ(panel.spawnerItemParent[0]->ImageSelected, Color::red());
  panel.ClickSpawner(*panel.spawnerItemParent[2]);
  // The earlier row has to go back to white, or two spawners would look selected at once.
  EXPECT_EQ(panel.spawnerItemParent[0]->ImageSelected, Color::white());
  EXPECT_EQ(panel.spawnerItemParent[2]->ImageSelected, Color::red());
  EXPECT_EQ(panel._propData->propID, 202);
  EXPECT_TRUE(active().dataList.empty());  // selecting makes no record

  // A new session reads the rewritten table, whose single prop is no spawner. The panel reference
  // from above is dead by now, hence spawner() below.
  session_.reset();
  PropConfigData none;
  none.ary = {MakeProp(1203, 1, 101, "seed")};
  fixtures::WriteFile(folder_.json() / "configs/Prop.json", ToJsonText(none));
  Open();
  EXPECT_TRUE(spawner().spawnerItemParent.empty());
  EXPECT_EQ(messages_, std::vector<std::string>{"No spawner found"});
}

// Selecting makes no record. The first confirmed entry on a side makes one, for that ID, level and
// side alone, and later entries join it.
TEST_F(SpawnTest, EachSpawnerLevelGetsItsOwnRecordsWithTheirFirstEntry) {
  Open();
  SelectSpawner(201, 1);
  AddEntry(SpawnState::Active, 1203, 1, 1);
  ASSERT_EQ(active().dataList.size(), 1u);
  // The panel holds the very record that is in the table, not a copy, so edits made through it
  // reach the data that gets saved.
  EXPECT_EQ(spawner()._spawnActiveData, active().dataList[0]);
  EXPECT_EQ(Ids(active().dataList[0]->spawnList), std::vector<int>{1203});
  EXPECT_TRUE(passive().dataList.empty());
  EXPECT_EQ(spawner().ifActiveInterval.text, "60");  // the new record's numbers

  SelectSpawner(201, 2);
  EXPECT_TRUE(spawner().spawnActiveParent.empty());
  EXPECT_EQ(spawner().ifActiveInterval.text, "");  // level 1's numbers are not shown for level 2
  AddEntry(SpawnState::Active, 1300, 1, 2);
  // Adding to the passive side must leave both active records as they are, which the ID checks
  // below confirm.
  AddEntry(SpawnState::Passive, 1203, 2, 1, true);
  ASSERT_EQ(active().dataList.size(), 2u);
  EXPECT_EQ(active().dataList[1]->propLevel, 2);
  EXPECT_EQ(Ids(active().dataList[1]->spawnList), std::vector<int>{1300});
  EXPECT_EQ(Ids(active().dataList[0]->spawnList), std::vector<int>{1203});
  ASSERT_EQ(spawner().spawnPassiveParent.size(), 1u);
  EXPECT_TRUE(spawner().spawnPassiveParent[0]->ImageSpiderWeb);
  EXPECT_EQ(spawner().spawnPassiveParent[0]->TextLv, "Lv: 2");
  EXPECT_EQ(session()._spawnItemInfo, nullptr);

  // A spawner with only a passive record shows an empty active side.
  passive().dataList[0]->propLevel = 1;
  // The passive record of 201:2 now belongs to 202:1. The next selection looks records up by ID
  // and level, so it finds this one on the passive side and none on the active side.
  passive().dataList[0]->propID = 202;
  SelectSpawner(202, 1);
  EXPECT_TRUE(spawner().spawnActiveParent.empty());
  EXPECT_EQ(spawner()._spawnActiveData, nullptr);
  EXPECT_EQ(spawner().spawnPassiveParent.size(), 1u);
  EXPECT_EQ(spawner().ifPassiveMaxTimes.text, "1");
}

// The six number fields, each tried before a selection, before its side has
// a record, with text that is no whole number, and with a number.
TEST_F(SpawnTest, NumberFieldsNeedASpawnerAndARecordAndAWholeNumber) {
  using Action = void (UIEditorSpawn::*)();
  // Member pointers let one loop run the same steps for six fields. The field, handler and record
  // member of a row must belong together, since the loop types into the first, calls the second
  // and reads the third.
  struct Case {
    SpawnState side;
    InputField UIEditorSpawn::*field;
    Action action;
    int SpawnData::*member;
  } cases[] = {
      {SpawnState::Active, &UIEditorSpawn::ifActiveMaxTimes, &UIEditorSpawn::InputFieldMaxTimesChangedActive,
       &SpawnData::maxSpawnTimes},
      {SpawnState::Active, &UIEditorSpawn::ifActivePerTimes, &UIEditorSpawn::InputFieldPerTimesChangedActive,
       &SpawnData::perTimes},
      {SpawnState::Active, &UIEditorSpawn::ifActiveInterval, &UIEditorSpawn::InputFieldIntervalChangedActive,
       &SpawnData::interval},
      {SpawnState::Passive, &UIEditorSpawn::ifPassiveMaxTimes,
       &UIEditorSpawn::InputFieldMaxTimesChangedPassive, &SpawnData::maxSpawnTimes},
      {SpawnState::Passive, &UIEditorSpawn::ifPassivePerTimes,
       &UIEditorSpawn::InputFieldPerTimesChangedPassive, &SpawnData::perTimes},
      {SpawnState::Passive, &UIEditorSpawn::ifPassiveInterval,
       &UIEditorSpawn::InputFieldIntervalChangedPassive, &SpawnData::interval},
  };
  for (const Case& c : cases) {
    // The pointer difference is the row's index in the table, 0 to 5.
    SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(c.side) << ", member " << (&c - cases));
    UIEditorSpawn& panel = Open();
    // The text is set before the call because the handler reads it from the field.
    const auto type = [&](const std::string& text) {
      (panel.*c.field).text = text;
      (panel.*c.action)();
    };
    type("5");
    EXPECT_EQ(messages_, std::vector<std::string>{"No spawner selected"});
    SelectSpawner(201, 1);
    type("5");  // no record on that side yet: nothing, and no record is made
    // Clearing a side that has no record must do nothing, and must not make one either.
    panel.ClearActiveItem();
    panel.ClearPassiveItem();
    EXPECT_TRUE(active().dataList.empty());
    EXPECT_TRUE(passive().dataList.empty());
    // Still only the message from before the selection: a missing record is passed over silently.
    EXPECT_EQ(messages_.size(), 1u);

    AddEntry(c.side, 1203, 1, 1);
    auto record = c.side == SpawnState::Active ? active().dataList.at(0) : passive().dataList.at(0);
    const int before = (*record).*c.member;
    // The whole text has to be a number that fits an int: "4.5" is not cut to 4, a leading space
    // is not skipped, and 99999999999 is above 2147483647. Each leaves the old value and gives no
    // message.
    for (const char* text : {"x", "", "4.5", " 4", "99999999999"}) {
      type(text);
      EXPECT_EQ((*record).*c.member, before) << text;
    }
    // A leading sign is accepted, and these fields take negative numbers, unlike an entry's
    // weight.
    type("+7");
    EXPECT_EQ((*record).*c.member, 7);
    type("-3");
    EXPECT_EQ((*record).*c.member, -3);
    EXPECT_EQ(messages_.size(), 1u);
    session_.reset();
    // Emptied because the next round expects "No spawner selected" to be the only message.
    messages_.clear();
    editor_testing::RestartEditor();
  }
}

TEST_F(SpawnTest, EntryViewsEditWeightsDeleteAndClear) {
  Open();
  SelectSpawner(201, 1);
  for (int id : {1203, 1300, 301}) AddEntry(SpawnState::Active, id, 1, 1);
  // Three weights of 1 give 1/3 each.
  EXPECT_EQ(Ratios(spawner().spawnActiveParent), (std::vector<std::string>{"33.33%", "33.33%", "33.33%"}));
  const auto record = spawner()._spawnActiveData;

  spawner().spawnActiveParent[0]->InputFieldWeight.text = "0";  // accepted: a share of 0
  // One changed weight refreshes the shares of the whole side: with 0 + 1 + 1 = 2, the other two
  // rise from 33.33% to 50.00%.
  spawner().SpawnItemWeightChanged(*spawner().spawnActiveParent[0]);
  EXPECT_EQ(Ratios(spawner().spawnActiveParent), (std::vector<std::string>{"0.00%", "50.00%", "50.00%"}));
  // Both texts leave the weight at 1, but only the negative number is reported; text that is no
  // number is ignored silently.
  for (const char* text : {"-1", "many"}) {
    spawner().spawnActiveParent[1]->InputFieldWeight.text = text;
    spawner().SpawnItemWeightChanged(*spawner().spawnActiveParent[1]);
    EXPECT_EQ(record->spawnList[1]->weight, 1) << text;
  }
  EXPECT_EQ(messages_, std::vector<std::string>{"Weight cannot be negative"});

  // Deleting a view leaves the others' shares as shown until the side is rebuilt.
  spawner().ClickSpawnItemDelete(*spawner().spawnActiveParent[1]);
  EXPECT_EQ(Ids(record->spawnList), (std::vector<int>{1203, 301}));
  EXPECT_EQ(Ratios(spawner().spawnActiveParent), (std::vector<std::string>{"0.00%", "50.00%"}));
  // The rebuild divides by the new sum 0 + 1, so 301 goes from the stale 50.00% to 100.00%.
  spawner().InitSpawnActiveList();
  EXPECT_EQ(Ratios(spawner().spawnActiveParent), (std::vector<std::string>{"0.00%", "100.00%"}));

  spawner().ClearScrollActive();  // the views only
  EXPECT_TRUE(spawner().spawnActiveParent.empty());
  EXPECT_EQ(record->spawnList.size(), 2u);
  // Empties the entry list, while the record itself stays in the table.
  spawner().ClearActiveItem();
  EXPECT_TRUE(record->spawnList.empty());
  EXPECT_EQ(active().dataList.size(), 1u);
}

TEST_F(SpawnTest, AChangedEntryMovesToTheEndOfItsList) {
  Open();
  SelectSpawner(201, 1);
  for (int id : {1203, 1300, 301}) AddEntry(SpawnState::Active, id, 1, 1);
  const auto record = spawner()._spawnActiveData;
  // Kept as a pointer so that the checks below can tell the same entry from an equal new one.
  const auto seed = record->spawnList[0];

  // The same prop: the entry itself is edited and moves.
  spawner().ClickSpawnItem(*spawner().spawnActiveParent[0]);
  ASSERT_NE(session()._spawnItemInfo, nullptr);
  EXPECT_EQ(session().spawnState, SpawnState::Active);
  EXPECT_EQ(popup().oldItemData, seed);
  EXPECT_TRUE(popup().changingItem);
  EXPECT_EQ(popup()._itemData, seed);
  EXPECT_EQ(popup().IDText, "ID:1203");
  EXPECT_EQ(popup().dpItemLevel.options(), (std::vector<std::string>{"1", "2", "3"}));
  // The value is a zero-based position, so 1 picks the option "2". No handler runs by itself,
  // which is why ItemLevelChanged is called next.
  popup().dpItemLevel.SetValueWithoutNotify(1);
  popup().ItemLevelChanged();
  EXPECT_EQ(seed->level, 2);              // at once, before the confirmation
  EXPECT_EQ(popup().icon, std::nullopt);  // "sprout" is in no atlas
  popup().ifWeight.text = "4";
  popup().Sure();
  EXPECT_EQ(session()._spawnItemInfo, nullptr);
  // The entry is taken out and appended, so 1203, 1300, 301 becomes 1300, 301, 1203.
  EXPECT_EQ(Ids(record->spawnList), (std::vector<int>{1300, 301, 1203}));
  EXPECT_EQ(record->spawnList[2], seed);
  EXPECT_EQ(seed->weight, 4);
  // The weights are now 1, 1 and 4, and 4/6 is 66.67%.
  EXPECT_EQ(spawner().spawnActiveParent[2]->TextRatio, "66.67%");

  // Another prop: a new entry takes the old one's place at the end.
  spawner().ClickSpawnItem(*spawner().spawnActiveParent[0]);
  // View 0 is 1300 after the move above. It drops out and 1203 at level 3 is appended, next to the
  // level 2 entry already there: entries with the same ID are not merged.
  Confirm(1203, 3, "2", true);
  EXPECT_EQ(Ids(record->spawnList), (std::vector<int>{301, 1203, 1203}));
  EXPECT_EQ(record->spawnList[2]->level, 3);
  EXPECT_TRUE(record->spawnList[2]->hasSpiderWeb);
  EXPECT_TRUE(passive().dataList.empty());
}

TEST_F(SpawnTest, ThePopUpRefusesWeightsAndEditsWithoutAnEntry) {
  Open();
  // Without a selected spawner the button only reports "Nothing selected yet", and no pop-up
  // opens.
  spawner().AddScrollItemActive();
  EXPECT_EQ(session()._spawnItemInfo, nullptr);
  SelectSpawner(201, 1);
  spawner().AddScrollItemPassive();
  // This reference stays valid to the end of the test because each Sure below is refused, which
  // keeps the pop-up open.
  SpawnItemInfo& info = popup();
  EXPECT_EQ(info.IDText, "ID:");
  EXPECT_EQ(info.nameText, "Name:");
  EXPECT_EQ(info.dpItemType.options(), (std::vector<std::string>{"Normal", "Spawner", "Block"}));

  // The level list is filled by hand, as no prop has been chosen that would fill it. Both handlers
  // then find no entry, put their control back and report "No item".
  info.dpItemLevel.AddOptions({"1", "2"});
  info.dpItemLevel.SetValueWithoutNotify(1);
  info.ItemLevelChanged();
  info.spiderWeb.isOn = true;
  info.ToggleSpiderWebChanged();
  EXPECT_EQ(info.dpItemLevel.value(), 0);
  EXPECT_FALSE(info.spiderWeb.isOn);
  info.ifWeight.text = "3";
  info.Sure();  // no prop yet: nothing happens
  ASSERT_NE(session()._spawnItemInfo, nullptr);

  // An unknown prop is reported and leaves the pop-up without an entry.
  info.SelectSpawnItem(77, 1);  // not in the prop table
  EXPECT_EQ(info.IDText, "ID:");
  info.SelectSpawnItem(1300, 1);
  EXPECT_EQ(info.nameText, "Name:prop 1300");
  EXPECT_EQ(info.icon->name, "stone");
  EXPECT_EQ(info.ifWeight.text, "1");
  // A new entry needs a weight of at least 1, so "0" is refused here although the weight field of
  // an existing entry takes it.
  for (const char* weight : {"0", "-2", "two", ""}) {
    info.ifWeight.text = weight;
    info.Sure();
    ASSERT_NE(session()._spawnItemInfo, nullptr) << weight;
  }
  // In order: one message from the add button, two from the handlers without an entry, one for
  // prop 77 and four for the weights. Sure without a prop adds none.
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"Nothing selected yet", "No item", "No item",
                                      "No prop data found for id 77, level 1", "Please enter a valid weight",
                                      "Please enter a valid weight", "Please enter a valid weight",
                                      "Please enter a valid weight"}));
  EXPECT_TRUE(passive().dataList.empty());
}

TEST_F(SpawnTest, TheTypeDropdownOffersThePropsOfThatType) {
  Open();
  SelectSpawner(201, 1);
  spawner().AddScrollItemActive();
  // Positions follow the options Normal, Spawner, Block, so 2 is the third.
  popup().dpItemType.SetValueWithoutNotify(2);  // Block
  popup().ItemTypeChanged();
  ASSERT_TRUE(session().IsItemSelectShown());
  EXPECT_EQ(session().itemSelect->entries.size(), 2u);
  EXPECT_EQ(session().itemSelect->entries[1].propID, 302);

  // A type that no prop has. The dropdown must be filled again to offer it, at position 3 after
  // the three existing types.
  session().propType.ary.push_back({901, "Currency"});
  popup().InitDropdownItemType();
  popup().dpItemType.SetValueWithoutNotify(3);
  popup().ItemTypeChanged();
  // The dropdown still stands at 3 while the type list is empty, so the handler must check the
  // position before using it. The message is the same as for a type without props.
  session().propType.ary.clear();
  popup().ItemTypeChanged();  // no type at the dropdown's position
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"There are no props of this type", "There are no props of this type"}));
}

// The picker's choice and the pop-up's result go where spawnState says.
TEST_F(SpawnTest, ChoicesAndResultsAreRoutedBySpawnState) {
  StartIn();
  // This block receives the entry of the Block round; the spawner selected below receives those of
  // the other two.
  Place(2, 2, 301, 1);
  session().editorMain().EnterSpawnEditor();
  SelectSpawner(201, 1);

  for (const SpawnState state : {SpawnState::Block, SpawnState::Active, SpawnState::Passive}) {
    SCOPED_TRACE(static_cast<int>(state));
    // The spawner panel stays open in the Block round too, so the state alone decides where the
    // entry goes.
    session().ShowSpawnItemInfo(state);
    EXPECT_EQ(session().spawnState, state);
    session().ShowSpawnItemSelect(session().propConfig.ary);
    session().itemSelect->ClickEntry(static_cast<std::size_t>(session().itemSelect->FindEntry(1300, 1)));
    EXPECT_FALSE(session().IsItemSelectShown());
    EXPECT_EQ(level().GetItemData(2, 2)->itemID, 301);  // the grid's cell is left alone
    ASSERT_NE(session()._spawnItemInfo, nullptr);
    EXPECT_EQ(popup()._itemData->itemID, 1300);
    popup().ifWeight.text = "2";
    popup().Sure();
  }
  // Each list holds exactly one entry, so no round added to the list of another.
  EXPECT_EQ(Ids(level().GetItemData(2, 2)->spawnList), std::vector<int>{1300});
  EXPECT_EQ(panel().uiItemInfo.spawnItemParent.size(), 1u);
  EXPECT_EQ(Ids(active().dataList.at(0)->spawnList), std::vector<int>{1300});
  EXPECT_EQ(Ids(passive().dataList.at(0)->spawnList), std::vector<int>{1300});

  // Without the pop-up the choice goes to the grid again.
  session().ShowSpawnItemSelect({});
  // 1203 is found although the list passed above was empty: an empty list does not leave the
  // picker empty.
  session().itemSelect->ClickEntry(static_cast<std::size_t>(session().itemSelect->FindEntry(1203, 1)));
  EXPECT_EQ(level().GetItemData(2, 2)->itemID, 1203);

  // A removal by state: the passive side loses its entry, the others keep theirs.
  session().spawnState = SpawnState::Passive;
  session().RemoveSpawnItem(passive().dataList[0]->spawnList[0]);
  EXPECT_TRUE(passive().dataList[0]->spawnList.empty());
  // The view goes together with the entry, without a rebuild by the caller.
  EXPECT_TRUE(spawner().spawnPassiveParent.empty());
  EXPECT_EQ(active().dataList[0]->spawnList.size(), 1u);
}

TEST_F(SpawnTest, TheSpawnTablesAreSavedAsJsonOnly) {
  Open();
  SelectSpawner(201, 2);
  AddEntry(SpawnState::Active, 1203, 2, 3, true);
  spawner().ifActiveMaxTimes.text = "4";
  spawner().InputFieldMaxTimesChangedActive();
  SelectSpawner(202, 1);
  AddEntry(SpawnState::Passive, 1300, 1, 1);
  // Leaving the panel saves both tables and then closes it, unlike HideEditorSpawn.
  spawner().BackToMain();
  EXPECT_EQ(session().editorSpawn, nullptr);
  EXPECT_EQ(messages_.back(), "保存中。。。");

  const Json saved = Json::parse(fixtures::ReadFile(folder_.json() / "Spawn/SpawnActive.json"));
  EXPECT_EQ(saved["fileName"], "Spawn/SpawnActive.json");
  // Spawner 202 got only a passive entry, so the active table still has the single record of
  // 201:2.
  ASSERT_EQ(saved["dataList"].size(), 1u);
  EXPECT_EQ(saved["dataList"][0]["propLevel"], 2);
  EXPECT_EQ(saved["dataList"][0]["maxSpawnTimes"], 4);
  EXPECT_EQ(saved["dataList"][0]["spawnList"][0]["weight"], 3);
  EXPECT_EQ(saved["dataList"][0]["spawnList"][0]["hasSpiderWeb"], true);
  EXPECT_EQ(
      Json::parse(fixtures::ReadFile(folder_.json() / "Spawn/SpawnPassive.json"))["dataList"][0]["propID"],
      202);
  // The walk covers folders as well as files, so a Spawn folder in the Lua tree would fail the
  // check too.
  for (const auto& file : fs::recursive_directory_iterator(folder_.lua())) {
    EXPECT_EQ(file.path().filename().string().find("Spawn"), std::string::npos) << file.path();
  }

  // With session and data gone, the values checked below can only come from the files just
  // written.
  session_.reset();
  editor_testing::RestartEditor();
  Open();
  SelectSpawner(201, 2);
  EXPECT_EQ(spawner().ifActiveMaxTimes.text, "4");
  ASSERT_EQ(spawner().spawnActiveParent.size(), 1u);
  EXPECT_EQ(spawner().spawnActiveParent[0]->TextRatio, "100.00%");
}

}  // namespace
