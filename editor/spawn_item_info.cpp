/*
 * Drives the pop-up that builds or changes one spawn entry. A picker choice arrives in
 * SelectSpawnItem, the level and spider-web controls then write into _itemData, and Sure checks
 * the weight and hands the entry to the manager. To change an entry, call ChangeItem before Start,
 * because Start is what shows oldItemData.
 */
#include "editor/spawn_item_info.h"

#include "editor/editor_messages.h"
#include "editor/level_manager.h"

namespace ZuFramework::Editor {

void SpawnItemInfo::Start() {
  InitDropdownItemType();
  ShowDefaultInfo();
  if (oldItemData) {
    // The level dropdown offers the levels of the entry being changed.
    InitLeveOptions(oldItemData);
    ShowSpawnItem(oldItemData);
  }
}

void SpawnItemInfo::ShowDefaultInfo() {
  ShowDefaultControls();
}

void SpawnItemInfo::ShowSpawnItem(const std::shared_ptr<ItemData>& item) {
  _itemData = item;
  if (!item) return ShowDefaultInfo();
  const PropData* prop = manager_.propConfig.GetPropConfig(item->itemID, item->level);
  if (!prop) {
    manager_.ShowMessage(EditorMessages::NoPropData(item->itemID, item->level));
    ShowDefaultInfo();
    return;
  }
  ShowControls(*prop, *item);
  ifWeight.text = std::to_string(item->weight);
  ShowLabels(*prop, *item);
}

// Makes a fresh object and leaves oldItemData alone, so when an entry is being changed, Sure still
// knows which one to take out.
void SpawnItemInfo::SelectSpawnItem(int propID, int propLevel) {
  const auto item = std::make_shared<ItemData>(propID, propLevel);
  InitLeveOptions(item);
  ShowSpawnItem(item);
}

void SpawnItemInfo::ShowAllItems() {
  manager_.ShowSpawnItemSelect(manager_.propConfig.ary);
}

void SpawnItemInfo::ItemTypeChanged() {
  const std::vector<PropData> props = PropsOfChosenType();
  if (props.empty()) {
    manager_.ShowMessage(EditorMessages::kNoPropsOfType);
    return;
  }
  manager_.ShowSpawnItemSelect(props);
}

void SpawnItemInfo::ItemLevelChanged() {
  if (!_itemData) {
    dpItemLevel.SetValueWithoutNotify(0);
    manager_.ShowMessage(EditorMessages::kNoItem);
    return;
  }
  // Dropdown positions count from 0 and levels from 1: position 2 gives level 3. Showing the entry
  // again then looks up the prop for the new level.
  _itemData->level = dpItemLevel.value() + 1;
  ShowSpawnItem(_itemData);
}

void SpawnItemInfo::ToggleSpiderWebChanged() {
  if (!_itemData) {
    spiderWeb.isOn = false;
    manager_.ShowMessage(EditorMessages::kNoItem);
    return;
  }
  _itemData->hasSpiderWeb = spiderWeb.isOn;
  ShowSpawnItem(_itemData);
}

// The weight is checked before anything is touched, so refused input such as "0" leaves the list
// and the pop-up as they were.
void SpawnItemInfo::Sure() {
  const std::optional<int> weight = WholeNumber(ifWeight.text);
  if (!weight || *weight <= 0) {
    manager_.ShowMessage(EditorMessages::kEnterValidWeight);
    return;
  }
  if (!_itemData) return;
  LevelManager& manager = manager_;
  // The local pointer keeps the entry alive when the pop-up and its _itemData are destroyed during
  // AddSpawnItem.
  const std::shared_ptr<ItemData> item = _itemData;
  // Removal has to come before AddSpawnItem, since oldItemData is gone with the pop-up afterwards.
  if (changingItem) manager.RemoveSpawnItem(oldItemData);
  item->weight = *weight;
  manager.AddSpawnItem(item);  // closes the pop-up: this object is gone after it
}

void SpawnItemInfo::ChangeItem(std::shared_ptr<ItemData> item) {
  oldItemData = std::move(item);
  changingItem = true;
}

}  // namespace ZuFramework::Editor
