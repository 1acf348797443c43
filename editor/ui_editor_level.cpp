/*
 * Applies every edit on the level panel directly to the manager's current level and keeps the
 * views in step with it. Each of the 169 cells has one index, shared by the level's grid states,
 * its item data, the cell bases and the owned item views. A touch or item click sets selectRow and
 * selectCol, and later actions work on that cell; both are 0 until then, so most actions test the
 * selection first. Placing an item clears the cell, stores the item in the level, shows it in the
 * detail panel and then makes its view. Start must run once the manager has a current level.
 */
#include "editor/ui_editor_level.h"

#include <stdexcept>

#include "editor/level_data_manager.h"
#include "editor/level_manager.h"
#include "editor/prop_config.h"
#include "editor/template_data_manager.h"

namespace ZuFramework::Editor {

namespace {

// A cell of the board holds an item when its item has a level; the editor
// and the game read level 0 as no item.
bool HoldsItem(const std::shared_ptr<ItemData>& item) {
  return item && item->level != 0;
}

// Rows and columns count from 1, so the unselected position (0, 0) is refused along with anything
// beyond 13.
bool OnGrid(int row, int col) {
  return row >= 1 && row <= LevelManager::MAX_ROW && col >= 1 && col <= LevelManager::MAX_COL;
}

std::size_t Index(int row, int col) {
  return static_cast<std::size_t>(LevelManager::GetIdxByRowCol(row, col));
}

}  // namespace

// uiItemInfo gets the constructor's parameter because manager_ is declared last in the class and
// is not bound yet at that point. itemList is sized here so that ViewAt can index it even before
// Start has run.
UIEditorLevel::UIEditorLevel(LevelManager& manager) : uiItemInfo(manager, *this), manager_(manager) {
  dpGridType.AddOptions({"None", "Empty", "Item"});
  itemList.resize(kCellCount);
}

// Asked from the manager at each call rather than kept, so the panel holds no reference of its own
// to a level.
LevelData& UIEditorLevel::level() const {
  return manager_.CurrentLevel();
}

// Hands out the owning slot itself, so a caller can replace or reset the view. Unlike ViewAt it
// makes no grid check: an index past the 169 slots throws from at().
std::unique_ptr<UIItemRight>& UIEditorLevel::ViewSlot(int row, int col) {
  return itemList.at(Index(row, col));
}

// Null means either a position off the grid or a cell without a view. As (0, 0) is off the grid,
// callers may pass the selection without testing it first.
UIItemRight* UIEditorLevel::ViewAt(int row, int col) const {
  return OnGrid(row, col) ? itemList[Index(row, col)].get() : nullptr;
}

void UIEditorLevel::Start() {
  textCurLevel = "Level: " + std::to_string(manager_.level);
  ifLevelName.text = LevelDataManager::Instance()->GetCurLevelName();
  selectTrans = kSelectFrameAway;
  fieldMaxRow.text = std::to_string(level().maxRow);
  fieldMaxCol.text = std::to_string(level().maxCol);
  SetGridBase();
  InitRightItemList();
  InitGlobalTemplateList();
  InitPrivateTemplateList();
  uiItemInfo.Start();
}

void UIEditorLevel::Update(float mouseScrollWheel) {
  rightTrans.localScale = ZoomStep(rightTrans.localScale, mouseScrollWheel);
}

// Only the sign of the wheel counts: each call moves one step of 0.05. The limit is tested on x
// alone, and reaching it sets both axes: from x = 1.02 a step down would give 0.97, so the result
// is 1 and 1. A wheel of 0 returns the scale as it came.
AreaScale UIEditorLevel::ZoomStep(AreaScale s, float wheel) {
  if (wheel < 0) {
    s = s.x - kZoomStep < kMinZoom ? AreaScale{kMinZoom, kMinZoom, 0}
                                   : AreaScale{s.x - kZoomStep, s.y - kZoomStep, 0};
  }
  if (wheel > 0) {
    s = s.x + kZoomStep > kMaxZoom ? AreaScale{kMaxZoom, kMaxZoom, 0}
                                   : AreaScale{s.x + kZoomStep, s.y + kZoomStep, 0};
  }
  return s;
}

// Goes by the level's size alone, not by cell states: with maxRow 5 and maxCol 4, cell (5, 4) is
// shown while (6, 1) and (1, 5) are not.
void UIEditorLevel::SetGridBase() {
  const LevelData& data = level();
  for (int i = 0; i < kCellCount; ++i) {
    const CellRowCol cell = LevelManager::GetRowColByIdx(i);
    gridBase[i] = cell.row <= data.maxRow && cell.col <= data.maxCol;
  }
}

void UIEditorLevel::InitRightItemList() {
  // clear() destroys the old views and resize() then fills the list with null slots; resize()
  // alone would keep the old views.
  itemList.clear();
  itemList.resize(kCellCount);
  const LevelData& data = level();
  for (int i = 0; i < kCellCount; ++i) {
    const CellRowCol cell = LevelManager::GetRowColByIdx(i);
    // State and data must agree. A cell beyond the size can be None and still keep its item, and
    // an Item cell may have no item chosen yet; neither gets a view.
    if (data.gridList[i].state == GridState::Item && HoldsItem(data.itemDataList[i])) {
      AddRightItem(cell.row, cell.col, data.itemDataList[i]);
    }
  }
}

// Appends to globalParent without clearing it, so a second call on the same panel would list the
// templates twice.
void UIEditorLevel::InitGlobalTemplateList() {
  for (const auto& data : TemplateDataManager::Instance()->tempGlobal().templateList)
    AddTemplateItem(data, true);
}

void UIEditorLevel::InitPrivateTemplateList() {
  const auto& list = TemplateDataManager::Instance()->tempPrivate;
  // There may be no private template list at all, and then the private side stays empty.
  if (!list) return;
  for (const auto& data : list->templateList) AddTemplateItem(data, false);
}

void UIEditorLevel::AddTemplateItem(const std::shared_ptr<TemplateData>& data, bool isGlobal) {
  if (!data) return;
  auto view = std::make_unique<TemplateItemView>();
  view->data = data;
  view->isGlobal = isGlobal;
  // A template without an item is still listed, with the values of a default ItemData, so that it
  // can be deleted. ClickTemplate ignores such a view.
  const ItemData item = data->itemData ? *data->itemData : ItemData{};
  view->image = manager_.GetSprite(manager_.GetPropName(item.itemID, item.level));
  view->TextID = "ID:" + std::to_string(item.itemID);
  view->TextLv = "Lv: " + std::to_string(item.level);
  view->TextName = data->templateName;
  view->ImageSpiderWeb = item.hasSpiderWeb;
  (isGlobal ? globalParent : privateParent).push_back(std::move(view));
}

void UIEditorLevel::ClickTemplate(const TemplateItemView& view) {
  if (!HasSelection() || !view.data || !view.data->itemData) return;
  SelectTemplate(view.data->itemData);
}

void UIEditorLevel::ClickTemplateDelete(const TemplateItemView& view) {
  // Both values are copied before the erase because `view` is destroyed by it; the shared pointer
  // also keeps the template alive until its id has been read.
  const std::shared_ptr<TemplateData> data = view.data;
  const bool isGlobal = view.isGlobal;
  auto& views = isGlobal ? globalParent : privateParent;
  std::erase_if(views, [&](const auto& v) { return v.get() == &view; });  // `view` is gone now
  if (!data) return;
  if (isGlobal) {
    TemplateDataManager::Instance()->tempGlobal().DeleteTemplate(data->templateID);
  } else if (const auto& list = TemplateDataManager::Instance()->tempPrivate) {
    list->DeleteTemplate(data->templateID);
  }
}

// Makes the view only; storing the item in the level is the caller's task. The new view is
// complete before it replaces, and thereby destroys, the one in the slot.
void UIEditorLevel::AddRightItem(int row, int col, std::shared_ptr<ItemData> itemData) {
  auto view = std::make_unique<UIItemRight>(manager_, itemParent);
  view->Init(row, col, std::move(itemData));
  ViewSlot(row, col) = std::move(view);
}

void UIEditorLevel::ShowRightItem(std::shared_ptr<ItemData> itemData) {
  if (!HasSelection()) return;
  AddRightItem(selectRow, selectCol, std::move(itemData));
}

void UIEditorLevel::LevelNameChanged() {
  LevelDataManager::Instance()->SetCurLevelName(ifLevelName.text);
}

// size refers to the level's own maxRow or maxCol, so it has to be written before the two calls
// that follow, which read it back through level().
void UIEditorLevel::SetSizeFromField(const InputField& field, int& size) {
  const std::optional<int> value = WholeNumber(field.text);
  if (!value) return;
  size = *value;
  SetGridData();
  SetGridBase();
}

void UIEditorLevel::fieldMaxRowChanged() {
  SetSizeFromField(fieldMaxRow, level().maxRow);
}

void UIEditorLevel::fieldMaxColChanged() {
  SetSizeFromField(fieldMaxCol, level().maxCol);
}

// Brings the states in line with the size. Shrinking maxRow from 13 to 5 turns rows 6 to 13 to
// None but leaves their item data, so growing back to 13 makes those cells Item or Empty again.
// Every None cell inside the size is reopened, whatever made it None.
void UIEditorLevel::SetGridData() {
  LevelData& data = level();
  for (int i = 0; i < kCellCount; ++i) {
    const CellRowCol cell = LevelManager::GetRowColByIdx(i);
    GridState& state = data.gridList[i].state;
    if (cell.row > data.maxRow || cell.col > data.maxCol) {
      state = GridState::None;
    } else if (state == GridState::None) {
      // A cell back on the board that still holds an item shows it, so it
      // must read as Item: a drop there would otherwise overwrite it.
      state = HoldsItem(data.itemDataList[i]) ? GridState::Item : GridState::Empty;
    }
  }
}

void UIEditorLevel::TouchGrid(GridPoint point) {
  const GridRowCol cell = LevelManager::GetRowColByPos(point.x, point.y);
  // Far outside the grid (or not a number) is no cell; the float test keeps
  // the integer conversion defined.
  const auto near = [](float v) { return v >= -1 && v <= LevelManager::MAX_ROW + 1; };
  if (!near(cell.row) || !near(cell.col)) return;
  // The cast cuts toward zero: 2.9 selects 2, while 0.4 and -0.4 both become 0, which
  // SetSelectRowCol refuses as off the grid.
  SetSelectRowCol(static_cast<int>(cell.row), static_cast<int>(cell.col));
}

// Touching the selected cell again opens the item picker, and a position off the grid leaves the
// selection as it was.
void UIEditorLevel::SetSelectRowCol(int row, int col) {
  // Only a selected cell can be selected again; (0, 0) is not a cell.
  if (HasSelection() && row == selectRow && col == selectCol) {
    manager_.ShowItemSelect(manager_.propConfig.ary);
  } else if (OnGrid(row, col)) {
    ShowSelectItem(row, col);
  }
}

// With nothing selected the move starts from (0, 0), so a step of (1, 0) lands off the grid and
// does nothing. A step of (0, 0) on a selected cell counts as selecting it again.
void UIEditorLevel::MoveSelectRowCol(int deltaRow, int deltaCol) {
  SetSelectRowCol(selectRow + deltaRow, selectCol + deltaCol);
}

void UIEditorLevel::ShowSelectItem(int row, int col) {
  // The selection is written before SetGridType runs, because that reads the item of the selected
  // cell.
  selectRow = row;
  selectCol = col;
  left = true;
  selectTrans = LevelManager::GetPosByRowCol(row, col);
  rowText = "Row: " + std::to_string(row);
  colText = "Col: " + std::to_string(col);
  SetGridType(level().GetGridData(row, col).state);
}

// A second click on the selected item opens the picker, but a drag never does.
void UIEditorLevel::SelectRightItem(int row, int col, bool isDragging) {
  if (!isDragging && HasSelection() && row == selectRow && col == selectCol) {
    DoubleClickGrid();
    return;
  }
  selectRow = row;
  selectCol = col;
  ShowSelectItem(row, col);
  // Read from the level whatever the cell's state, whereas SetGridType shows an item only for
  // state Item.
  const std::shared_ptr<ItemData> item = level().GetItemData(row, col);
  if (item) {
    uiItemInfo.InitLeveOptions(item);
    uiItemInfo.ShowItem(item);
  }
  selectItemData = item;
}

void UIEditorLevel::DoubleClickGrid() {
  manager_.ShowItemSelect(manager_.propConfig.ary);
}

// Updates the toggle and the detail panel only; the level's state is not written here. For Item it
// also refreshes selectItemData, which SelectItem and SelectTemplate then pass to the new view.
void UIEditorLevel::SetGridType(GridState state) {
  toggleGridNull.isOn = state == GridState::None;
  if (state != GridState::Item) {
    uiItemInfo.ShowDefaultInfo();
    return;
  }
  const std::shared_ptr<ItemData> item = level().GetItemData(selectRow, selectCol);
  if (item) {
    uiItemInfo.InitLeveOptions(item);
    uiItemInfo.ShowItem(item);
  }
  selectItemData = item;
}

// Differs from ClearSelectItem in leaving None instead of Empty and in working when the cell has
// no view. The caller must have checked that a cell is selected.
void UIEditorLevel::RemoveSelectedItemKeepingNone() {
  ViewSlot(selectRow, selectCol).reset();
  level().SetItemData(selectRow, selectCol, nullptr);
  level().SetGridData(selectRow, selectCol, GridState::None);
}

void UIEditorLevel::GridTypeChanged(int v) {
  if (!HasSelection()) {
    manager_.ShowMessage(LevelManager::kNothingSelected);
    return;
  }
  // Checked before anything is written, so a wrong entry leaves the level unchanged.
  if (v < 0 || v > 2)
    throw std::out_of_range("the cell type entry " + std::to_string(v) + " is not 0, 1 or 2");
  // The entries sit one above the state values: entry 0 gives -1 for None, 1 gives 0 for Empty and
  // 2 gives 1 for Item.
  level().SetGridData(selectRow, selectCol, static_cast<GridState>(v - 1));
  const std::size_t base = Index(selectRow, selectCol);
  switch (static_cast<GridState>(v - 1)) {
    case GridState::None:
      uiItemInfo.ShowDefaultInfo();
      gridBase[base] = false;
      RemoveSelectedItemKeepingNone();
      break;
    case GridState::Empty:
      uiItemInfo.ShowDefaultInfo();
      gridBase[base] = true;
      ClearSelectItem();
      break;
    case GridState::Item: {
      gridBase[base] = true;
      const std::shared_ptr<ItemData> item = level().GetItemData(selectRow, selectCol);
      if (HoldsItem(item)) {
        uiItemInfo.InitLeveOptions(item);
        uiItemInfo.ShowItem(item);
      } else {
        // Until an item is placed, the cell stays in state Item without one.
        manager_.ShowItemSelect(manager_.propConfig.ary);
      }
      selectItemData = item;
      break;
    }
  }
}

void UIEditorLevel::ToggleGridNullChanged() {
  if (!HasSelection()) {
    manager_.ShowMessage(LevelManager::kNothingSelected);
    return;
  }
  const std::size_t base = Index(selectRow, selectCol);
  uiItemInfo.ShowDefaultInfo();
  if (toggleGridNull.isOn) {
    gridBase[base] = false;
    RemoveSelectedItemKeepingNone();
  } else {
    // Written here as well because ClearSelectItem returns early, leaving the state alone, when
    // the cell has no view.
    level().SetGridData(selectRow, selectCol, GridState::Empty);
    gridBase[base] = true;
    ClearSelectItem();
  }
}

void UIEditorLevel::SetSelectGridBase(bool active) {
  if (!HasSelection()) return;
  gridBase[Index(selectRow, selectCol)] = active;
}

void UIEditorLevel::SelectItem(int propID, int propLevel) {
  // A picker left open from another level, or from before a selection,
  // has no cell to place on.
  if (!HasSelection()) return;
  // Has to come first: it sets the cell's item data to null, so after SetItemData it would drop
  // the new item.
  ClearSelectItem();
  level().SetItemData(selectRow, selectCol, std::make_shared<ItemData>(propID, propLevel));
  SetGridType(GridState::Item);
  AddRightItem(selectRow, selectCol, selectItemData);
}

void UIEditorLevel::SelectTemplate(const std::shared_ptr<ItemData>& itemData) {
  if (!HasSelection() || !itemData) return;
  ClearSelectItem();
  // The cell gets a clone, so that later edits to it do not reach the template's item.
  level().SetItemData(selectRow, selectCol, itemData->Clone());
  SetGridType(GridState::Item);
  AddRightItem(selectRow, selectCol, selectItemData);
}

// The view decides: without one, neither the state nor the item data is touched.
void UIEditorLevel::ClearSelectItem() {
  if (selectRow <= 0 || selectCol <= 0) return;
  std::unique_ptr<UIItemRight>& view = ViewSlot(selectRow, selectCol);
  if (!view) return;
  view.reset();
  level().SetGridData(selectRow, selectCol, GridState::Empty);
  level().SetItemData(selectRow, selectCol, nullptr);
}

void UIEditorLevel::BlockChangeDone(int propID, int propLevel) {
  if (UIItemRight* view = ViewAt(selectRow, selectCol)) view->BlockChangeDone(propID, propLevel);
  uiItemInfo.BlockChangeDone();
}

void UIEditorLevel::ChangeSpiderWeb() {
  if (UIItemRight* view = ViewAt(selectRow, selectCol)) {
    view->spriderWeb = selectItemData && selectItemData->hasSpiderWeb;
  }
}

void UIEditorLevel::ChangeRightItemIcon() {
  if (UIItemRight* view = ViewAt(selectRow, selectCol)) view->UpdateIcon();
}

void UIEditorLevel::AddSpawnItem(std::shared_ptr<ItemData> itemData) {
  if (!selectItemData) return;
  selectItemData->AddSpawnItem(std::move(itemData));
  uiItemInfo.InitSpawnItemList();
  // Runs after the entry is added, since the overlay shows the first entry of the item's spawn
  // list.
  if (showSpawnItem) UpdateBlockSpawnItem();
}

void UIEditorLevel::RemoveSpawnItem(const std::shared_ptr<ItemData>& itemData) {
  if (selectItemData) selectItemData->RemoveSpawnItem(itemData);
}

void UIEditorLevel::ShowBlockSpawnItem() {
  const bool wasOn = showSpawnItem;
  showSpawnItem = !showSpawnItem;
  if (wasOn) {
    ClearBlockSpawnItemList();
  } else {
    InitBlockSpawnItemList();
  }
}

// A prop missing from the configuration counts as no block.
bool UIEditorLevel::IsBlock(const ItemData& item) const {
  const PropData* prop = manager_.propConfig.GetPropConfig(item.itemID, item.level);
  return prop && prop->propType == static_cast<int>(PROP_TYPE::BLOCK);
}

void UIEditorLevel::InitBlockSpawnItemList() {
  // Old overlays go first, so a block whose spawn list has become empty does not keep one.
  ClearBlockSpawnItemList();
  for (const auto& view : itemList) {
    if (!view || !view->_itemData || !IsBlock(*view->_itemData) || view->_itemData->spawnList.empty())
      continue;
    auto overlay = std::make_unique<UIItemRightSpawnItem>(manager_);
    overlay->Init(view->_itemData->spawnList.front());
    view->blockSpawnItem = std::move(overlay);
  }
}

void UIEditorLevel::ClearBlockSpawnItemList() {
  for (const auto& view : itemList) {
    if (view && view->_itemData && IsBlock(*view->_itemData)) view->blockSpawnItem.reset();
  }
}

// Refreshes an overlay that already exists and never makes one; InitBlockSpawnItemList does that.
void UIEditorLevel::UpdateBlockSpawnItem() {
  UIItemRight* view = ViewAt(selectRow, selectCol);
  if (!view || !view->blockSpawnItem || !view->_itemData || view->_itemData->spawnList.empty()) return;
  view->blockSpawnItem->Init(view->_itemData->spawnList.front());
}

void UIEditorLevel::DragRight(GridPoint point) {
  rightTrans.localPosition = point;
}

void UIEditorLevel::SaveData() {
  manager_.SaveData();
}

void UIEditorLevel::BackToMain() {
  manager_.SaveData();
  manager_.HideEditorLevel();  // the last statement: this panel is gone after it
}

}  // namespace ZuFramework::Editor
