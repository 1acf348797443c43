// The grid arithmetic every editor panel shares, and the sprite name of a
// prop. A level is 13 x 13 cells of 77 units, rows and columns from 1; the
// grid panel's origin is its top-left corner and y grows upward.
//
//   int i = LevelManager::GetIdxByRowCol(2, 1);            // 13
//   GridPoint centre = LevelManager::GetPosByRowCol(1, 1);  // (39, -39)
//   GridRowCol cell = LevelManager::GetRowColByPos(39, -39); // (1, 1)
//   std::string sprite = LevelManager::GetPropName(&propConfig, 1203, 4);
#pragma once

#include <string>

namespace ZuFramework::Editor {

class PropConfigData;

// A point in the grid panel's local plane.
struct GridPoint {
  float x = 0;
  float y = 0;
};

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

class LevelManager {
 public:
  static constexpr int MAX_ROW = 13;
  static constexpr int MAX_COL = 13;
  static constexpr int kCellSize = 77;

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
};

}  // namespace ZuFramework::Editor
