/*
 * Runs one editing session: it owns the panels, loads the prop tables, passes user actions to
 * whichever panel is open and saves all editor data. A panel is held by a unique_ptr here while
 * the canvas is given a raw pointer, so panels are added after they are made and removed before
 * they are destroyed. Calls meant for a closed panel do nothing. Level, template and spawn data
 * live in their own managers, not here. The constructor registers the session for Instance(), and
 * the destructor withdraws it.
 */
#include "editor/level_manager.h"

#include <cmath>
#include <stdexcept>

#include "editor/json_file_utils.h"
#include "editor/level_data_manager.h"
#include "editor/spawn_data_manager.h"
#include "editor/spawn_item_info.h"
#include "editor/template_data_manager.h"
#include "editor/ui_editor_level.h"
#include "editor/ui_editor_main.h"
#include "editor/ui_editor_spawn.h"
#include "editor/ui_item_right.h"
#include "editor/ui_item_select.h"
#include "editor/ui_mask.h"
#include "editor/ui_message.h"
#include "editor/ui_save_to_template.h"
#include "engine/console.h"

namespace ZuFramework::Editor {

LevelManager* LevelManager::instance_ = nullptr;

// ---- Grid arithmetic

int LevelManager::GetIdxByRowCol(int row, int col) {
  // Rows and columns count from 1, indexes from 0, with no range check. (2, 5) gives 17, and
  // GetRowColByIdx turns 17 back into 17 / 13 + 1 = 2 and 17 % 13 + 1 = 5.
  return (row - 1) * MAX_COL + col - 1;
}

CellRowCol LevelManager::GetRowColByIdx(int idx) {
  return {idx / MAX_COL + 1, idx % MAX_COL + 1};
}

GridPoint LevelManager::GetPosByRowCol(int row, int col) {
  // 38, not 38.5: the centres sit half a unit off, as stored layouts expect.
  return {static_cast<float>(kCellSize * col - 38), static_cast<float>(38 - kCellSize * row)};
}

GridRowCol LevelManager::GetRowColByPos(float x, float y) {
  const float size = static_cast<float>(kCellSize);
  // y falls as rows go down, hence the minus sign. With x / size = 1.5 and y / size = -0.5 the
  // cell is row 1, column 2. A point exactly on a cell's right or lower edge belongs to that cell,
  // while x = 0 or y = 0 gives 0, which is no cell. The result is not limited to the board.
  return {-std::floor(y / size), std::ceil(x / size)};
}

// The table may be null. Without it, or without an entry that has an icon name, the name is built
// from the numbers: prop 1203 at level 1 becomes "1203-1".
std::string LevelManager::GetPropName(const PropConfigData* table, int propID, int propLevel) {
  if (table) {
    const PropData* prop = table->GetPropConfig(propID, propLevel);
    if (prop && !prop->iconName.empty()) return prop->iconName;
  }
  return std::to_string(propID) + "-" + std::to_string(propLevel);
}

// ---- The session

LevelManager* LevelManager::Instance() {
  return instance_;
}

LevelManager::LevelManager(SpriteAtlas icons, SpriteAtlas icons2)
    : propIcon(std::move(icons)), propIcon2(std::move(icons2)) {
  // Stands outside the try block, so a refused second session does not clear the pointer of the
  // one that is open.
  if (instance_) throw std::logic_error("an editing session is open already; one runs at a time");
  instance_ = this;
  try {
    LoadPropTable(propType, EditorFiles::kPropType, "没有找到PropType配置表!!");
    LoadPropTable(propConfig, EditorFiles::kProp, "没有找到propConfig配置表!!");
    editorMain_ = std::make_unique<UIEditorMain>(*this);
    canvas.Add(editorMain_.get());
    editorMain_->Start();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the pointer must be withdrawn here;
    // otherwise it would dangle and block every later session.
    instance_ = nullptr;
    throw;
  }
}

LevelManager::~LevelManager() {
  // Runs before the members are destroyed, so Instance() is already null while the remaining
  // panels go away.
  instance_ = nullptr;
}

template <class Table>
void LevelManager::LoadPropTable(Table& table, std::string_view fileName, std::string_view missingLine) {
  // Only a missing table is tolerated, and it leaves the member as it was. An exception from
  // reading passes on and ends the constructor.
  std::optional<Table> read = JsonFileUtils::Instance()->ReadData<Table>(fileName);
  if (read) {
    table = std::move(*read);
  } else {
    // The panels then find no prop: lookups fail, lists are empty.
    engine::Console::Error(missingLine);
  }
}

LevelData& LevelManager::CurrentLevel() const {
  const auto& level = LevelDataManager::Instance()->curLevelData;
  if (!level) throw std::logic_error("no level is loaded");
  return *level;
}

void LevelManager::Update(const EditorFrame& frame) {
  // Pointer and serial are noted before any panel runs. The pointer alone is not enough: a message
  // hidden and made again within the frame could get the same address, but ShowMessage would have
  // raised the serial.
  UIMessage* const message = _uiMessage.get();
  const std::uint64_t serial = messageSerial_;
  if (editorLevel) {
    UIEditorLevel& panel = *editorLevel;
    // The else-if chain allows one step per frame, in the order W, A, S, D: with W and D pressed
    // together the selection only moves up.
    if (frame.GetKeyDown('W')) {
      panel.SetSelectRowCol(panel.selectRow - 1, panel.selectCol);
    } else if (frame.GetKeyDown('A')) {
      panel.SetSelectRowCol(panel.selectRow, panel.selectCol - 1);
    } else if (frame.GetKeyDown('S')) {
      panel.SetSelectRowCol(panel.selectRow + 1, panel.selectCol);
    } else if (frame.GetKeyDown('D')) {
      panel.SetSelectRowCol(panel.selectRow, panel.selectCol + 1);
    }
  }
  // Tested again, so a panel closed during the key step is not updated.
  if (editorLevel) editorLevel->Update(frame.mouseScrollWheel);
  if (mask) mask->Update(frame.deltaTime);
  // A line made during this frame starts counting in the next one.
  if (message && _uiMessage.get() == message && messageSerial_ == serial) _uiMessage->Update(frame.deltaTime);
}

// ---- Panels

void LevelManager::ShowEditorLevel() {
  // Any open panel is dropped first, so each call starts from a fresh one and the canvas never
  // holds two. The other Show methods for panels that are rebuilt follow the same pattern.
  HideEditorLevel();
  editorLevel = std::make_unique<UIEditorLevel>(*this);
  canvas.Add(editorLevel.get());
  editorLevel->Start();
}

void LevelManager::HideEditorLevel() {
  if (!editorLevel) return;
  // Must come before the reset, or the canvas would be left with a pointer to a destroyed panel.
  // This holds for every Hide method that destroys its panel.
  canvas.Remove(editorLevel.get());
  editorLevel.reset();
}

void LevelManager::ShowEditorSpawn() {
  HideEditorSpawn();
  editorSpawn = std::make_unique<UIEditorSpawn>(*this);
  canvas.Add(editorSpawn.get());
  editorSpawn->Start();
}

void LevelManager::HideEditorSpawn() {
  if (!editorSpawn) return;
  canvas.Remove(editorSpawn.get());
  editorSpawn.reset();
}

void LevelManager::ShowSaveToTemplate() {
  HideSaveToTemplate();
  _saveToTemp = std::make_unique<UISaveToTemplate>(*this);
  canvas.Add(_saveToTemp.get());
}

void LevelManager::HideSaveToTemplate() {
  if (!_saveToTemp) return;
  canvas.Remove(_saveToTemp.get());
  _saveToTemp.reset();
}

// Leaves Start to the caller, so ChangeSpawnItem can fill in the entry first. The state is
// remembered because AddSpawnItem and RemoveSpawnItem later use it to find the right list; hiding
// the dialog does not reset it.
SpawnItemInfo& LevelManager::MakeSpawnItemInfo(SpawnState ss) {
  spawnState = ss;
  HideSpawnItemInfo();
  _spawnItemInfo = std::make_unique<SpawnItemInfo>(*this);
  canvas.Add(_spawnItemInfo.get());
  return *_spawnItemInfo;
}

void LevelManager::ShowSpawnItemInfo(SpawnState ss) {
  MakeSpawnItemInfo(ss).Start();
}

void LevelManager::HideSpawnItemInfo() {
  if (!_spawnItemInfo) return;
  canvas.Remove(_spawnItemInfo.get());
  _spawnItemInfo.reset();
}

void LevelManager::ShowBlockChange(const std::vector<PropData>& list) {
  HideBlockChange();
  blockChange = std::make_unique<UIBlockChange>(*this);
  canvas.Add(blockChange.get());
  blockChange->InitWithItemList(list);
  // Subscribers are told only once the picker is on the canvas and filled.
  pickerShown.Invoke(*blockChange);
}

void LevelManager::HideBlockChange() {
  if (!blockChange) return;
  canvas.Remove(blockChange.get());
  blockChange.reset();
}

void LevelManager::ShowItemSelect(const std::vector<PropData>& list) {
  if (editorLevel) editorLevel->SetSelectGridBase(true);
  ShowItemPicker(list);
}

void LevelManager::ShowSpawnItemSelect(const std::vector<PropData>& list) {
  ShowItemPicker(list);
}

void LevelManager::ShowItemPicker(const std::vector<PropData>& list) {
  if (itemSelect) {
    // Brought back as it was first built: the list passed now is not used.
    itemSelect->position = itemSelectOriPos;
    canvas.SetAsLastSibling(itemSelect.get());
  } else {
    itemSelect = std::make_unique<UIItemSelect>(*this);
    canvas.Add(itemSelect.get());
    itemSelect->InitWithItemList(list);
    // The home position is taken once, after the list is filled and before the picker can be
    // parked; each later showing returns to it.
    itemSelectOriPos = itemSelect->position;
  }
  pickerShown.Invoke(*itemSelect);
}

void LevelManager::HideItemSelect() {
  // The picker is parked at a fixed place instead of destroyed, so a non-null itemSelect does not
  // mean it is visible. IsItemSelectShown therefore compares positions.
  if (itemSelect) itemSelect->position = kItemSelectAway;
}

bool LevelManager::IsItemSelectShown() const {
  return itemSelect && !(itemSelect->position == kItemSelectAway);
}

void LevelManager::ShowMask(const std::string&) {
  HideMask();
  mask = std::make_unique<UIMask>();
  canvas.Add(mask.get());
}

void LevelManager::HideMask() {
  if (!mask) return;
  canvas.Remove(mask.get());
  mask.reset();
}

void LevelManager::ShowMessage(std::string_view text) {
  if (!_uiMessage) {
    _uiMessage = std::make_unique<UIMessage>(*this);
    canvas.Add(_uiMessage.get());
    // Raised only when a message object is made, not when an existing one gets new text; Update
    // relies on this to recognise a new object.
    ++messageSerial_;
  }
  // An own copy, so that subscribers get the same text even if Show changes the storage the view
  // points into.
  const std::string shown(text);
  _uiMessage->Show(shown);
  messageShown.Invoke(shown);
}

void LevelManager::HideMessage() {
  if (!_uiMessage) return;
  canvas.Remove(_uiMessage.get());
  _uiMessage.reset();
}

// ---- Forwarding and item operations

void LevelManager::SelectItem(int propID, int propLevel) {
  // An open spawn dialog takes the choice ahead of the level panel, even when both are open. The
  // picker is parked whether or not anyone took it.
  if (_spawnItemInfo) {
    _spawnItemInfo->SelectSpawnItem(propID, propLevel);
  } else if (editorLevel) {
    editorLevel->SelectItem(propID, propLevel);
  }
  HideItemSelect();
}

void LevelManager::BlockChangeDone(int propID, int propLevel) {
  if (editorLevel) editorLevel->BlockChangeDone(propID, propLevel);
  HideBlockChange();
}

void LevelManager::ShowSelectItem(int row, int col, bool isDragging) {
  if (editorLevel) editorLevel->SelectRightItem(row, col, isDragging);
}

void LevelManager::ChangeSpiderWeb() {
  if (editorLevel) editorLevel->ChangeSpiderWeb();
}

void LevelManager::ChangeRightItemIcon() {
  if (editorLevel) editorLevel->ChangeRightItemIcon();
}

void LevelManager::ClearSelectItem() {
  if (recursiveIdx == 1 && editorLevel) editorLevel->ClearSelectItem();
}

void LevelManager::ChangeSpawnItem(std::shared_ptr<ItemData> itemData, SpawnState ss) {
  SpawnItemInfo& info = MakeSpawnItemInfo(ss);
  info.oldItemData = std::move(itemData);
  info.changingItem = true;
  info.Start();  // it starts after the call that made it, so it shows the entry
}

void LevelManager::AddSpawnItem(std::shared_ptr<ItemData> itemData) {
  // Block entries belong to the level panel, Active and Passive ones to the spawn panel. If that
  // panel is closed, the item is added nowhere, yet the dialog still closes.
  switch (spawnState) {
    case SpawnState::Block:
      if (editorLevel) editorLevel->AddSpawnItem(std::move(itemData));
      break;
    case SpawnState::Active:
      if (editorSpawn) editorSpawn->AddSpawnActiveItem(std::move(itemData));
      break;
    case SpawnState::Passive:
      if (editorSpawn) editorSpawn->AddSpawnPassiveItem(std::move(itemData));
      break;
  }
  HideSpawnItemInfo();
}

// Uses the same routing as AddSpawnItem but leaves the dialog open.
void LevelManager::RemoveSpawnItem(const std::shared_ptr<ItemData>& itemData) {
  switch (spawnState) {
    case SpawnState::Block:
      if (editorLevel) editorLevel->RemoveSpawnItem(itemData);
      break;
    case SpawnState::Active:
      if (editorSpawn) editorSpawn->RemoveSpawnActiveItem(itemData);
      break;
    case SpawnState::Passive:
      if (editorSpawn) editorSpawn->RemoveSpawnPassiveItem(itemData);
      break;
  }
}

void LevelManager::SaveToTemplate(std::shared_ptr<ItemData> itemData, bool isGlobal) {
  // Item and target are stored before the dialog opens; SaveTemplate picks them up once a name has
  // been given.
  needToSaveTemplateItemData = std::move(itemData);
  saveToGlobal = isGlobal;
  ShowSaveToTemplate();
}

// The name is taken by value because the first step destroys the dialog, and a reference to text
// held there would dangle.
void LevelManager::SaveTemplate(std::string name) {
  HideSaveToTemplate();
  // Nothing waits without an item (the dialog opens with one).
  if (!needToSaveTemplateItemData) return;
  TemplateDataManager& templates = *TemplateDataManager::Instance();
  if (saveToGlobal) {
    TemplateGlobal& global = templates.tempGlobal();
    global.SaveTemplate(name, needToSaveTemplateItemData);
    // Takes the last entry as the template just saved, so TemplateGlobal must add new ones at the
    // end; the private branch depends on the same order.
    if (editorLevel) editorLevel->AddTemplateItem(global.templateList.back(), true);
  } else if (templates.tempPrivate) {
    templates.tempPrivate->SaveTemplate(name, needToSaveTemplateItemData);
    if (editorLevel) editorLevel->AddTemplateItem(templates.tempPrivate->templateList.back(), false);
  }
}

GridPoint LevelManager::GetSelectItem() const {
  // (0, 0) stands for no selection panel, as real rows and columns start at 1. The point carries
  // the row first and the column second.
  if (!editorLevel) return {};
  return {static_cast<float>(editorLevel->selectRow), static_cast<float>(editorLevel->selectCol)};
}

std::optional<Sprite> LevelManager::GetSprite(const std::string& spriteName) const {
  // A name found in both atlases is taken from the first.
  if (auto sprite = propIcon.GetSprite(spriteName)) return sprite;
  return propIcon2.GetSprite(spriteName);
}

std::string LevelManager::GetPropName(int propID, int propLevel) const {
  return GetPropName(&propConfig, propID, propLevel);
}

// Settles the drop of a dragged view on a cell: swap, move or return. The view list is indexed
// like the level's cells, so it must be rearranged along with the items. Dragging from (1, 1) to
// (2, 5) concerns entries 0 and 17.
void LevelManager::CheckDragItem(UIItemRight& view, int row, int col) {
  if (!editorLevel) return view.ResetPosition();
  auto& views = editorLevel->itemList;
  const int fromRow = view.row;
  const int fromCol = view.col;
  const std::size_t from = static_cast<std::size_t>(GetIdxByRowCol(fromRow, fromCol));
  const std::size_t to = static_cast<std::size_t>(GetIdxByRowCol(row, col));
  if (views.at(from).get() != &view) return view.ResetPosition();  // not one of the grid's views

  // A target outside the board throws here, before any view has moved.
  switch (CurrentLevel().GetGridData(row, col).state) {
    case GridState::Item:
      if (UIItemRight* target = views.at(to).get()) {
        // The old position comes from the locals, because the view's own row and col may change as
        // it moves. The list entries are swapped after both views are placed and before the
        // selection looks at the grid.
        target->SetItemToRowCol(fromRow, fromCol, true);
        view.SetItemToRowCol(row, col, true);
        std::swap(views[from], views[to]);
        editorLevel->SelectRightItem(row, col, true);
        return;
      }
      // An Item cell that shows no view (its item has level 0, or the picker
      // was closed without a choice): there is nothing to swap with, so the
      // item moves as onto an empty cell.
      [[fallthrough]];
    case GridState::Empty:
      view.SetItemToRowCol(row, col, false);
      // Moves ownership only: the view object stays where it is in memory, so the reference
      // remains valid, and the old entry becomes null.
      views[to] = std::move(views[from]);
      editorLevel->SelectRightItem(row, col, false);
      return;
    case GridState::None:
      view.ResetPosition();
      return;
  }
}

void LevelManager::SaveData() {
  ShowMessage(kSaving);
  TemplateDataManager::Instance()->SaveData();
  LevelDataManager& levels = *LevelDataManager::Instance();
  // levelList() loads the list, or makes it, if nothing has used it yet, so saving works in any
  // session. A current level is optional. The files are written one after another, so an exception
  // partway leaves the earlier ones saved and the later ones untouched.
  levels.levelList().SaveData();
  if (levels.curLevelData) levels.curLevelData->SaveData();
  SpawnDataManager::Instance()->SaveData();
}

}  // namespace ZuFramework::Editor
