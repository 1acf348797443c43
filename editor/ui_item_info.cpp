/*
 * Fills the item panel from one item and writes the panel's edits back into that same shared item.
 * ShowItem is the way in: it looks the prop up by id and level, sets the controls and labels, then
 * rebuilds the entry views. The actions go the other way, changing the data themselves or through
 * LevelManager. _itemData and hasItem are read together, because an item can be remembered without
 * being shown.
 */
#include "editor/ui_item_info.h"

#include "editor/editor_messages.h"
#include "editor/level_manager.h"
#include "editor/ui_editor_level.h"

namespace ZuFramework::Editor {

bool UIItemInfo::HasSelectedCell() const {
  // Grid columns start at 1, so 0 is free to mean that no cell is selected.
  return panel_.selectCol != 0;
}

void UIItemInfo::Start() {
  InitDropdownItemType();
  ShowDefaultInfo();
  scrollSpawn = false;
  buttonBlockChange = false;
}

void UIItemInfo::ShowDefaultInfo() {
  ShowDefaultControls();
  scrollSpawn = false;
  // Hidden with the list: a block change offered while no block is shown
  // would relabel the panel with the item shown before.
  buttonBlockChange = false;
  // _itemData is left as it was: level and spider web changes are refused from here on, while
  // SaveToTemplate can still copy the last item.
  hasItem = false;
}

void UIItemInfo::ShowItem(const std::shared_ptr<ItemData>& item) {
  // Stored before the checks, so a null item replaces the last one too; ShowDefaultInfo then sets
  // hasItem back to false.
  _itemData = item;
  hasItem = true;
  if (!item) return ShowDefaultInfo();
  const PropData* prop = manager_.propConfig.GetPropConfig(item->itemID, item->level);
  if (!prop) {
    manager_.ShowMessage(EditorMessages::NoPropData(item->itemID, item->level));
    ShowDefaultInfo();
    return;
  }
  const bool block = prop->propType == static_cast<int>(PROP_TYPE::BLOCK);
  scrollSpawn = block;
  buttonBlockChange = block;
  ShowControls(*prop, *item);
  ShowLabels(*prop, *item);
  InitSpawnItemList();
}

void UIItemInfo::InitSpawnItemList() {
  ClearSpawnItemList();
  if (!_itemData) return;
  const float sum = SpawnWeightSum(_itemData->spawnList);
  for (const auto& entry : _itemData->spawnList) {
    // Null entries get no view. An entry of weight 3 in a list whose sum is 4 gets the share 0.75.
    if (entry) AddSpawnItem(entry, static_cast<float>(entry->weight) / sum);
  }
}

void UIItemInfo::ClearSpawnItemList() {
  while (!spawnItemParent.empty()) spawnItemParent.pop_back();
}

void UIItemInfo::AddSpawnItem(std::shared_ptr<ItemData> entry, float share) {
  spawnItemParent.push_back(MakeSpawnItemView(manager_, std::move(entry), share, SpawnState::Block));
}

// ---- Actions

void UIItemInfo::ShowAllItems() {
  if (!HasSelectedCell()) {
    manager_.ShowMessage(EditorMessages::kNothingSelected);
    return;
  }
  manager_.ShowItemSelect(manager_.propConfig.ary);
}

void UIItemInfo::ShowSpawnItemInfo() {
  manager_.ShowSpawnItemInfo(SpawnState::Block);
}

void UIItemInfo::ItemTypeChanged() {
  if (!HasSelectedCell()) {
    manager_.ShowMessage(EditorMessages::kNothingSelected);
    return;
  }
  // Runs before the props are looked up, so it takes effect even when the chosen type has none and
  // no picker opens.
  manager_.ClearSelectItem();
  const std::vector<PropData> props = PropsOfChosenType();
  if (props.empty()) {
    manager_.ShowMessage(EditorMessages::kNoPropsOfType);
    return;
  }
  manager_.ShowItemSelect(props);
}

void UIItemInfo::ItemLevelChanged() {
  if (!hasItem || !_itemData) {
    dpItemLevel.SetValueWithoutNotify(0);
    manager_.ShowMessage(EditorMessages::kNoItem);
    return;
  }
  // Dropdown entries count from 0 and levels from 1, so entry 2 is level 3. ShowItem has to follow
  // because the prop depends on id and level together.
  _itemData->level = dpItemLevel.value() + 1;
  ShowItem(_itemData);
  manager_.ChangeRightItemIcon();
}

void UIItemInfo::ToggleSpiderWebChanged() {
  if (!hasItem || !_itemData) {
    spiderWeb.isOn = false;
    manager_.ShowMessage(EditorMessages::kNoItem);
    return;
  }
  _itemData->hasSpiderWeb = spiderWeb.isOn;
  manager_.ChangeSpiderWeb();
}

void UIItemInfo::BlockChange() {
  const std::vector<PropData> blocks = PropsOfType(static_cast<int>(PROP_TYPE::BLOCK));
  if (blocks.empty()) {
    manager_.ShowMessage(EditorMessages::kNoPropsOfType);
    return;
  }
  manager_.ShowBlockChange(blocks);
}

void UIItemInfo::BlockChangeDone() {
  if (!_itemData) return;
  const PropData* prop = manager_.propConfig.GetPropConfig(_itemData->itemID, _itemData->level);
  if (!prop) {
    manager_.ShowMessage(EditorMessages::NoPropData(_itemData->itemID, _itemData->level));
    ShowDefaultInfo();
    return;
  }
  ShowLabels(*prop, *_itemData);
}

void UIItemInfo::DeleteItem() {
  if (!HasSelectedCell()) {
    manager_.ShowMessage(EditorMessages::kNothingSelected);
    return;
  }
  manager_.ClearSelectItem();
  ShowDefaultInfo();
}

void UIItemInfo::SaveToTemplate(bool isGlobal) {
  if (!HasSelectedCell()) {
    manager_.ShowMessage(EditorMessages::kNothingSelected);
    return;
  }
  // The item last shown, even after the default view; nothing before any.
  if (!_itemData) return;
  // A copy, so later edits of the shown item do not reach the waiting template. Item and flag are
  // both set before the pop-up opens.
  manager_.needToSaveTemplateItemData = _itemData->Clone();
  manager_.saveToGlobal = isGlobal;
  manager_.ShowSaveToTemplate();
}

// ---- Entry views

void UIItemInfo::ClickSpawnItem(const SpawnItemView& view) {
  if (!FindView(spawnItemParent, view)) return;
  manager_.ChangeSpawnItem(view._itemData, SpawnState::Block);
}

void UIItemInfo::ClickSpawnItemDelete(const SpawnItemView& view) {
  const std::optional<std::size_t> index = FindView(spawnItemParent, view);
  if (!index) return;
  // Holds the entry past the erase, which destroys the view along with its own pointer.
  const std::shared_ptr<ItemData> entry = view._itemData;
  spawnItemParent.erase(spawnItemParent.begin() + static_cast<std::ptrdiff_t>(*index));  // `view` is gone now
  panel_.RemoveSpawnItem(entry);
}

void UIItemInfo::SpawnItemWeightChanged(const SpawnItemView& view) {
  if (!FindView(spawnItemParent, view) || !view._itemData) return;
  // Text that is not a whole number is ignored silently, a negative number gets a message, and 0
  // is accepted.
  const std::optional<int> weight = WholeNumber(view.InputFieldWeight.text);
  if (!weight) return;
  if (*weight < 0) {
    manager_.ShowMessage(EditorMessages::kWeightNegative);
    return;
  }
  view._itemData->weight = *weight;
  // Every share depends on the sum, so all views are rebuilt: with weights 1 and 1, raising one to
  // 3 drops the other's share from 0.5 to 0.25.
  InitSpawnItemList();  // `view` is gone now
}

}  // namespace ZuFramework::Editor
