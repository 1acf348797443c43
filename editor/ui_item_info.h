// The item panel of the level grid: the item of the selected cell (id, name,
// icon, level, type, spider web) and, for a block (prop type 301), its
// weighted spawn list and the button that turns it into another block. It
// also deletes the item and saves it as a template. It lives inside the
// level panel, which shows items on it; its actions read their controls.
//
//   UIItemInfo& info = manager.editorLevel->uiItemInfo;
//   info.dpItemLevel.SetValueWithoutNotify(2);
//   info.ItemLevelChanged();           // the shown item becomes level 3
//   info.SaveToGlobalTemplate();       // a copy of it waits for a template name
#pragma once

#include <memory>

#include "editor/item_data.h"
#include "editor/item_detail.h"
#include "editor/spawn_item_view.h"

namespace ZuFramework::Editor {

class UIEditorLevel;

class UIItemInfo : public ItemDetail {
 public:
  UIItemInfo(LevelManager& manager, UIEditorLevel& panel) : ItemDetail(manager), panel_(panel) {}

  bool scrollSpawn = false;        // the spawn list area is shown
  bool buttonBlockChange = false;  // the block-change button is shown
  SpawnItemViews spawnItemParent;  // the spawn entry views of a block

  std::shared_ptr<ItemData> _itemData;  // the item last shown
  bool hasItem = false;                 // an item is shown now

  // The panel's start: the type options, the default view, spawn list and
  // block-change button hidden.
  void Start();
  // Dropdowns to entry 0, the toggle off, labels alone, no icon, the spawn
  // list and the block-change button hidden; _itemData stays.
  void ShowDefaultInfo();
  // Shows the item; a prop the table lacks shows its message and the default
  // view.
  void ShowItem(const std::shared_ptr<ItemData>& item);
  // Rebuilds the shown item's entry views, each with its share of the weights.
  void InitSpawnItemList();
  void ClearSpawnItemList();
  void AddSpawnItem(std::shared_ptr<ItemData> entry, float share);

  // Actions; those that need a selected cell show "Nothing selected yet"
  // without one.
  void ShowAllItems();  // also the icon's click
  void ShowSpawnItemInfo();
  void ItemTypeChanged();
  void ItemLevelChanged();
  void ToggleSpiderWebChanged();
  void BlockChange();
  // After the block picker changed the item: its labels and icon again.
  void BlockChangeDone();
  void DeleteItem();
  void SaveToGlobalTemplate() { SaveToTemplate(true); }
  void SaveToPrivateTemplate() { SaveToTemplate(false); }

  // Actions of an entry view: a click opens the pop-up that changes the
  // entry; the delete button removes view and entry and leaves the other
  // views as they are; the weight field's action reads the field.
  void ClickSpawnItem(const SpawnItemView& view);
  void ClickSpawnItemDelete(const SpawnItemView& view);
  void SpawnItemWeightChanged(const SpawnItemView& view);

 private:
  // A cell counts as selected while the level panel's column is not 0.
  bool HasSelectedCell() const;
  void SaveToTemplate(bool isGlobal);

  UIEditorLevel& panel_;
};

}  // namespace ZuFramework::Editor
