// The map's regions, root and building plots: MapRegion (a region's index,
// kind and its locked / unlocked / about-to-unlock displays), MapRoot (the
// map's unit length), MapBuilding (a plot's buildings) and MapRegionChange
// (show, hide, move and scale commands applied to its own object when the
// region unlocks).
//
//   auto* change = region->AddComponent<ZuFramework::MapRegionChange>();
//   change->commandList.push_back({ZuFramework::ChangeCommandType::Move, {1, 0, 2}, {}});
//   change->ExecuteCommands();              // the object now stands at (1, 0, 2)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/vector.h"
#include "scene/map_types.h"

namespace ZuFramework {

class MapRegion : public engine::Component {
 public:
  std::int32_t regionIndex = 0;
  RegionType _regionType = RegionType::Normal;
  engine::Handle<engine::Transform> regionLock;
  engine::Handle<engine::Transform> regionUnlock;
  engine::Handle<engine::Transform> regionPreUnlock;
  std::int32_t needMainLevel = 0;

  std::int32_t regionType() const { return static_cast<std::int32_t>(_regionType); }
  // regionIndex = _idx; the label on regionUnlock's child "IndexText" shows it.
  void SetRegionIndex(int _idx);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

class MapRoot : public engine::Component {
 public:
  float uniLength = 0.5f;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class MapBuilding : public engine::Component {
 public:
  std::int32_t buildingID = 0;
  std::array<engine::Handle<engine::GameObject>, 3> buildings{};
  engine::Handle<engine::Transform> propOutPos;

  void ShowBuilding(int /*lv*/) {}

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

struct BaseChangeCommand {
  ChangeCommandType commandType = ChangeCommandType::None;
  engine::Vector3 toPos{};
  engine::Vector3 toScale{};
};

class MapRegionChange : public engine::Component {
 public:
  std::int32_t changeRegionIndex = 1;
  engine::Handle<engine::GameObject> mapBaseObj;
  std::vector<BaseChangeCommand> commandList;

  void PreExecute() {}
  // Applies every command to this component's own object, in list order,
  // all in this call.
  void ExecuteCommands();
  void AfterExecute() {}

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  void Apply(const BaseChangeCommand& command);
};

}  // namespace ZuFramework
