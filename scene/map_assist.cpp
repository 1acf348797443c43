/*
 * Keeps one board cell's object in step with its fields: index to label and name, scale to
 * transform, board type to visible marker. Child objects are found by name, "GridIndex" and
 * "SpecialType", and their handles kept for later calls. A plain write to a field changes nothing
 * on the object until the matching method runs.
 */
#include "scene/map_assist.h"

#include <algorithm>
#include <string>

#include "engine/transform.h"
#include "scene/pre_grid.h"

namespace ZuFramework {

GridRecord::GridRecord(RecordType type, MapAssist* cell) : recordType(type), mapAssist(cell) {}

// The strings must equal the marker objects' names exactly, since UpdateBoardTypeMarkers compares
// them. A number outside the enum gives nullopt, which hides all markers.
std::optional<std::string_view> BoardTypeName(BoardType type) {
  switch (type) {
    case BoardType::None:
      return "None";
    case BoardType::Go:
      return "Go";
    case BoardType::Dungeon:
      return "Dungeon";
    case BoardType::Gold:
      return "Gold";
    case BoardType::LargeGold:
      return "LargeGold";
    case BoardType::Energy:
      return "Energy";
    case BoardType::CollectTool:
      return "CollectTool";
    case BoardType::Random:
      return "Random";
    case BoardType::Transmit:
      return "Transmit";
    case BoardType::Drop:
      return "Drop";
  }
  return std::nullopt;
}

engine::Vector3 MapAssist::Size() {
  if (!bc) bc = GetComponent<engine::BoxCollider>();
  // The fallback is returned as it stands, not multiplied by scale.
  if (!bc) return {0.5f, 0.5f, 0};
  return bc->size() * scale;
}

// True means the child was found, not that it carries a label: gridIndexText can still be null, so
// callers test it too.
bool MapAssist::GetGridIndex() {
  if (gridIndexText) return true;
  engine::Transform* child = transform()->Find("GridIndex");
  if (child == nullptr) return false;
  gridIndexText = child->gameObject()->GetComponent<engine::TextLabel>();
  return true;
}

void MapAssist::ShowGridIndexText(bool isShow) {
  if (!GetGridIndex()) return;
  // Read again: the label may have been replaced since it was kept.
  if (engine::Transform* child = transform()->Find("GridIndex"))
    gridIndexText = child->gameObject()->GetComponent<engine::TextLabel>();
  if (gridIndexText) gridIndexText->gameObject()->SetActive(isShow);
}

void MapAssist::SetGridIndex(int idx) {
  id = idx;
  if (GetGridIndex() && gridIndexText) gridIndexText->SetText(std::to_string(idx));
  // Taken only once, so index 4 and then 7 gives "Cell_7", not "Cell_4_7".
  if (originName.empty()) originName = gameObject()->name();
  gameObject()->SetName(originName + "_" + std::to_string(idx));
}

bool MapAssist::IsInArea(int xMin, int zMin, int xMax, int zMax) const {
  // The points are two-dimensional, so p.y holds the cell's z. Both bounds count as inside; an
  // empty cellList gives false.
  const auto inside = [&](engine::Vector2 p) {
    return static_cast<float>(xMin) <= p.x && p.x <= static_cast<float>(xMax) &&
           static_cast<float>(zMin) <= p.y && p.y <= static_cast<float>(zMax);
  };
  return std::any_of(cellList.begin(), cellList.end(), inside);
}

void MapAssist::SetNextScale() {
  // Exact comparison works because 1, 0.5 and 0.25 have exact float values.
  if (scale == 1.0f) {
    scale = 0.5f;
  } else if (scale == 0.5f) {
    scale = 0.25f;
  } else if (scale == 0.25f) {
    scale = 1.0f;
  }
  transform()->SetLocalScale({scale, scale, scale});
}

MapAssist* MapAssist::GetPreGrid() const {
  return PreviousUnderParent(this);
}

void MapAssist::SetActive(bool value) {
  active = value;
  gameObject()->SetActive(value);
}

void MapAssist::UpdateBoardTypeMarkers() {
  // Filled on the first call only; markers added under "SpecialType" later are not picked up while
  // the list has entries.
  if (boardTypeList.empty()) {
    if (engine::Transform* markers = transform()->Find("SpecialType")) {
      for (engine::Transform* child : markers->children()) boardTypeList.emplace_back(child->gameObject());
      for (auto& marker : boardTypeList) marker->SetActive(false);
    }
  }
  std::optional<std::string_view> wanted = BoardTypeName(_boardType);
  for (auto& marker : boardTypeList) {
    if (marker) marker->SetActive(wanted.has_value() && marker->name() == *wanted);
  }
}

void MapAssist::RemapReferences(const engine::CloneMap& map) {
  bc = map.Map(bc);
  buildingNotActive = map.Map(buildingNotActive);
  waitBuildIcon = map.Map(waitBuildIcon);
  curBuilding = map.Map(curBuilding);
  gridIndexText = map.Map(gridIndexText);
  for (auto& marker : boardTypeList) marker = map.Map(marker);
}

}  // namespace ZuFramework
