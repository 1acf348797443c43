// The root of an editing session: it reads the two prop tables, owns every
// panel and pop-up, forwards the pickers' choices, answers the W, A, S, D
// keys once a frame and saves everything in one go. It also holds the grid
// arithmetic that every panel shares (13 x 13 cells of 77 units, rows and
// columns from 1, the origin at the grid's top-left corner, y upward).
//
//   LevelManager session;                   // needs engine::Application's data folder
//   session.editorMain().EnterLevel();      // makes "Level 1" when there is none
//   session.editorLevel->TouchGrid(LevelManager::GetPosByRowCol(2, 3));
//   session.Update(EditorFrame{0.016f, "S"});   // one frame: one row down
//   session.SaveData();                     // templates, list, level, spawn tables
//   session.editorMain().EnterSpawnEditor();   // the spawner panel, session.editorSpawn
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/editor_messages.h"
#include "editor/editor_views.h"
#include "editor/item_data.h"
#include "editor/level_data.h"
#include "editor/prop_config.h"
#include "editor/spawn_data.h"
#include "engine/event.h"

namespace ZuFramework::Editor {

class UIBlockChange;
class UIEditorLevel;
class UIEditorMain;
class UIEditorSpawn;
class UIItemRight;
class UIItemSelect;
class UIMask;
class UIMessage;
class UISaveToTemplate;
class PropPicker;
class SpawnItemInfo;

// A row and column found from a point; 0 or less, or above 13, off the grid.
struct GridRowCol {
  float row = 0;
  float col = 0;
};

// The row and column of a cell index.
struct CellRowCol {
  int row = 0;
  int col = 0;
};

// What one frame brings: its duration, the keys that went down in it (the
// letters "W", "A", "S", "D"), and the mouse wheel axis.
struct EditorFrame {
  explicit EditorFrame(float deltaTime = 0, std::string keysDown = "", float mouseScrollWheel = 0)
      : deltaTime(deltaTime), keysDown(std::move(keysDown)), mouseScrollWheel(mouseScrollWheel) {}

  float deltaTime;
  std::string keysDown;
  float mouseScrollWheel;

  bool GetKeyDown(char key) const { return keysDown.find(key) != std::string::npos; }
};

class LevelManager {
 public:
  static constexpr int MAX_ROW = 13;
  static constexpr int MAX_COL = 13;
  static constexpr int kCellSize = 77;
  static constexpr std::string_view kNothingSelected = EditorMessages::kNothingSelected;
  static constexpr std::string_view kSaving = "保存中。。。";
  // Where a closed item picker waits, out of sight.
  static constexpr GridPoint kItemSelectAway{1000, 0};

  // ---- Grid arithmetic
  // (row - 1) * 13 + col - 1: 0 to 168 on the grid.
  static int GetIdxByRowCol(int row, int col);
  static CellRowCol GetRowColByIdx(int idx);
  // The cell's centre: x = 77 col - 38, y = 38 - 77 row.
  static GridPoint GetPosByRowCol(int row, int col);
  // row = -floor(y / 77), col = ceil(x / 77); a point on the top edge gives
  // row 0, one on the left edge column 0.
  static GridRowCol GetRowColByPos(float x, float y);
  // The prop's icon name from the table (the level-1 icon when the table lacks
  // the level); "<id>-<level>" when the table has no entry or an empty icon,
  // or when there is no table.
  static std::string GetPropName(const PropConfigData* propConfig, int propID, int propLevel);

  // ---- The session
  // The live session, or null.
  static LevelManager* Instance();

  // The scene's start: becomes Instance, reads "configs/PropType.json" and
  // "configs/Prop.json" (a table that yields none writes its error line and
  // stays empty; read errors pass on), then starts the main panel. A second
  // live session is std::logic_error.
  explicit LevelManager(SpriteAtlas propIcon = {}, SpriteAtlas propIcon2 = {});
  ~LevelManager();
  LevelManager(const LevelManager&) = delete;
  LevelManager& operator=(const LevelManager&) = delete;

  // Set in the scene.
  SpriteAtlas propIcon;  // looked in first
  SpriteAtlas propIcon2;
  ViewOrder canvas;      // drawing order of the panels
  int recursiveIdx = 1;  // ClearSelectItem acts only while it is 1

  // Set at run time.
  int level = 0;  // the level being edited, from 1
  PropConfigData propConfig;
  PropType propType;
  SpawnState spawnState = SpawnState::Block;
  std::unique_ptr<UIMask> mask;
  std::unique_ptr<UIEditorLevel> editorLevel;
  std::unique_ptr<UIEditorSpawn> editorSpawn;
  std::unique_ptr<UIItemSelect> itemSelect;
  std::unique_ptr<UIBlockChange> blockChange;
  std::unique_ptr<UISaveToTemplate> _saveToTemp;
  std::unique_ptr<SpawnItemInfo> _spawnItemInfo;
  std::unique_ptr<UIMessage> _uiMessage;
  GridPoint itemSelectOriPos;
  std::shared_ptr<ItemData> needToSaveTemplateItemData;
  bool saveToGlobal = false;

  // Raised for whoever shows the session: each text put on the message line,
  // and each time a picker is shown (with the entries it shows).
  engine::Event<const std::string&> messageShown;
  engine::Event<const PropPicker&> pickerShown;

  UIEditorMain& editorMain() { return *editorMain_; }
  // The current level of the level store; std::logic_error before one is loaded.
  LevelData& CurrentLevel() const;

  // One frame: while the level panel is open, the first of W, A, S, D that
  // went down moves the selection and the wheel zooms; then the mask and the
  // message line that was open before the frame count the frame's time.
  void Update(const EditorFrame& frame);

  // ---- Panels
  void ShowEditorLevel();
  void HideEditorLevel();
  void ShowEditorSpawn();
  void HideEditorSpawn();
  void ShowSaveToTemplate();
  void HideSaveToTemplate();
  // Sets spawnState, then makes the spawn-entry pop-up for a new entry (one
  // open already is replaced).
  void ShowSpawnItemInfo(SpawnState ss);
  void HideSpawnItemInfo();
  void ShowBlockChange(const std::vector<PropData>& list);
  void HideBlockChange();
  // Shows the selected cell's base, then the item picker.
  void ShowItemSelect(const std::vector<PropData>& list);
  // The item picker for the spawn-entry pop-up; the level panel is left alone.
  void ShowSpawnItemSelect(const std::vector<PropData>& list);
  void HideItemSelect();
  bool IsItemSelectShown() const;
  void ShowMask(const std::string& text);
  void HideMask();
  void ShowMessage(std::string_view text);
  void HideMessage();

  // ---- Forwarding and item operations
  // The picker's choice: to the spawn-entry pop-up while it is open, else to
  // the level panel; then the picker is put away.
  void SelectItem(int propID, int propLevel);
  void BlockChangeDone(int propID, int propLevel);
  void ShowSelectItem(int row, int col, bool isDragging);
  void ChangeSpiderWeb();
  void ChangeRightItemIcon();
  void ClearSelectItem();
  // The spawn-entry pop-up for changing itemData in the list of ss.
  void ChangeSpawnItem(std::shared_ptr<ItemData> itemData, SpawnState ss);
  // The pop-up's result, to the list spawnState names (a block's, the
  // spawner panel's active or passive side); then the pop-up closes.
  void AddSpawnItem(std::shared_ptr<ItemData> itemData);
  void RemoveSpawnItem(const std::shared_ptr<ItemData>& itemData);
  void SaveToTemplate(std::shared_ptr<ItemData> itemData, bool isGlobal);
  // Closes the name dialog, then stores the waiting item under name.
  void SaveTemplate(std::string name);
  // (selected row, selected column) of the level panel; (0, 0) without one.
  GridPoint GetSelectItem() const;
  std::optional<Sprite> GetSprite(const std::string& spriteName) const;
  std::string GetPropName(int propID, int propLevel) const;
  // The drop rule of the level grid for a view dragged onto (row, col).
  void CheckDragItem(UIItemRight& view, int row, int col);
  // Saves all: the templates, the level list, the current level, then the
  // spawn tables. An error ends the sequence there and passes on; the later
  // files are not written.
  void SaveData();

 private:
  // The item picker, brought back or made (and filled with list).
  void ShowItemPicker(const std::vector<PropData>& list);
  // The spawn-entry pop-up made for spawnState ss, not started yet.
  SpawnItemInfo& MakeSpawnItemInfo(SpawnState ss);
  template <class Table>
  void LoadPropTable(Table& table, std::string_view fileName, std::string_view missingLine);

  std::unique_ptr<UIEditorMain> editorMain_;
  std::uint64_t messageSerial_ = 0;  // counts message lines made, so one made in a frame waits a frame

  static LevelManager* instance_;
};

}  // namespace ZuFramework::Editor
