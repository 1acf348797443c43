#include "editor/level_manager.h"

#include <cmath>

#include "editor/prop_config.h"

namespace ZuFramework::Editor {

int LevelManager::GetIdxByRowCol(int row, int col) {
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
  return {-std::floor(y / size), std::ceil(x / size)};
}

std::string LevelManager::GetPropName(const PropConfigData* propConfig, int propID, int propLevel) {
  if (propConfig) {
    const PropData* prop = propConfig->GetPropConfig(propID, propLevel);
    if (prop && !prop->iconName.empty()) return prop->iconName;
  }
  return std::to_string(propID) + "-" + std::to_string(propLevel);
}

}  // namespace ZuFramework::Editor
