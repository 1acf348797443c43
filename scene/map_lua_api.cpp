// The map board's classes for the scripts.
#include <array>
#include <vector>

#include "lua/class_builder.h"
#include "scene/handle_property.h"
#include "scene/lua_api_parts.h"
#include "scene/map_assist.h"
#include "scene/map_region.h"

namespace ZuFramework::Scene {

namespace {

// Registers the plain value records. BoardChange and BoardBind are made with a static New, taking
// either no arguments or both members; BaseChangeCommand uses a default constructor and is then
// filled field by field.
void RegisterRecords(lua::LuaState& state) {
  lua::ClassBuilder<BoardChange>(state, "ZuFramework.BoardChange")
      .StaticMethod("New", [] { return BoardChange{}; })
      .StaticMethod("New",
                    [](ChangeType type, std::int32_t regionIndex) {
                      // Positional: the change type comes first, then the region, as in the
                      // codec's Read.
                      return BoardChange{type, regionIndex};
                    })
      .Field("_changeType", &BoardChange::_changeType)
      .Property("changeType", &BoardChange::changeType)
      .Field("regionIndex", &BoardChange::regionIndex);
  lua::ClassBuilder<BoardBind>(state, "ZuFramework.BoardBind")
      .StaticMethod("New", [] { return BoardBind{}; })
      .StaticMethod("New",
                    [](std::int32_t regionIndex, std::int32_t id) {
                      // Two integers are easy to swap: New(2, 5) means regionIndex 2 and ID 5.
                      return BoardBind{regionIndex, id};
                    })
      .Field("regionIndex", &BoardBind::regionIndex)
      .Field("ID", &BoardBind::ID);
  // The element type of MapRegionChange.commandList.
  lua::ClassBuilder<BaseChangeCommand>(state, "ZuFramework.BaseChangeCommand")
      .Constructor<>()
      .Field("commandType", &BaseChangeCommand::commandType)
      .Field("toPos", &BaseChangeCommand::toPos)
      .Field("toScale", &BaseChangeCommand::toScale);
}

// Fields give scripts direct access to the members, with no side effects: writing id leaves the
// label and the name alone, while SetGridIndex updates all three, and writing active leaves the
// object as it is, while SetActive switches it too. The members bc, scale and boardTypeList are
// not registered here; scripts reach the scale through SetNextScale and see its effect in Size.
void RegisterMapAssist(lua::LuaState& state) {
  // Kept in a named variable because HandleProperty takes the builder by non-const reference and
  // is called after the chain.
  lua::ClassBuilder<MapAssist> b(state, "ZuFramework.MapAssist");
  b.Base<engine::Component>()
      .Field("moveSense", &MapAssist::moveSense)
      .Field("regionIndex", &MapAssist::regionIndex)
      .Field("cellList", &MapAssist::cellList)
      .Field("recordCellList", &MapAssist::recordCellList)
      .Field("id", &MapAssist::id)
      .Field("_gridType", &MapAssist::_gridType)
      .Field("_boardType", &MapAssist::_boardType)
      .Field("regionEx", &MapAssist::regionEx)
      .Field("reRegionIndex", &MapAssist::reRegionIndex)
      .Field("reRegionBoardID", &MapAssist::reRegionBoardID)
      .Field("dungeonIndex", &MapAssist::dungeonIndex)
      .Field("boardChange", &MapAssist::boardChange)
      .Field("reRegionBoardChange", &MapAssist::reRegionBoardChange)
      .Field("boardBind", &MapAssist::boardBind)
      .Field("_collectType", &MapAssist::_collectType)
      .Field("unlockRegionIndex", &MapAssist::unlockRegionIndex)
      .Field("_buildingType", &MapAssist::_buildingType)
      .Field("_specialType", &MapAssist::_specialType)
      .Field("needRepair", &MapAssist::needRepair)
      .Field("isLockItem", &MapAssist::isLockItem)
      .Field("active", &MapAssist::active)
      .Field("originName", &MapAssist::originName)
      .Property("Size", [](MapAssist& m) { return m.Size(); })
      .Property("gridType", &MapAssist::gridType)
      .Property("boardType", &MapAssist::boardType)
      .Property("collectType", &MapAssist::collectType)
      .Property("buildingType", &MapAssist::buildingType)
      .Property("specialBuildingType", &MapAssist::specialBuildingType)
      .Method("GetGridIndex", &MapAssist::GetGridIndex)
      .Method("ShowGridIndexText", &MapAssist::ShowGridIndexText)
      .Method("SetGridIndex", &MapAssist::SetGridIndex)
      .Method("IsInArea", &MapAssist::IsInArea)
      .Method("SetNextScale", &MapAssist::SetNextScale)
      .Method("GetPreGrid", &MapAssist::GetPreGrid)
      .Method("SetActive", &MapAssist::SetActive)
      .Method("MoveX", &MapAssist::MoveX)
      .Method("MoveZ", &MapAssist::MoveZ)
      .Method("Rotate", &MapAssist::Rotate);
  // These members are engine::Handle, so they go through HandleProperty, which hands scripts the
  // object itself instead of the handle.
  HandleProperty(b, "buildingNotActive", &MapAssist::buildingNotActive);
  HandleProperty(b, "waitBuildIcon", &MapAssist::waitBuildIcon);
  HandleProperty(b, "curBuilding", &MapAssist::curBuilding);
  HandleProperty(b, "gridIndexText", &MapAssist::gridIndexText);
}

// Registers the region, the map root, the building and the region change, each on top of
// engine::Component. References to other objects are added after each chain through
// HandleProperty.
void RegisterRegions(lua::LuaState& state) {
  lua::ClassBuilder<MapRegion> region(state, "ZuFramework.MapRegion");
  region.Base<engine::Component>()
      .Field("regionIndex", &MapRegion::regionIndex)
      .Field("_regionType", &MapRegion::_regionType)
      .Property("regionType", &MapRegion::regionType)
      .Field("needMainLevel", &MapRegion::needMainLevel)
      .Method("SetRegionIndex", &MapRegion::SetRegionIndex);
  HandleProperty(region, "regionLock", &MapRegion::regionLock);
  HandleProperty(region, "regionUnlock", &MapRegion::regionUnlock);
  HandleProperty(region, "regionPreUnlock", &MapRegion::regionPreUnlock);

  lua::ClassBuilder<MapRoot>(state, "ZuFramework.MapRoot")
      .Base<engine::Component>()
      .Field("uniLength", &MapRoot::uniLength);

  lua::ClassBuilder<MapBuilding> building(state, "ZuFramework.MapBuilding");
  building.Base<engine::Component>()
      .Field("buildingID", &MapBuilding::buildingID)
      .Property(
          "buildings",
          [](MapBuilding& m) {
            // Builds a new list on each read, so changing an entry of the result does not reach
            // the component; a script has to assign the whole list back. An unset slot stays in
            // the list as null, which keeps the later entries at their own index.
            std::vector<engine::GameObject*> out;
            for (const auto& h : m.buildings) out.push_back(h.Get());
            return out;
          },
          [](MapBuilding& m, std::vector<engine::GameObject*> values) {
            // The number of slots never changes here, unlike HandleListProperty, which replaces
            // the whole vector. With three slots, a list of two objects fills the first two and
            // clears the third; a list of four fills all three and its last object is ignored.
            for (std::size_t i = 0; i < m.buildings.size(); ++i)
              m.buildings[i] = i < values.size() ? values[i] : nullptr;
          })
      .Method("ShowBuilding", &MapBuilding::ShowBuilding);
  HandleProperty(building, "propOutPos", &MapBuilding::propOutPos);

  // The three execution steps are registered as separate methods, and this binding sets no order
  // between them: the calling script decides when each one runs.
  lua::ClassBuilder<MapRegionChange> change(state, "ZuFramework.MapRegionChange");
  change.Base<engine::Component>()
      .Field("changeRegionIndex", &MapRegionChange::changeRegionIndex)
      .Field("commandList", &MapRegionChange::commandList)
      .Method("PreExecute", &MapRegionChange::PreExecute)
      .Method("ExecuteCommands", &MapRegionChange::ExecuteCommands)
      .Method("AfterExecute", &MapRegionChange::AfterExecute);
  HandleProperty(change, "mapBaseObj", &MapRegionChange::mapBaseObj);
}

}  // namespace

// Records go first, so the element types of boardChange, boardBind and commandList are registered
// before the classes whose lists hold them. Keep a new record type in RegisterRecords to preserve
// that order.
void RegisterMapLuaApi(lua::LuaState& state) {
  RegisterRecords(state);
  RegisterMapAssist(state);
  RegisterRegions(state);
}

}  // namespace ZuFramework::Scene
