/*
 * Keeps a grid view in step with its item and cell, and turns pointer events into a selection or a
 * drop. A press raises the view, drag events move it freely, and the release decides: without a
 * drag it selects the cell, otherwise CheckDragItem gets the target cell or the view snaps back.
 */
#include "editor/ui_item_right.h"

#include "editor/level_data_manager.h"
#include "editor/level_manager.h"

namespace ZuFramework::Editor {

namespace {

std::optional<Sprite> IconOf(const LevelManager& manager, const ItemData& item) {
  return manager.GetSprite(manager.GetPropName(item.itemID, item.level));
}

}  // namespace

void UIItemRightSpawnItem::Init(std::shared_ptr<ItemData> itemData) {
  _itemData = std::move(itemData);
  rectTrans = {0, 0};
  UpdateIcon();
  spriderWeb = _itemData && _itemData->hasSpiderWeb;
}

void UIItemRightSpawnItem::UpdateIcon() {
  icon = _itemData ? IconOf(manager_, *_itemData) : std::nullopt;
}

UIItemRight::UIItemRight(LevelManager& manager, ViewOrder& parent) : manager_(manager), parent_(parent) {
  // Registers this object's address, so parent must outlive the view, whose destructor removes it
  // again.
  parent_.Add(this);
}

UIItemRight::~UIItemRight() {
  parent_.Remove(this);
}

void UIItemRight::Init(int r, int c, std::shared_ptr<ItemData> itemData) {
  row = r;
  col = c;
  _itemData = std::move(itemData);
  ResetPosition();
  UpdateIcon();
  spriderWeb = _itemData && _itemData->hasSpiderWeb;
}

void UIItemRight::UpdateIcon() {
  icon = _itemData ? IconOf(manager_, *_itemData) : std::nullopt;
}

void UIItemRight::ResetPosition() {
  rectTrans = LevelManager::GetPosByRowCol(row, col);
}

void UIItemRight::BlockChangeDone(int propID, int propLevel) {
  _itemData->itemID = propID;
  _itemData->level = propLevel;
  // The icon is stored, not worked out on reading, so it is refreshed once both id and level have
  // changed.
  UpdateIcon();
}

void UIItemRight::SetItemToRowCol(int r, int c, bool hasOriItem) {
  LevelData& level = manager_.CurrentLevel();
  // Must come before row and col are overwritten, since they still name the old cell here. With
  // hasOriItem that cell is left untouched.
  if (!hasOriItem) level.SetItemData(row, col, nullptr);  // Empty, with no item
  row = r;
  col = c;
  level.SetItemData(row, col, _itemData);
  ResetPosition();
  level.SetGridData(row, col, GridState::Item);
}

void UIItemRight::OnPointerDown() {
  parent_.SetAsLastSibling(this);
}

void UIItemRight::OnDrag(GridPoint pointInParent) {
  dragging = true;
  lastPos = pointInParent;
  rectTrans = lastPos;
}

void UIItemRight::OnPointerUp() {
  if (dragging) {
    const GridRowCol cell = LevelManager::GetRowColByPos(lastPos.x, lastPos.y);
    // Tested as floats, so a point far off the grid (or not a number) never
    // reaches an integer conversion.
    const bool onGrid = cell.row >= 1 && cell.row <= LevelManager::MAX_ROW && cell.col >= 1 &&
                        cell.col <= LevelManager::MAX_COL;
    const int r = onGrid ? static_cast<int>(cell.row) : 0;
    const int c = onGrid ? static_cast<int>(cell.col) : 0;
    // Released over its own cell, the view has not moved: from (3, 4) to (3, 4) it just returns to
    // the centre.
    if (onGrid && (r != row || c != col)) {
      manager_.CheckDragItem(*this, r, c);
    } else {
      ResetPosition();
    }
  } else {
    manager_.ShowSelectItem(row, col, false);
  }
  // Written after the calls above, so they must leave this view alive.
  dragging = false;
}

}  // namespace ZuFramework::Editor
