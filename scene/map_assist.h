// MapAssist: one cell of the main map's board. Its fields say what the cell
// is (board square, collectable field, building plot, region lock), which
// region it belongs to and how it is bound to others; the scripts read and
// write them and drive the board. The component itself labels and renames
// the cell, answers area queries, steps its scale and finds the previous cell.
//
//   auto* cell = go->AddComponent<ZuFramework::MapAssist>();
//   cell->SetGridIndex(4);                  // "Cell" becomes "Cell_4", its "GridIndex" label "4"
//   bool inside = cell->IsInArea(0, 0, 3, 3);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/text_label.h"
#include "engine/vector.h"
#include "scene/map_region.h"
#include "scene/map_types.h"

namespace ZuFramework {

class MapAssist : public engine::Component {
 public:
  float moveSense = 100;
  engine::Handle<engine::BoxCollider> bc;
  float scale = 1;
  std::int32_t regionIndex = -1;
  std::vector<engine::Vector2> cellList;
  std::vector<engine::Vector2> recordCellList;
  std::int32_t id = -1;
  GridType _gridType = GridType::Board;
  BoardType _boardType = BoardType::None;
  bool regionEx = false;
  std::int32_t reRegionIndex = 0;
  std::int32_t reRegionBoardID = 0;
  std::int32_t dungeonIndex = 1;
  std::vector<BoardChange> boardChange;
  std::vector<BoardChange> reRegionBoardChange;
  std::vector<BoardBind> boardBind;
  CollectType _collectType = CollectType::None;
  std::int32_t unlockRegionIndex = 0;
  BuildingType _buildingType = BuildingType::Third;
  engine::Handle<engine::GameObject> buildingNotActive;
  engine::Handle<engine::GameObject> waitBuildIcon;
  engine::Handle<MapBuilding> curBuilding;
  SpecialBuildingType _specialType = SpecialBuildingType::None;
  bool needRepair = false;
  bool isLockItem = false;
  engine::Handle<engine::TextLabel> gridIndexText;
  bool active = true;
  std::string originName;
  std::vector<engine::Handle<engine::GameObject>> boardTypeList;

  // The box collider's size times scale; (0.5, 0.5, 0) when the cell's
  // object has no box collider. The collider is looked up once and kept in bc.
  engine::Vector3 Size();
  std::int32_t gridType() const { return static_cast<std::int32_t>(_gridType); }
  std::int32_t boardType() const { return static_cast<std::int32_t>(_boardType); }
  std::int32_t collectType() const { return static_cast<std::int32_t>(_collectType); }
  std::int32_t buildingType() const { return static_cast<std::int32_t>(_buildingType); }
  std::int32_t specialBuildingType() const { return static_cast<std::int32_t>(_specialType); }

  // Whether the label is known, else found on the child "GridIndex" (and kept).
  bool GetGridIndex();
  void ShowGridIndexText(bool isShow);
  // id = idx; the label shows idx; the object is named originName + "_" + idx.
  void SetGridIndex(int idx);
  // Whether a point of cellList lies in [xMin, xMax] x [zMin, zMax].
  bool IsInArea(int xMin, int zMin, int xMax, int zMax) const;
  // 1 -> 0.5 -> 0.25 -> 1 (others stay), then the local scale is (scale, scale, scale).
  void SetNextScale();
  // The active cell just before this one under the parent (hierarchy order);
  // null when this is the first, or when no active cell lies under the parent;
  // the last one when this cell is not among them.
  MapAssist* GetPreGrid() const;
  void SetActive(bool value);
  // Entry points of the desktop authoring tool; nothing at run time.
  void MoveX(int /*step*/) {}
  void MoveZ(int /*step*/) {}
  void Rotate() {}

  // The authoring tool's update after _boardType changed: shows the marker
  // under "SpecialType" named after the board type, hides the others.
  void UpdateBoardTypeMarkers();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuFramework
