// The spawn-entry pop-up: builds one new spawn entry, or changes one, for
// the list LevelManager::spawnState names (a block's list, or a spawner's
// active or passive side). The prop comes from the item picker, then level,
// spider web and weight are set; Sure hands the entry to
// LevelManager::AddSpawnItem, which closes the pop-up.
//
//   manager.ShowSpawnItemInfo(SpawnState::Active);
//   SpawnItemInfo& info = *manager._spawnItemInfo;
//   info.ShowAllItems();                  // the item picker; its choice comes to SelectSpawnItem
//   info.ifWeight.text = "3";
//   info.Sure();                          // appended to the active side; the pop-up is gone
#pragma once

#include <memory>

#include "editor/editor_views.h"
#include "editor/item_data.h"
#include "editor/item_detail.h"

namespace ZuFramework::Editor {

class SpawnItemInfo : public ItemDetail {
 public:
  explicit SpawnItemInfo(LevelManager& manager) : ItemDetail(manager) {}

  InputField ifWeight;

  std::shared_ptr<ItemData> _itemData;    // the entry being built or changed
  std::shared_ptr<ItemData> oldItemData;  // the entry being replaced
  bool changingItem = false;              // Sure replaces oldItemData

  // The pop-up's start: the type options and the default view; with an
  // entry to change, that entry (with its level options) is shown.
  void Start();
  // Dropdowns to entry 0, the toggle off, the labels alone, no icon.
  void ShowDefaultInfo();
  // Shows the entry (and makes it the one being edited); a prop the table
  // lacks shows its message and the default view.
  void ShowSpawnItem(const std::shared_ptr<ItemData>& item);
  // The picker's choice: a new entry of that prop and level.
  void SelectSpawnItem(int propID, int propLevel);
  // The icon's click: the item picker with all props.
  void ShowAllItems();
  // Actions of the controls, each reading its control.
  void ItemTypeChanged();
  void ItemLevelChanged();
  void ToggleSpiderWebChanged();
  // Confirms: a weight field that is not a whole number above 0 is refused.
  // A changed entry leaves its list and is appended again, so it moves to
  // the end. On success the pop-up is destroyed.
  void Sure();
  void ChangeItem(std::shared_ptr<ItemData> item);
};

}  // namespace ZuFramework::Editor
