// The panel on which one level is edited: the 13 x 13 grid with its cell
// bases and item views, the selection, the type choice and the no-cell toggle
// of the selected cell, the name and size fields, the global and private
// template views, block overlays, and the zoom and pan of the right-hand
// area. LevelManager makes it on entering a level (ShowEditorLevel) and runs
// Start; every action changes the current level at once.
//
//   UIEditorLevel& panel = *manager.editorLevel;
//   panel.TouchGrid(LevelManager::GetPosByRowCol(2, 3));   // selects (2, 3)
//   panel.fieldMaxRow.text = "5";
//   panel.fieldMaxRowChanged();                            // rows 6 to 13 leave the board
//   panel.BackToMain();                                     // saves all, closes the panel
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_views.h"
#include "editor/item_data.h"
#include "editor/level_data.h"
#include "editor/template_data.h"
#include "editor/ui_item_info.h"
#include "editor/ui_item_right.h"

namespace ZuFramework::Editor {

class LevelManager;

// One template as the panel lists it.
struct TemplateItemView {
  std::shared_ptr<TemplateData> data;
  bool isGlobal = false;
  std::optional<Sprite> image;  // the sprite of the template item's id and level
  std::string TextID;           // "ID:<id>"
  std::string TextLv;           // "Lv: <level>"
  std::string TextName;         // the template name
  bool ImageSpiderWeb = false;
};

// The zooming, moving right-hand area that holds the grid and the items.
struct RightArea {
  GridPoint localPosition;
  AreaScale localScale;
};

class UIEditorLevel {
 public:
  static constexpr int kCellCount = LevelData::kCellCount;
  static constexpr float kZoomStep = 0.05f;
  static constexpr float kMinZoom = 1;
  static constexpr float kMaxZoom = 2;
  // Where the selection frame waits until a cell is selected.
  static constexpr GridPoint kSelectFrameAway{10000, 0};

  explicit UIEditorLevel(LevelManager& manager);
  UIEditorLevel(const UIEditorLevel&) = delete;
  UIEditorLevel& operator=(const UIEditorLevel&) = delete;

  // ---- Shown state
  std::string textCurLevel;                 // "Level: <n>"
  Dropdown dpGridType;                      // entries 0, 1, 2: None, Empty, Item
  Toggle toggleGridNull;                    // on: the selected cell is not part of the board
  std::array<bool, kCellCount> gridBase{};  // each cell base shown, by cell index
  GridPoint selectTrans;                    // the selection frame
  bool left = false;                        // the detail area is shown
  std::string rowText;                      // "Row: <row>"
  std::string colText;                      // "Col: <col>"
  UIItemInfo uiItemInfo;
  ViewOrder itemParent;  // drawing order of the item views
  RightArea rightTrans;
  std::vector<std::unique_ptr<TemplateItemView>> globalParent;
  std::vector<std::unique_ptr<TemplateItemView>> privateParent;
  InputField fieldMaxRow;
  InputField fieldMaxCol;
  InputField ifLevelName;

  // ---- Run-time state
  std::vector<std::unique_ptr<UIItemRight>> itemList;  // 169 views or none, by cell index
  int selectRow = 0;                                   // 0 while nothing is selected
  int selectCol = 0;
  std::shared_ptr<ItemData> selectItemData;  // the selected cell's item as last shown
  bool showSpawnItem = false;                // block overlays are shown

  // The start steps: labels and fields from the current level, the frame out
  // of sight, then the cell bases, item views and template views; then the
  // item panel's start.
  void Start();
  // One frame: the wheel axis zooms the right-hand area.
  void Update(float mouseScrollWheel);
  // The scale after one frame of wheel input: down first, then up, each
  // clamped to 1 and 2.
  static AreaScale ZoomStep(AreaScale scale, float mouseScrollWheel);

  bool HasSelection() const { return selectRow != 0 && selectCol != 0; }
  UIItemRight* ViewAt(int row, int col) const;

  void SetGridBase();
  void InitRightItemList();
  void InitGlobalTemplateList();
  void InitPrivateTemplateList();
  void AddTemplateItem(const std::shared_ptr<TemplateData>& data, bool isGlobal);
  // A click on a template view: its item on the selected cell. Nothing
  // without a selection.
  void ClickTemplate(const TemplateItemView& view);
  // A click on a template view's delete button: the view goes, and the
  // template leaves its list in memory.
  void ClickTemplateDelete(const TemplateItemView& view);
  void AddRightItem(int row, int col, std::shared_ptr<ItemData> itemData);
  void ShowRightItem(std::shared_ptr<ItemData> itemData);

  // Actions of the name and size fields: the field's text is read. A size
  // text that is not a whole number changes nothing.
  void LevelNameChanged();
  void fieldMaxRowChanged();
  void fieldMaxColChanged();
  void SetGridData();

  // A touch at a point of the grid's plane.
  void TouchGrid(GridPoint point);
  void SetSelectRowCol(int row, int col);
  void MoveSelectRowCol(int deltaRow, int deltaCol);
  void ShowSelectItem(int row, int col);
  void SelectRightItem(int row, int col, bool isDragging);
  void DoubleClickGrid();
  void SetGridType(GridState state);
  // The type choice, with v the dropdown's entry.
  void GridTypeChanged(int v);
  // The no-cell toggle's action, reading the toggle.
  void ToggleGridNullChanged();
  void SetSelectGridBase(bool active);

  void SelectItem(int propID, int propLevel);
  void SelectTemplate(const std::shared_ptr<ItemData>& itemData);
  void ClearSelectItem();
  void BlockChangeDone(int propID, int propLevel);
  void ChangeSpiderWeb();
  void ChangeRightItemIcon();
  void AddSpawnItem(std::shared_ptr<ItemData> itemData);
  void RemoveSpawnItem(const std::shared_ptr<ItemData>& itemData);

  void ShowBlockSpawnItem();
  void InitBlockSpawnItemList();
  void ClearBlockSpawnItemList();
  void UpdateBlockSpawnItem();

  // The pan: a point of the panel's plane becomes the area's position.
  void DragRight(GridPoint point);
  void SaveData();
  // Saves all, then closes (destroys) this panel.
  void BackToMain();

 private:
  LevelData& level() const;
  std::unique_ptr<UIItemRight>& ViewSlot(int row, int col);
  // Removes the selected cell's item and view; the cell is left None.
  void RemoveSelectedItemKeepingNone();
  bool IsBlock(const ItemData& item) const;
  void SetSizeFromField(const InputField& field, int& size);

  LevelManager& manager_;
};

}  // namespace ZuFramework::Editor
