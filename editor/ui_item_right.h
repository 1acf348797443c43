// One item view on the level grid (`UIItemRight`), placed at its cell's centre
// in the grid's plane, and the small overlay that shows a block item's first
// spawn entry on it (`UIItemRightSpawnItem`). The level panel owns the views;
// a drag ends at a point of the grid's plane and is dropped by the rule of
// LevelManager::CheckDragItem.
//
//   view.OnPointerDown();
//   view.OnDrag(LevelManager::GetPosByRowCol(3, 4));
//   view.OnPointerUp();   // the item goes to (3, 4), swaps or comes back
#pragma once

#include <memory>
#include <optional>

#include "editor/editor_views.h"
#include "editor/item_data.h"

namespace ZuFramework::Editor {

class LevelManager;

class UIItemRightSpawnItem {
 public:
  explicit UIItemRightSpawnItem(LevelManager& manager) : manager_(manager) {}

  std::shared_ptr<ItemData> _itemData;
  GridPoint rectTrans;  // position in the item view's plane
  std::optional<Sprite> icon;
  bool spriderWeb = false;  // the spider web marker is shown

  void Init(std::shared_ptr<ItemData> itemData);
  void UpdateIcon();

 private:
  LevelManager& manager_;
};

class UIItemRight {
 public:
  // The view joins parent's drawing order, and leaves it when destroyed.
  UIItemRight(LevelManager& manager, ViewOrder& parent);
  ~UIItemRight();
  UIItemRight(const UIItemRight&) = delete;
  UIItemRight& operator=(const UIItemRight&) = delete;

  int row = 0;
  int col = 0;
  std::shared_ptr<ItemData> _itemData;
  GridPoint rectTrans;  // position in the grid's plane
  std::optional<Sprite> icon;
  bool spriderWeb = false;  // the spider web marker is shown
  std::unique_ptr<UIItemRightSpawnItem> blockSpawnItem;
  GridPoint lastPos;  // the last drag position, in the grid's plane
  bool dragging = false;

  void Init(int row, int col, std::shared_ptr<ItemData> itemData);
  void UpdateIcon();
  void ResetPosition();
  void BlockChangeDone(int propID, int propLevel);
  // Moves the view and its item to (row, col) of the current level; without
  // hasOriItem the old cell is left Empty with no item.
  void SetItemToRowCol(int row, int col, bool hasOriItem);

  void OnPointerDown();
  void OnDrag(GridPoint pointInParent);
  // After a drag: the drop rule for the cell under lastPos, or back to the
  // own cell. After a click: the click selects the view's cell.
  void OnPointerUp();

 private:
  LevelManager& manager_;
  ViewOrder& parent_;
};

}  // namespace ZuFramework::Editor
