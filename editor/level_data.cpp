/*
 * Keeps a level's two parallel lists, cell states and items, in step and moves them to and from
 * JSON. Every access by row and column goes through CellIndex, which checks the position and both
 * list lengths before giving the shared index. SetItemData is the call that changes item and state
 * together; SetGridData changes the state alone. Init must come before cell operations on a level
 * that was not read from a file, and saving uses the fileName stored in the level.
 */
#include "editor/level_data.h"

#include <stdexcept>

#include "editor/json_file_utils.h"
#include "editor/level_manager.h"
#include "engine/console.h"

namespace ZuFramework::Editor {

void to_json(Json& j, const GridData& grid) {
  j = Json::object();
  j["state"] = static_cast<int>(grid.state);
}

void from_json(const Json& j, GridData& grid) {
  RequireRecord(j, "a cell");
  int state = static_cast<int>(grid.state);
  ReadMember(j, "state", state);
  grid.state = static_cast<GridState>(state);
}

// The order counts: SaveData needs fileName, and the grid is laid out from maxRow and maxCol, so
// other sizes must be set before this call. The item list must be empty beforehand, because
// InitItemDic appends while InitGridDataList replaces.
void LevelData::Init(int lv, const std::string& name) {
  fileName = name;
  level = lv;
  InitItemDic();
  InitGridDataList();
  SaveData();
}

void LevelData::InitItemDic() {
  itemDataList.insert(itemDataList.end(), kCellCount, nullptr);
}

void LevelData::InitGridDataList() {
  std::vector<GridData> cells;
  cells.reserve(kCellCount);
  // With 9 rows and 7 columns in use, index 6 is (1, 7) and Empty, index 7 is (1, 8) and None, and
  // index 13 starts row 2. That makes 63 Empty cells and 106 None.
  for (int i = 0; i < kCellCount; ++i) {
    const CellRowCol cell = LevelManager::GetRowColByIdx(i);
    const bool outside = cell.row > maxRow || cell.col > maxCol;
    cells.emplace_back(outside ? GridState::None : GridState::Empty);
  }
  gridList = std::move(cells);
}

void LevelData::SaveData() {
  OnBeforeSerialize();
  JsonFileUtils::Instance()->SaveData(fileName, ToJsonText(*this), true);
}

// Accepts the whole 13 x 13 board, not just maxRow by maxCol, so None cells can be reached too.
// (2, 5) gives (2 - 1) * 13 + 5 - 1 = 17. Both lengths are checked, as callers index either list
// with the result.
std::size_t LevelData::CellIndex(int row, int col) const {
  if (row < 1 || row > LevelManager::MAX_ROW || col < 1 || col > LevelManager::MAX_COL) {
    throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(col) +
                            ") is outside rows and columns 1 to 13");
  }
  if (gridList.size() != kCellCount || itemDataList.size() != kCellCount) {
    throw std::logic_error("level " + std::to_string(level) + " holds " + std::to_string(gridList.size()) +
                           " cells and " + std::to_string(itemDataList.size()) + " item entries, not 169");
  }
  return static_cast<std::size_t>(LevelManager::GetIdxByRowCol(row, col));
}

// The item is shared, not copied: a change made through the pointer is a change to the level.
std::shared_ptr<ItemData> LevelData::GetItemData(int row, int col) const {
  return itemDataList[CellIndex(row, col)];
}

GridData& LevelData::GetGridData(int row, int col) {
  return gridList[CellIndex(row, col)];
}

void LevelData::SetItemData(int row, int col, std::shared_ptr<ItemData> item) {
  // Worked out before the move below, which leaves item null and would make every cell Empty.
  const GridState state = item ? GridState::Item : GridState::Empty;
  itemDataList[CellIndex(row, col)] = std::move(item);
  SetGridData(row, col, state);
}

void LevelData::SetGridData(int row, int col, GridState state) {
  gridList[CellIndex(row, col)].state = state;
}

void LevelData::AddItemData(int row, int col, int itemID, int lv) {
  SetItemData(row, col, std::make_shared<ItemData>(itemID, lv));
}

void LevelData::SetItemLevel(int row, int col, int lv) {
  const auto& item = itemDataList[CellIndex(row, col)];
  if (!item) {
    engine::Console::Error("SetItemLevel Error:找不到对应数据");
    return;
  }
  // Changes the shared item in place, so others holding it see the new level; the cell's state
  // stays as it is.
  item->level = lv;
}

void LevelData::OnAfterDeserialize() const {
  if (gridList.size() != kCellCount || itemDataList.size() != kCellCount) {
    throw std::runtime_error("the level holds " + std::to_string(gridList.size()) +
                             " cells in gridList and " + std::to_string(itemDataList.size()) +
                             " in itemDataList; a level has 169 of each");
  }
}

void to_json(Json& j, const LevelData& level) {
  j = Json::object();
  j["level"] = level.level;
  j["fileName"] = level.fileName;
  j["maxRow"] = level.maxRow;
  j["maxCol"] = level.maxCol;
  // Set to an array first, so that an empty list is written as [] and not as null.
  j["gridList"] = Json::array();
  for (const auto& cell : level.gridList) j["gridList"].push_back(cell);
  j["itemDataList"] = Json::array();
  // Adds one entry for each cell, with or without an item, because an entry's position is its cell
  // index.
  for (const auto& item : level.itemDataList) j["itemDataList"].push_back(item);
}

// Takes the lists at whatever length they have; OnAfterDeserialize is the step that refuses a
// wrong one.
void from_json(const Json& j, LevelData& level) {
  RequireRecord(j, "a level");
  ReadMember(j, "level", level.level);
  ReadMember(j, "fileName", level.fileName);
  ReadMember(j, "maxRow", level.maxRow);
  ReadMember(j, "maxCol", level.maxCol);
  ReadMember(j, "gridList", level.gridList);
  ReadMember(j, "itemDataList", level.itemDataList);
}

}  // namespace ZuFramework::Editor
