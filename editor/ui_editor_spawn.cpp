/*
 * Edits what a chosen spawner yields, on an active and a passive side that run through the same
 * code. Choosing a spawner looks up its record on each side; a side without one stays empty until
 * its first entry is added. Adding an entry or changing a weight alters the record and then
 * rebuilds that side's views, because each view shows its share of the total weight. A rebuild
 * destroys the old views, so a reference to one must not be used afterwards.
 */
#include "editor/ui_editor_spawn.h"

#include <algorithm>
#include <stdexcept>

#include "editor/editor_messages.h"
#include "editor/level_manager.h"
#include "editor/spawn_data_manager.h"

namespace ZuFramework::Editor {

// Bundles what one side consists of, so the shared methods need no case for each. Views and number
// fields are held by reference: a Side passed by value still changes the panel itself.
UIEditorSpawn::Side UIEditorSpawn::side(SpawnState state) {
  SpawnDataManager& spawns = *SpawnDataManager::Instance();
  switch (state) {
    case SpawnState::Active:
      return {state,
              spawns.spawnActive(),
              _spawnActiveData,
              spawnActiveParent,
              ifActiveMaxTimes,
              ifActivePerTimes,
              ifActiveInterval};
    case SpawnState::Passive:
      return {state,
              spawns.spawnPassive(),
              _spawnPassiveData,
              spawnPassiveParent,
              ifPassiveMaxTimes,
              ifPassivePerTimes,
              ifPassiveInterval};
    case SpawnState::Block:
      break;
  }
  throw std::logic_error("the spawner panel has an active and a passive side only");
}

// A view's side is the list that contains it. A view in neither list gives nullopt, and the click
// and weight actions then do nothing.
std::optional<SpawnState> UIEditorSpawn::SideOf(const SpawnItemView& view) const {
  if (FindView(spawnActiveParent, view)) return SpawnState::Active;
  if (FindView(spawnPassiveParent, view)) return SpawnState::Passive;
  return std::nullopt;
}

// ---- The spawner list

void UIEditorSpawn::InitSpawnerList() {
  // Emptied before the search, so that finding no spawner leaves an empty list and not the
  // previous one.
  ClearScrollList(spawnerItemParent);
  std::vector<PropData> spawners;
  for (const PropData& prop : manager_.propConfig.ary) {
    // Both ends of the type range count as spawners.
    if (prop.propType >= kFirstSpawnerType && prop.propType <= kLastSpawnerType) spawners.push_back(prop);
  }
  if (spawners.empty()) {
    manager_.ShowMessage(EditorMessages::kNoSpawnerFound);
    return;
  }
  for (const PropData& prop : spawners) AddSpawnerItem(prop);
}

void UIEditorSpawn::AddSpawnerItem(const PropData& propData) {
  auto view = std::make_unique<SpawnerItemView>();
  view->propData = propData;
  view->ImageIcon = manager_.GetSprite(manager_.GetPropName(propData.propID, propData.propLevel));
  view->TextID = "ID:" + std::to_string(propData.propID);
  view->TextLv = "Lv: " + std::to_string(propData.propLevel);
  view->TextName = propData.propName;
  view->ImageSpiderWeb = false;
  spawnerItemParent.push_back(std::move(view));
}

void UIEditorSpawn::ClickSpawner(SpawnerItemView& view) {
  const bool listed = std::any_of(spawnerItemParent.begin(), spawnerItemParent.end(),
                                  [&](const auto& listedView) { return listedView.get() == &view; });
  // selectedImage is about to point into the view, so the view must be one this panel owns.
  if (!listed) return;
  // The old mark is removed before the new one is set, so clicking the selected spawner again
  // leaves it red.
  if (selectedImage) *selectedImage = Color::white();
  selectedImage = &view.ImageSelected;
  *selectedImage = Color::red();
  ShowItem(view.propData);
}

void UIEditorSpawn::ShowItem(const PropData& propData) {
  _propData = propData;
  SpawnDataManager& spawns = *SpawnDataManager::Instance();
  // Both records are fetched before the loop, because side() picks them up from these members.
  _spawnActiveData = spawns.spawnActive().GetSpawnData(propData.propID, propData.propLevel);
  _spawnPassiveData = spawns.spawnPassive().GetSpawnData(propData.propID, propData.propLevel);
  for (const SpawnState state : {SpawnState::Active, SpawnState::Passive}) {
    const Side s = side(state);
    if (s.record) {
      InitSide(s);
    } else {
      ClearScrollList(s.views);
      // The numbers of the spawner shown before are not this spawner's.
      s.maxTimes.text.clear();
      s.perTimes.text.clear();
      s.interval.text.clear();
    }
  }
}

// ---- The two sides

void UIEditorSpawn::InitSpawnActiveList() {
  InitSide(side(SpawnState::Active));
}

void UIEditorSpawn::InitSpawnPassiveList() {
  InitSide(side(SpawnState::Passive));
}

// Rebuilds the views and fields from the record. Without a record it only removes the views; the
// fields keep their text.
void UIEditorSpawn::InitSide(Side s) {
  ClearScrollList(s.views);
  if (!s.record) return;
  const SpawnData& record = *s.record;
  s.maxTimes.text = std::to_string(record.maxSpawnTimes);
  s.perTimes.text = std::to_string(record.perTimes);
  s.interval.text = std::to_string(record.interval);
  // Taken once for the whole list. Entries of weight 1 and 3 with a sum of 4 show shares of 0.25
  // and 0.75.
  const float sum = SpawnWeightSum(record.spawnList);
  for (const auto& entry : record.spawnList) {
    if (entry) AddEntryView(s, entry, static_cast<float>(entry->weight) / sum);
  }
}

void UIEditorSpawn::AddEntryView(Side s, std::shared_ptr<ItemData> entry, float share) {
  s.views.push_back(MakeSpawnItemView(manager_, std::move(entry), share, s.state));
}

void UIEditorSpawn::AddSpawnActiveItem(std::shared_ptr<ItemData> entry, float share) {
  AddEntryView(side(SpawnState::Active), std::move(entry), share);
}

void UIEditorSpawn::AddSpawnPassiveItem(std::shared_ptr<ItemData> entry, float share) {
  AddEntryView(side(SpawnState::Passive), std::move(entry), share);
}

void UIEditorSpawn::AddEntry(Side s, std::shared_ptr<ItemData> entry) {
  if (!_propData) {
    manager_.ShowMessage(EditorMessages::kNothingSelected);
    return;
  }
  // A record is made only when its first entry comes.
  if (!s.record) s.record = s.table.AddSpawnData(_propData->propID, _propData->propLevel);
  s.record->AddItemData(std::move(entry));
  // All views are rebuilt, not just one added, since a new weight changes every share: a lone
  // entry of weight 2 falls from 1 to 0.5 when another of weight 2 joins it.
  InitSide(s);
}

void UIEditorSpawn::AddSpawnActiveItem(std::shared_ptr<ItemData> entry) {
  AddEntry(side(SpawnState::Active), std::move(entry));
}

void UIEditorSpawn::AddSpawnPassiveItem(std::shared_ptr<ItemData> entry) {
  AddEntry(side(SpawnState::Passive), std::move(entry));
}

// Rebuilds the side and so refreshes the shares, unlike ClickSpawnItemDelete, which takes away
// just the one view.
void UIEditorSpawn::RemoveEntry(Side s, const std::shared_ptr<ItemData>& entry) {
  if (!s.record) return;
  s.record->RemoveItemData(entry);
  InitSide(s);
}

void UIEditorSpawn::RemoveSpawnActiveItem(const std::shared_ptr<ItemData>& entry) {
  RemoveEntry(side(SpawnState::Active), entry);
}

void UIEditorSpawn::RemoveSpawnPassiveItem(const std::shared_ptr<ItemData>& entry) {
  RemoveEntry(side(SpawnState::Passive), entry);
}

// ---- Entry views

void UIEditorSpawn::ClickSpawnItem(const SpawnItemView& view) {
  const std::optional<SpawnState> state = SideOf(view);
  if (!state) return;
  manager_.ChangeSpawnItem(view._itemData, *state);
}

void UIEditorSpawn::ClickSpawnItemDelete(const SpawnItemView& view) {
  const std::optional<SpawnState> state = SideOf(view);
  if (!state) return;
  const Side s = side(*state);
  // Copied out before the erase, which destroys the view; the record still needs the pointer to
  // find the entry.
  const std::shared_ptr<ItemData> entry = view._itemData;
  s.views.erase(s.views.begin() +
                static_cast<std::ptrdiff_t>(*FindView(s.views, view)));  // `view` is gone now
  // The other views keep the shares they show until the side is rebuilt.
  if (s.record) s.record->RemoveItemData(entry);
}

void UIEditorSpawn::SpawnItemWeightChanged(const SpawnItemView& view) {
  const std::optional<SpawnState> state = SideOf(view);
  if (!state || !view._itemData) return;
  // Text that is not a whole number is ignored and a negative one brings a message; 0 is accepted.
  const std::optional<int> weight = WholeNumber(view.InputFieldWeight.text);
  if (!weight) return;
  if (*weight < 0) {
    manager_.ShowMessage(EditorMessages::kWeightNegative);
    return;
  }
  // Set before the rebuild, which reads the weights again to work out the shares.
  view._itemData->weight = *weight;
  InitSide(side(*state));  // `view` is gone now
}

// ---- The number fields

void UIEditorSpawn::NumberChanged(Side s, const InputField& field, int SpawnData::*member) {
  // The member pointer tells which of the record's numbers the field feeds, so six field actions
  // share this one method.
  if (!_propData) {
    manager_.ShowMessage(EditorMessages::kNoSpawnerSelected);
    return;
  }
  // Before its first entry a side has no record to hold the number.
  if (!s.record) return;
  // Text that is not a whole number leaves the stored value as it was.
  if (const std::optional<int> value = WholeNumber(field.text)) (*s.record).*member = *value;
}

void UIEditorSpawn::InputFieldMaxTimesChangedActive() {
  NumberChanged(side(SpawnState::Active), ifActiveMaxTimes, &SpawnData::maxSpawnTimes);
}

void UIEditorSpawn::InputFieldPerTimesChangedActive() {
  NumberChanged(side(SpawnState::Active), ifActivePerTimes, &SpawnData::perTimes);
}

void UIEditorSpawn::InputFieldIntervalChangedActive() {
  NumberChanged(side(SpawnState::Active), ifActiveInterval, &SpawnData::interval);
}

void UIEditorSpawn::InputFieldMaxTimesChangedPassive() {
  NumberChanged(side(SpawnState::Passive), ifPassiveMaxTimes, &SpawnData::maxSpawnTimes);
}

void UIEditorSpawn::InputFieldPerTimesChangedPassive() {
  NumberChanged(side(SpawnState::Passive), ifPassivePerTimes, &SpawnData::perTimes);
}

void UIEditorSpawn::InputFieldIntervalChangedPassive() {
  NumberChanged(side(SpawnState::Passive), ifPassiveInterval, &SpawnData::interval);
}

// ---- Buttons

void UIEditorSpawn::ShowAllItems(SpawnState ss) {
  if (!_propData) {
    manager_.ShowMessage(EditorMessages::kNothingSelected);
    return;
  }
  manager_.ShowSpawnItemInfo(ss);
}

// Removes the entries and their views; the side's number fields are not touched.
void UIEditorSpawn::ClearSide(Side s) {
  if (!_propData) return;
  ClearScrollList(s.views);
  // A side without a record stays without one.
  if (s.record) s.record->ClearSpawnList();
}

void UIEditorSpawn::ClearActiveItem() {
  ClearSide(side(SpawnState::Active));
}

void UIEditorSpawn::ClearPassiveItem() {
  ClearSide(side(SpawnState::Passive));
}

void UIEditorSpawn::ClearScrollList(SpawnItemViews& parent) {
  while (!parent.empty()) parent.pop_back();
}

void UIEditorSpawn::ClearScrollList(SpawnerItemViews& parent) {
  // ClickSpawner writes through this pointer to unmark the old choice, so it must not outlive the
  // view it points into.
  if (&parent == &spawnerItemParent) selectedImage = nullptr;  // it goes with its view
  while (!parent.empty()) parent.pop_back();
}

void UIEditorSpawn::SaveData() {
  manager_.SaveData();
}

void UIEditorSpawn::BackToMain() {
  // Saving comes first, while the panel still exists.
  manager_.SaveData();
  manager_.HideEditorSpawn();  // the last statement: this panel is gone after it
}

}  // namespace ZuFramework::Editor
