// The map board's components on the real engine and LuaJIT: cells labelled,
// renamed, scaled and queried; board-type markers; region commands; the
// script classes through the real binding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "di/type_registry.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "engine/text_label.h"
#include "lua/lua.h"
#include "scene/keyboard_simulator.h"
#include "scene/map_assist.h"
#include "scene/map_region.h"
#include "scene/register.h"
#include "scene/story_scene_records.h"

namespace ZuFramework {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// gtest builds a new fixture for every test, so each one starts with its own type registry and its
// own engine, and cells made in one test are not meant to be seen by another.
class MapBoard : public testing::Test {
 protected:
  MapBoard() {
    // Both sets of types go in before the engine takes the registry, because the template test
    // names "MapAssist" and "TextLabel" only as strings in JSON.
    engine::RegisterTypes(registry_);
    Scene::RegisterTypes(registry_);
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithFps(50).WithTypeRegistry(&registry_));
  }

  // A cell named name; with a "GridIndex" child carrying a label when labelled.
  MapAssist* Cell(const std::string& name, GameObject* parent = nullptr, bool labelled = false) {
    // The "GridIndex" child is attached before MapAssist is added, so the component finds it
    // whenever it looks. Passing the same parent repeatedly makes siblings in creation order,
    // which the GetPreGrid test depends on.
    GameObject* go = GameObject::Create(name);
    if (parent != nullptr) go->transform()->SetParent(parent->transform());
    if (labelled) {
      GameObject* label = GameObject::Create("GridIndex");
      label->transform()->SetParent(go->transform());
      label->AddComponent<engine::TextLabel>();
    }
    return go->AddComponent<MapAssist>();
  }

  // Declared before engine_, so it is destroyed after it. The engine is given only this registry's
  // address and must not outlive it.
  di::TypeRegistry registry_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(MapBoard, SetNextScaleStepsExactValuesAndAlwaysSetsTheLocalScale) {
  struct Case {
    float from, to;
  };
  // The first three rows form a cycle, 1 to 0.5 to 0.25 and back to 1. The value 0.75 is not one
  // of the steps and must stay as it is.
  for (Case c : {Case{1, 0.5f}, Case{0.5f, 0.25f}, Case{0.25f, 1}, Case{0.75f, 0.75f}}) {
    MapAssist* cell = Cell("Cell");
    cell->scale = c.from;
    cell->SetNextScale();
    EXPECT_EQ(cell->scale, c.to) << "from " << c.from;
    // The 0.75 row matters here: the field does not change, yet the transform must still end at
    // 0.75, so the method has to write the local scale even when no step applies.
    EXPECT_EQ(cell->transform()->localScale(), (Vector3{c.to, c.to, c.to})) << "from " << c.from;
  }
}

TEST_F(MapBoard, IsInAreaCountsBoundsInAndNeverMatchesInvertedBounds) {
  MapAssist* cell = Cell("Cell");
  EXPECT_FALSE(cell->IsInArea(0, 0, 10, 10));  // empty list
  // The second number of each point is compared with the z bounds. A point must pass both ranges,
  // and one such point is enough for the area to match.
  cell->cellList = {{5, 7}, {1, 2}};
  struct Case {
    int xMin, zMin, xMax, zMax;
    bool inside;
  };
  // Worked through the list: (0, 0) to (3, 3) misses (5, 7) but holds (1, 2), so it is true. With
  // xMin 2 and xMax 1, x would have to be at least 2 and at most 1, so nothing can match.
  for (Case c : {Case{1, 2, 1, 2, true},     // exactly on every bound
                 Case{0, 0, 3, 3, true},     // the second point
                 Case{2, 0, 1, 10, false},   // xMin above xMax
                 Case{0, 8, 10, 7, false},   // zMin above zMax
                 Case{6, 0, 10, 10, false},  // both points left of the area
                 Case{5, 7, 5, 7, true}}) {
    EXPECT_EQ(cell->IsInArea(c.xMin, c.zMin, c.xMax, c.zMax), c.inside)
        << c.xMin << "," << c.zMin << " - " << c.xMax << "," << c.zMax;
  }
}

TEST_F(MapBoard, SetGridIndexRenamesFromTheOriginalNameAndLabelsTheCell) {
  MapAssist* cell = Cell("Cell", nullptr, true);
  // Two calls are needed to show the rule. A name built from the current name would end as
  // "Cell_3_4"; building it from originName gives "Cell_4".
  cell->SetGridIndex(3);
  cell->SetGridIndex(4);
  EXPECT_EQ(cell->gameObject()->name(), "Cell_4");
  EXPECT_EQ(cell->id, 4);
  EXPECT_EQ(cell->originName, "Cell");
  ASSERT_TRUE(cell->gridIndexText);
  EXPECT_EQ(cell->gridIndexText->text(), "4");

  // Hiding acts on the label's own object, so the text reference stays set and the same label can
  // be shown again.
  cell->ShowGridIndexText(false);
  EXPECT_FALSE(cell->gridIndexText->gameObject()->activeSelf());
  cell->ShowGridIndexText(true);
  EXPECT_TRUE(cell->gridIndexText->gameObject()->activeSelf());
}

TEST_F(MapBoard, ACellWithoutGridIndexStillTakesItsIdAndName) {
  MapAssist* cell = Cell("Plain");
  // With no "GridIndex" child the lookup gives an empty reference, and SetGridIndex must carry on
  // past it to set the id and the name.
  EXPECT_FALSE(cell->GetGridIndex());
  cell->SetGridIndex(9);
  cell->ShowGridIndexText(true);  // nothing to show; no failure
  EXPECT_EQ(cell->id, 9);
  EXPECT_EQ(cell->gameObject()->name(), "Plain_9");
  EXPECT_FALSE(cell->gridIndexText);
}

TEST_F(MapBoard, SizeIsTheScaledBoxOrAFixedSizeWithoutOne) {
  MapAssist* bare = Cell("Bare");
  // The scale is changed first, and the size is still 0.5 by 0.5 by 0, the same x that the script
  // test below reads from an untouched cell.
  bare->scale = 0.25f;
  EXPECT_EQ(bare->Size(), (Vector3{0.5f, 0.5f, 0}));

  MapAssist* boxed = Cell("Boxed");
  // Each side of the box is multiplied by the scale: 2, 1 and 4 times 0.5 give 1, 0.5 and 2.
  boxed->gameObject()->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 4});
  boxed->scale = 0.5f;
  EXPECT_EQ(boxed->Size(), (Vector3{1, 0.5f, 2}));
  EXPECT_TRUE(boxed->bc);  // kept for the next call
}

TEST_F(MapBoard, GetPreGridWalksTheActiveCellsUnderTheParent) {
  GameObject* board = GameObject::Create("Board");
  MapAssist* a = Cell("A", board);
  MapAssist* b = Cell("B", board);
  MapAssist* c = Cell("C", board);
  // A is the first active child, so there is nothing before it and the answer is null, not a wrap
  // round to the last cell.
  EXPECT_EQ(a->GetPreGrid(), nullptr);
  EXPECT_EQ(c->GetPreGrid(), b);
  // The walk now covers A and C only. C therefore gets A, while B is not found in the walk and
  // falls through to its last entry, C.
  b->SetActive(false);
  EXPECT_FALSE(b->active);
  EXPECT_EQ(c->GetPreGrid(), a);  // inactive cells are passed over
  EXPECT_EQ(b->GetPreGrid(), c);  // not among them: the last one

  GameObject* lone = GameObject::Create("Lone");
  MapAssist* only = Cell("Only", lone);
  // The cell falls through here as B did above, but the walk is empty, so there is no last entry
  // to return and the result has to be null.
  only->SetActive(false);
  EXPECT_EQ(only->GetPreGrid(), nullptr);  // no active cell under the parent
}

TEST_F(MapBoard, BoardTypeMarkersShowOnlyTheOneNamedAfterTheType) {
  MapAssist* cell = Cell("Cell");
  GameObject* markers = GameObject::Create("SpecialType");
  markers->transform()->SetParent(cell->transform());
  std::vector<GameObject*> children;
  // The marker is chosen by the child's name, not by its position, so these children can stand in
  // any order under "SpecialType".
  for (const char* name : {"Gold", "None", "Energy"}) {
    children.push_back(GameObject::Create(name));
    children.back()->transform()->SetParent(markers->transform());
  }
  struct Case {
    BoardType type;
    std::vector<bool> shown;
  };
  // All rows run on the same cell, so a marker shown by one row must be hidden again by the next.
  // The value 42 matches no marker name, and even the "None" marker goes dark.
  for (const Case& c :
       {Case{BoardType::None, {false, true, false}}, Case{BoardType::Gold, {true, false, false}},
        Case{static_cast<BoardType>(42), {false, false, false}}}) {
    cell->_boardType = c.type;
    cell->UpdateBoardTypeMarkers();
    // Checked after every update: a call that appended to the list without clearing it would hold
    // six entries in the second round.
    ASSERT_EQ(cell->boardTypeList.size(), 3u);
    for (std::size_t i = 0; i < children.size(); ++i)
      EXPECT_EQ(children[i]->activeSelf(), c.shown[i])
          << static_cast<int>(c.type) << " " << children[i]->name();
  }
}

TEST_F(MapBoard, RegionCommandsApplyToTheComponentsOwnObjectInOrder) {
  struct Case {
    std::vector<BaseChangeCommand> commands;
    bool active;
    Vector3 position, scale;
  };
  // Later commands win. Two moves end at (4, 5, 6), not at the sum (5, 7, 9), and a Show after a
  // Hide still runs although the object was inactive by then. None and the unlisted value 7 change
  // nothing, whatever vectors they carry.
  const std::vector<Case> cases{
      {{{ChangeCommandType::Hide, {}, {}}, {ChangeCommandType::Show, {}, {}}}, true, {}, {1, 1, 1}},
      {{{ChangeCommandType::Move, {1, 2, 3}, {}}, {ChangeCommandType::Move, {4, 5, 6}, {}}},
       true,
       {4, 5, 6},
       {1, 1, 1}},
      {{{ChangeCommandType::Scale, {}, {2, 2, 2}}, {ChangeCommandType::Hide, {}, {}}}, false, {}, {2, 2, 2}},
      {{{ChangeCommandType::None, {9, 9, 9}, {9, 9, 9}}, {static_cast<ChangeCommandType>(7), {9, 9, 9}, {}}},
       true,
       {},
       {1, 1, 1}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    GameObject* region = GameObject::Create("Region");
    GameObject* other = GameObject::Create("MapBase");
    auto* change = region->AddComponent<MapRegionChange>();
    // This second object is handed to the component so that the checks at the end of the loop can
    // prove the commands leave it alone.
    change->mapBaseObj = other;
    change->commandList = cases[i].commands;
    change->ExecuteCommands();
    EXPECT_EQ(region->activeSelf(), cases[i].active) << "case " << i;
    EXPECT_EQ(region->transform()->localPosition(), cases[i].position) << "case " << i;
    EXPECT_EQ(region->transform()->localScale(), cases[i].scale) << "case " << i;
    EXPECT_TRUE(other->activeSelf());
    EXPECT_EQ(other->transform()->localPosition(), Vector3{});
  }
}

TEST_F(MapBoard, SetRegionIndexLabelsTheUnlockedDisplayWhenThereIsOne) {
  auto* region = GameObject::Create("Region")->AddComponent<MapRegion>();
  // regionUnlock is still unset here, so the call must store the index without reaching for a
  // label.
  region->SetRegionIndex(3);  // no display: only the index
  EXPECT_EQ(region->regionIndex, 3);
  GameObject* unlocked = GameObject::Create("Unlocked");
  GameObject* text = GameObject::Create("IndexText");
  text->transform()->SetParent(unlocked->transform());
  auto* label = text->AddComponent<engine::TextLabel>();
  // The region is given only the display's transform. It has to reach the label itself through the
  // "IndexText" child, as the test never passes the label in.
  region->regionUnlock = unlocked->transform();
  region->SetRegionIndex(12);
  EXPECT_EQ(label->text(), "12");
}

// Templates and scripts in these tests store the enumerations as plain numbers, such as
// "_boardType": 3, so renumbering a member would silently change the meaning of stored data.
TEST_F(MapBoard, EnumerationsKeepTheirValuesAndGaps) {
  EXPECT_EQ(static_cast<int>(GridType::OtherCollect), 5);
  EXPECT_EQ(static_cast<int>(GridType::RegionLock), 6);
  EXPECT_EQ(static_cast<int>(BuildingType::First), 1);
  EXPECT_EQ(static_cast<int>(BoardType::Drop), 9);
  EXPECT_EQ(*BoardTypeName(BoardType::LargeGold), "LargeGold");
  // A number without a member gives an empty optional, so callers must check it before
  // dereferencing as the line above does for a known member.
  EXPECT_FALSE(BoardTypeName(static_cast<BoardType>(10)).has_value());
  EXPECT_EQ(static_cast<int>(StorySceneEditor::SceneObjectType::RoleGroup), 3);
  EXPECT_EQ(static_cast<int>(CollectWeight::Minddle), 1);
}

TEST_F(MapBoard, KeyboardSimulatorSaysItIsNotSupported) {
  // The catch block is there to inspect the message, which a plain check of the exception type
  // would not do. FAIL covers the case where the call returns normally.
  try {
    KeyBoardSimulator::SimulatorKey(0x20, SimulatorType::Up);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("not supported on this platform"), std::string::npos) << e.what();
  }
}

TEST_F(MapBoard, CellsCopiedByTemplateKeepTheirFieldsAndReferences) {
  // Enumerations are written as integers, points as pairs, and "$ref" names the object whose label
  // the field should hold.
  auto t = engine::ObjectTemplate::FromJson(R"({
    "name": "Cell",
    "components": [{"type": "MapAssist", "fields": {
      "regionIndex": 2, "_boardType": 3, "cellList": [[1, 2], [3, 4]],
      "boardChange": [{"_changeType": 1, "regionIndex": 5}], "boardBind": [{"regionIndex": 6, "ID": 7}],
      "gridIndexText": {"$ref": "GridIndex"}}}],
    "children": [{"name": "GridIndex", "components": [{"type": "TextLabel", "fields": {"text": "x"}}]}]
  })",
                                            "cell");
  auto* cell = engine::Instantiate(*t)->GetComponent<MapAssist>();
  EXPECT_EQ(cell->regionIndex, 2);
  EXPECT_EQ(cell->boardType(), 3);
  EXPECT_EQ(cell->cellList, (std::vector<Vector2>{{1, 2}, {3, 4}}));
  ASSERT_EQ(cell->boardChange.size(), 1u);
  EXPECT_EQ(cell->boardChange[0].changeType(), 1);
  EXPECT_EQ(cell->boardChange[0].regionIndex, 5);
  ASSERT_EQ(cell->boardBind.size(), 1u);
  EXPECT_EQ(cell->boardBind[0].ID, 7);
  ASSERT_TRUE(cell->gridIndexText);
  // The reference must lead to the label inside this very copy. Comparing the label's parent with
  // the cell's transform would fail if it still pointed anywhere else.
  EXPECT_EQ(cell->gridIndexText->gameObject()->transform()->parent(), cell->transform());
}

TEST_F(MapBoard, ScriptsReadAndWriteCellsThroughTheBinding) {
  MapAssist* cell = Cell("Cell", nullptr, true);
  auto source = std::make_shared<lua::FileSource>();
  source->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
  lua::FileSource::SetCurrent(source);
  lua::LuaState state;
  // Both sets of classes are bound before Start, and the file source is made current before that,
  // so the script below finds Engine and ZuFramework ready.
  engine::RegisterLuaApi(state);
  Scene::RegisterLuaApi(state);
  state.Start();
  // defaults and afterwards are left without "local" on purpose: as globals they stay readable
  // from C++ after the chunk has ended.
  state.DoString(R"(
    local cell = Engine.GameObject.Find("Cell"):GetComponent("MapAssist")
    defaults = table.concat({ cell.moveSense, cell.regionIndex, cell.id, cell.dungeonIndex, cell.buildingType,
                              tostring(cell.active), #cell.cellList, cell.Size.x }, " ")
    cell.regionIndex = 4
    cell._boardType = 5
    cell.cellList = { Vector2(1, 1), Vector2(2, 3) }
    local change = ZuFramework.BoardChange.New()
    change._changeType = 1
    change.regionIndex = 8
    cell.boardChange = { change, ZuFramework.BoardChange.New(0, 2) }
    cell.boardBind = { ZuFramework.BoardBind.New(3, 11) }
    cell:SetGridIndex(7)
    afterwards = table.concat({ cell.boardType, cell.boardChange[1].changeType, cell.boardChange[2].regionIndex,
                                cell.gridIndexText.text, tostring(cell:IsInArea(2, 3, 2, 3)),
                                tostring(cell:GetPreGrid()) }, " ")
  )");
  // The string is copied out before the pop, and the pop leaves the Lua stack as it was, so the
  // helper can be called repeatedly.
  auto global = [&](const char* name) {
    state.PushGlobal(name);
    std::string out = lua::Get<std::string>(state.L(), -1);
    lua_pop(state.L(), 1);
    return out;
  };
  EXPECT_EQ(global("defaults"), "100 -1 -1 1 3 true 0 0.5");
  // In order: the type 5, the first change's 1, the region 2 passed to New(0, 2), the label "7",
  // true because the point (2, 3) lies exactly on the bounds, and nil because a null cell reaches
  // Lua as nil.
  EXPECT_EQ(global("afterwards"), "5 1 2 7 true nil");
  EXPECT_EQ(cell->regionIndex, 4);
  EXPECT_EQ(cell->_boardType, BoardType::Energy);
  EXPECT_EQ(cell->cellList, (std::vector<Vector2>{{1, 1}, {2, 3}}));
  ASSERT_EQ(cell->boardChange.size(), 2u);
  EXPECT_EQ(cell->boardChange[0]._changeType, ChangeType::End);
  EXPECT_EQ(cell->boardChange[0].regionIndex, 8);
  ASSERT_EQ(cell->boardBind.size(), 1u);
  EXPECT_EQ(cell->boardBind[0].regionIndex, 3);
  EXPECT_EQ(cell->boardBind[0].ID, 11);
  EXPECT_EQ(cell->gameObject()->name(), "Cell_7");
  // The state is closed while the cell and the engine still exist, and the shared file source is
  // cleared afterwards so that no later test inherits it.
  state.Dispose();
  lua::FileSource::SetCurrent(nullptr);
}

}  // namespace
}  // namespace ZuFramework
