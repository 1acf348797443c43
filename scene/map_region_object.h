// The dice-board scene's board objects: MapRegionObject (a region: its cells,
// its unlock objects, where later regions join it, and its change commands),
// MapJumpObject (a cell of the path) and MapInteractiveObj (an unlock object:
// a price tip over it on the screen; paid for with coins, it helps open its
// region).
//
//   region->jumpObjContainer = cells;           // set in the scene, before the region wakes
//   region->UnlockRegion();                     // shows it; its unlock objects start
//   MapJumpObject* start = region->GetExploreStartJumpObj(3);   // where region 3 joins, or null
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "scene/map_region.h"
#include "scene/scene_kit.h"

namespace Zuvanti::Pgame {

enum class MapRegionType : std::int32_t { Normal = 0, Dungeon = 1 };
enum class MapJumpGridType : std::int32_t { Normal = 0, Go = 1, Dungeon = 2 };

// A cell. isStart / isEnd: where the region numbered regionIndex joins the
// path (its start or its end).
class MapJumpObject : public ZuFramework::MapBaseObject {
 public:
  MapJumpGridType gridType = MapJumpGridType::Normal;
  bool isStart = false;
  bool isEnd = false;
  std::int32_t regionIndex = 0;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class MapInteractiveObj : public ZuFramework::MapBaseObject {
 public:
  static constexpr float kTipHeight = 1.2f;  // world units above the object
  static constexpr std::int32_t kPricePerRegion = 1000;

  engine::Handle<engine::GameObject> UITipsPrefab;  // the price tip's template
  std::int32_t regionIndex = 0;                     // the region this object helps to open

  engine::Handle<ZuFramework::UITips> ownUITip;
  std::int32_t unlockCoinNum = 0;

  // Hidden when its region is open already; else counted for its region and
  // given its price tip (regionIndex x 1000).
  void Init();
  void SetUnlockCoinNum(std::int32_t value);
  // Pays when the coins reach the price (the object and its tip go, the
  // region's count drops); else the message tip says so.
  void DoSomeThing();
  // Keeps the tip over the object on the screen.
  void Update() override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  void PlaceTip();
};

class MapRegionObject : public engine::Component {
 public:
  std::int32_t regionIndex = 0;
  MapRegionType regionType = MapRegionType::Normal;
  engine::Handle<engine::GameObject> jumpObjContainer;
  engine::Handle<engine::GameObject> interactiveObjContainer;

  // Filled when the region wakes.
  std::vector<engine::Handle<MapJumpObject>> jumpObjList;
  std::vector<engine::Handle<MapInteractiveObj>> interactiveObjList;
  std::map<std::int32_t, engine::Handle<MapJumpObject>> exploreStartIndexDic;
  std::map<std::int32_t, engine::Handle<MapJumpObject>> exploreEndIndexDic;
  std::map<std::int32_t, std::vector<engine::Handle<ZuFramework::MapRegionChange>>> regionChangeInfoDic;

  void Awake() override;
  // Shows the region, then starts each of its unlock objects in order.
  void UnlockRegion();
  // Runs the change commands this region holds for regionIndex, in order.
  void UpdateRegionChange(std::int32_t regionIndex);
  std::vector<engine::Handle<MapJumpObject>>& GetJumpObjList() { return jumpObjList; }
  // The cell where region regionIndex joins this one; null when none.
  MapJumpObject* GetExploreStartJumpObj(std::int32_t regionIndex) const;
  MapJumpObject* GetExploreEndJumpObj(std::int32_t regionIndex) const;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace Zuvanti::Pgame
