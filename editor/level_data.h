// One level of the editor: a board of 13 x 13 cells, each with a state and
// maybe an item, stored as "Levels/Level_<n>.json" with a Lua copy.
//
//   LevelData level;
//   level.Init(3, "Levels/Level_3.json");        // a fresh board, written at once
//   level.SetItemData(2, 5, std::make_shared<ItemData>(1203, 1));
//   level.SaveData();
//
// Rows and columns count from 1 to 13. A cell operation outside them is
// std::out_of_range; one on a level whose lists do not hold 169 cells is
// std::logic_error. A level file read back is refused unless both lists hold
// 169 cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_json.h"
#include "editor/item_data.h"
#include "editor/json_data_interface.h"

namespace ZuFramework::Editor {

// Stored as its integer.
enum class GridState : int { None = -1, Empty = 0, Item = 1 };

struct GridData {
  GridData() = default;
  explicit GridData(GridState state) : state(state) {}
  GridState state = GridState::Empty;
};

void to_json(Json& j, const GridData& grid);
void from_json(const Json& j, GridData& grid);

class LevelData : public JsonDataInterface {
 public:
  static constexpr int kCellCount = 13 * 13;

  int level = 0;                                        // the level number, from 1
  std::string fileName;                                 // relative to the JSON folder
  int maxRow = 9;                                       // rows in use; a value above 13 acts as 13
  int maxCol = 7;                                       // columns in use; a value above 13 acts as 13
  std::vector<GridData> gridList;                       // 169 cells, by cell index
  std::vector<std::shared_ptr<ItemData>> itemDataList;  // 169 entries; null for no item

  // Sets the number and file name, makes a fresh board and writes it.
  void Init(int lv, const std::string& fileName);
  // Appends 169 empty entries to itemDataList.
  void InitItemDic();
  // A new gridList: None outside maxRow and maxCol, Empty inside.
  void InitGridDataList();
  // Writes the level and its Lua copy.
  void SaveData() override;

  std::shared_ptr<ItemData> GetItemData(int row, int col) const;
  GridData& GetGridData(int row, int col);
  // Stores the item (or none) and marks the cell Item (or Empty).
  void SetItemData(int row, int col, std::shared_ptr<ItemData> item);
  void SetGridData(int row, int col, GridState state);
  void AddItemData(int row, int col, int itemID, int level);
  // Without an item on the cell only an error line is logged.
  void SetItemLevel(int row, int col, int level);

  // Serialisation hooks: nothing before writing; after reading, the cell
  // lists are checked (a short list would be read outside).
  void OnBeforeSerialize() {}
  void OnAfterDeserialize() const;

 private:
  std::size_t CellIndex(int row, int col) const;
};

void to_json(Json& j, const LevelData& level);
void from_json(const Json& j, LevelData& level);

}  // namespace ZuFramework::Editor
