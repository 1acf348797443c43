// The scene kit on the real engine, UI stand-in and LuaJIT: the singleton
// held from Lua across Delete, the dictionary through both Instantiate
// roads, touches passed down a stack of UI objects, the movers on the
// virtual clock, and the camera stack's order and configuration errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "di/type_registry.h"
#include "engine/camera.h"
#include "engine/camera_render_data.h"
#include "engine/component_type.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "fixtures/ui_scene.h"
#include "lua/lua.h"
#include "scene/register.h"
#include "scene/scene_kit.h"
#include "scene/serialization_dictionary.h"
#include "script/singleton_lua.h"
#include "scene/stack_camera.h"

namespace ZuFramework {
namespace {

using engine::GameObject;
using engine::Vector3;

// Reads a script's global as a string and pops it again, so the Lua stack is balanced between
// calls.
std::string Global(lua::LuaState& state, const char* name) {
  state.PushGlobal(name);
  std::string out = lua::Get<std::string>(state.L(), -1);
  lua_pop(state.L(), 1);
  return out;
}

// ---- Singleton from Lua

struct Registry : Singleton<Registry> {
  // Every construction is counted, whether it comes from Instance or from a direct call in Lua,
  // which lets the test tell new objects from reused ones.
  Registry() { ++made; }
  static inline int made = 0;
  int value = 0;
};

TEST(SingletonScripts, AnInstanceHeldFromLuaOutlivesDelete) {
  // An instance left from elsewhere is dropped before the counter is cleared, so the first use of
  // Instance in the script has to construct one.
  Registry::Delete();
  Registry::made = 0;
  auto source = std::make_shared<lua::FileSource>();
  source->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
  lua::FileSource::SetCurrent(source);
  {
    lua::LuaState state;
    // The class is described first and then passed on whole; the script uses the Instance and
    // Delete that become available on it.
    BindSingleton(
        lua::ClassBuilder<Registry>(state, "ZuFramework.Registry").Field("value", &Registry::value));
    state.Start();
    engine::ConsoleCapture capture(false);
    // After Delete and a full collection, held still reads 5, so the Lua reference alone keeps the
    // object alive. Instance then makes a new object with value 0, and writing 9 to the directly
    // built one leaves that instance untouched.
    state.DoString(R"(
      local R = ZuFramework.Registry
      held = R.Instance
      held.value = 5
      same = tostring(rawequal(R.Instance, held) or R.Instance.value == 5)
      R.Delete()
      collectgarbage()
      survived = tostring(held.value)
      fresh = tostring(R.Instance.value)
      local second = R()               -- a second object: reported, not the instance
      second.value = 9
      stays = tostring(R.Instance.value)
    )");
    EXPECT_EQ(Global(state, "same"), "true");
    EXPECT_EQ(Global(state, "survived"), "5");
    EXPECT_EQ(Global(state, "fresh"), "0");
    EXPECT_EQ(Global(state, "stays"), "0");
    // The three are the held object, the fresh instance made after Delete, and the second object
    // built by calling the class.
    EXPECT_EQ(Registry::made, 3);
    EXPECT_TRUE(capture.Contains(engine::LogType::Error, "Cannot have two instances in singleton"));
    // Disposing ends the script's hold on its objects before the file source goes away. The final
    // Delete then drops the instance the script left behind.
    state.Dispose();
  }
  lua::FileSource::SetCurrent(nullptr);
  Registry::Delete();
}

// ---- The dictionary through Instantiate

struct Prices : engine::Component, engine::ISerializationCallbackReceiver {
  SerializationDictionary<std::string, int> table;
  // The keys and values lists are the stored form of the table. This hook fills them from the
  // entries before a copy, and the one below rebuilds the entries from them afterwards.
  void OnBeforeSerialize() override { table.OnBeforeSerialize(); }
  void OnAfterDeserialize() override { table.OnAfterDeserialize(); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

// The registry has to know Prices before the engine is created, so the constructor fills it first.
// CameraStack reuses the same registry to build fresh engines in mid-test.
class SceneKit : public testing::Test {
 protected:
  SceneKit() {
    engine::RegisterTypes(registry_);
    Scene::RegisterTypes(registry_);
    // The two lists sit inside the table and not directly on the component, so each gets its own
    // pair of functions: one decodes a template value into the list, the other encodes the list
    // back.
    registry_.Module("test")
        .Class<Prices>("Prices", "Test")
        .Base<engine::Component>()
        .Attribute(
            engine::ComponentType::Of<Prices>()
                .CustomField<Prices>(
                    "keys",
                    [](Prices& p, const engine::FieldValue& v) {
                      p.table.keys = v.As<std::vector<std::string>>();
                    },
                    [](const Prices& p, const engine::FieldOutput& out) { return out.Encode(p.table.keys); })
                .CustomField<Prices>(
                    "values",
                    [](Prices& p, const engine::FieldValue& v) { p.table.values = v.As<std::vector<int>>(); },
                    [](const Prices& p, const engine::FieldOutput& out) {
                      return out.Encode(p.table.values);
                    }));
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithFps(50).WithTypeRegistry(&registry_));
  }

  // Gives the entries as ordered pairs, so the comparisons check the insertion order as well as
  // the contents.
  static std::vector<std::pair<std::string, int>> Entries(const Prices& p) { return p.table.entries(); }

  di::TypeRegistry registry_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(SceneKit, ADictionaryReadFromATemplatePairsKeysWithValuesUpToTheShorterList) {
  auto t = engine::ObjectTemplate::FromJson(
      R"({"name": "Shop", "components": [{"type": "Prices", "fields": {"keys": ["a", "b", "c"], "values": [1, 2]}}]})",
      "shop");
  auto* prices = engine::Instantiate(*t)->GetComponent<Prices>();
  using Entries_ = std::vector<std::pair<std::string, int>>;
  // Three keys meet two values: "a" and "b" are paired, and "c" is dropped because nothing is left
  // for it.
  EXPECT_EQ(Entries(*prices), (Entries_{{"a", 1}, {"b", 2}}));

  engine::ConsoleCapture capture(false);
  auto twice = engine::ObjectTemplate::FromJson(
      R"({"name": "Shop", "components": [{"type": "Prices", "fields": {"keys": ["a", "b", "a"], "values": [1, 2, 3]}}]})",
      "twice");
  auto* kept = engine::Instantiate(*twice)->GetComponent<Prices>();
  // The first value of a repeated key wins: "a" keeps 1 and the later 3 is discarded with a
  // warning.
  EXPECT_EQ(Entries(*kept), (Entries_{{"a", 1}, {"b", 2}}));
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "\"a\" occurs more than once"));
}

TEST_F(SceneKit, ADictionarySurvivesACopyAndATemplateOfALiveObject) {
  auto* prices = GameObject::Create("Shop")->AddComponent<Prices>();
  // Set changes only the live entries. The lists then get a wrong key by hand, so a copy made from
  // the lists as they stand would lose both goods.
  prices->table.Set("tea", 3);
  prices->table.Set("cake", 5);
  prices->table.keys = {"stale"};  // the stored lists are refreshed before every copy
  auto* copy = engine::Instantiate(prices->gameObject())->GetComponent<Prices>();
  using Entries_ = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(Entries(*copy), (Entries_{{"tea", 3}, {"cake", 5}}));

  // The second road goes through the registry, whose field functions write the lists into the
  // template and read them back when it is instantiated.
  auto t = engine::ObjectTemplate::FromObject(*prices->gameObject(), registry_);
  auto* fromTemplate = engine::Instantiate(*t)->GetComponent<Prices>();
  EXPECT_EQ(Entries(*fromTemplate), (Entries_{{"tea", 3}, {"cake", 5}}));
}

// ---- Touches passed down a stack of UI objects

struct Heard : engine::Component,
               ui::IPointerDownHandler,
               ui::IPointerUpHandler,
               ui::IPointerClickHandler,
               ui::ISubmitHandler {
  // The log is borrowed, not owned. One vector is shared by all three listeners, so it records
  // their order across objects and must outlive them.
  explicit Heard(std::vector<std::string>* log) : log_(log) {}
  void Note(const char* what) { log_->push_back(gameObject()->name() + " " + what); }
  void OnPointerDown(ui::PointerEventData&) override { Note("down"); }
  void OnPointerUp(ui::PointerEventData&) override { Note("up"); }
  void OnPointerClick(ui::PointerEventData&) override { Note("click"); }
  void OnSubmit(ui::BaseEventData&) override { Note("submit"); }
  std::vector<std::string>* log_;
};

TEST_F(SceneKit, PassTouchEventHandsTheTouchToEveryObjectBelowInHitOrder) {
  ui::testing::UiScene scene(*engine_, 1000, 2000);
  std::vector<std::string> log;
  // Three images of equal size lie on the same spot, and the one created last is on top and hit
  // first.
  ui::Image* back = scene.ImageAt("back", {0, 0, 200, 200});
  ui::Image* middle = scene.ImageAt("middle", {0, 0, 200, 200});
  ui::Image* top = scene.ImageAt("top", {0, 0, 200, 200});
  back->gameObject()->AddComponent<Heard>(&log);
  middle->gameObject()->AddComponent<Heard>(&log);
  top->gameObject()->AddComponent<Heard>(&log);
  top->gameObject()->AddComponent<PassTouchEvent>();
  middle->gameObject()->AddComponent<PassTouchEvent>();  // a second forwarder passes nothing more
  scene.Tap({100, 100});
  // Down and up travel straight through the stack. On the click the objects below get a submit
  // first, in hit order, and then the click itself. Each lower object is told once, although the
  // middle one carries a forwarder too.
  EXPECT_EQ(log, (std::vector<std::string>{"top down", "middle down", "back down", "top up", "middle up",
                                           "back up", "top click", "middle submit", "back submit",
                                           "middle click", "back click"}));
}

// ---- Movers

TEST_F(SceneKit, CharacterStepsTowardItsWaypointAndLandsExactly) {
  auto* walker = GameObject::Create("Walker")->AddComponent<Character>();
  auto* goal = GameObject::Create("Goal")->AddComponent<Waypoint>();
  goal->transform()->SetPosition({3, 0, 4});
  walker->transform()->SetPosition({0, 0, 0});
  walker->favouriteWaypoint = goal;
  walker->moveSpeed = 2;
  // The goal is 5 units away, since 3 and 4 are the sides of a right triangle. A step of 2 covers
  // 0.4 of the way, which gives (1.2, 0, 1.6).
  engine_->Tick(1);  // 2 of the 5 units
  EXPECT_TRUE(Vector3::Approximately(walker->transform()->position(), {1.2f, 0, 1.6f}));
  walker->transform()->SetPosition({3, 0, 3.5f});
  walker->moveSpeed = 1;
  // A full step would overshoot by 0.5, so the walker must be set on the goal itself. That is why
  // the check is for exact equality and not for nearness.
  engine_->Tick(1);  // 0.5 away, a step of 1
  EXPECT_EQ(walker->transform()->position(), (Vector3{3, 0, 4}));
  // Without a waypoint the update must leave the walker where it is.
  walker->favouriteWaypoint = nullptr;
  engine_->Tick(1);
  EXPECT_EQ(walker->transform()->position(), (Vector3{3, 0, 4}));
}

TEST_F(SceneKit, RotateTurnsAboutTheVerticalAxisAndRotateSelfAboutItsOwnAxes) {
  GameObject* spinner = GameObject::Create("Spinner");
  // The tilt tells the two kinds of turning apart. A turn about the world's vertical keeps x at 10
  // and only raises y; a turn about the tilted object's own axis would alter the other angles.
  spinner->transform()->SetEulerAngles({10, 0, 0});
  spinner->AddComponent<Rotate>();
  auto* self = GameObject::Create("Self")->AddComponent<RotateSelf>();
  self->z = 30;
  self->strength = 2;
  engine_->Tick(0.5);  // Start, then a frame of 0.5 s
  EXPECT_TRUE(Vector3::Approximately(spinner->transform()->eulerAngles(), {10, 50, 0}))
      << spinner->transform()->eulerAngles().y;
  // The angle is 30 times the strength of 2 times 0.5 s, which is 30 degrees.
  EXPECT_NEAR(self->transform()->localEulerAngles().z, 30, 1e-3);
}

TEST_F(SceneKit, GridAssistFindsThePreviousActiveToolCell) {
  GameObject* board = GameObject::Create("Board");
  std::vector<GridAssist*> cells;
  for (const char* name : {"A", "B", "C"}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(board->transform());
    cells.push_back(go->AddComponent<GridAssist>());
  }
  EXPECT_EQ(cells[0]->GetPreGrid(), nullptr);
  EXPECT_EQ(cells[2]->GetPreGrid(), cells[1]);
  // From here the walk covers A and C only. C skips to A, and B, which is not in the walk, gets
  // the last active cell.
  cells[1]->gameObject()->SetActive(false);
  EXPECT_EQ(cells[2]->GetPreGrid(), cells[0]);
  EXPECT_EQ(cells[1]->GetPreGrid(), cells[2]);
  EXPECT_EQ(cells[0]->moveSense, 20);
  EXPECT_EQ(cells[0]->size, (Vector3{1, 1, 1}));
}

TEST_F(SceneKit, TextSettersWriteTheirUiTexts) {
  ui::testing::UiScene scene(*engine_, 1000, 2000);
  auto* text = scene.Element("Coins", {0, 0, 100, 40})->AddComponent<ui::Text>();
  auto* coins = GameObject::Create("Eff")->AddComponent<UICoinEff>();
  auto* tips = GameObject::Create("Tips")->AddComponent<UITips>();
  // Using the setter before a text is assigned is reported as a logic error, not ignored.
  EXPECT_THROW(coins->UpdateShowText("1"), std::logic_error);
  coins->showText = text;
  coins->UpdateShowText("120");
  EXPECT_EQ(text->text(), "120");
  // Both components point to the same text object, so the second setter overwrites what the first
  // one wrote.
  tips->ShowText = text;
  tips->UpdateShowText("+5");
  EXPECT_EQ(text->text(), "+5");
}

// ---- The camera stack

class CameraStack : public SceneKit {
 protected:
  // Creates a camera object whose type and depth are final before it becomes active. An overlay
  // joins the stack only on a later tick, so callers have to tick before looking at it.
  StackCamera* Camera(const char* name, engine::CameraRenderType type, float depth) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);  // the fields are set before Awake, as a template sets them
    auto* stacked = go->AddComponent<StackCamera>();
    stacked->m_CameraRenderType = type;
    stacked->m_CameraDepth = depth;
    go->SetActive(true);
    return stacked;
  }
  static std::vector<std::string> StackNames() {
    std::vector<std::string> names;
    // Needs a base camera to be present, as the result of BaseCamera is dereferenced unchecked.
    for (const auto& c : StackCamera::BaseCamera()->cameraStack) names.push_back(c->gameObject()->name());
    return names;
  }
};

TEST_F(CameraStack, OverlaysAreOrderedByDepthWhicheverStartsFirst) {
  for (bool deepFirst : {true, false}) {
    // Set to null first because the assignment below would otherwise build the new engine while
    // the old one still exists.
    engine_ = nullptr;  // a fresh engine: the old base camera reads as none
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithFps(50).WithTypeRegistry(&registry_));
    StackCamera* base = Camera("Main", engine::CameraRenderType::Base, 0);
    // The base camera is known as soon as its object is activated, without a tick.
    ASSERT_EQ(StackCamera::BaseCamera(), engine::CameraRenderData::Of(*base->camera()));
    EXPECT_TRUE(base->gameObject()->persistent());
    if (deepFirst) {
      Camera("Five", engine::CameraRenderType::Overlay, 5);
      // The tick between the two lets the first overlay start alone, so the second must be placed
      // before or after an entry already in the stack.
      engine_->Tick();
      Camera("Two", engine::CameraRenderType::Overlay, 2);
    } else {
      Camera("Two", engine::CameraRenderType::Overlay, 2);
      engine_->Tick();
      Camera("Five", engine::CameraRenderType::Overlay, 5);
    }
    engine_->Tick();
    // Lower depth comes first, so "Two" precedes "Five" in both runs.
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Two", "Five"})) << "deep first " << deepFirst;
    engine::Destroy(GameObject::Find("Two"));
    // Destroy takes effect with the tick, after which the stack must have dropped the overlay by
    // itself.
    engine_->Tick();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Five"}));
  }
}

TEST_F(CameraStack, ASecondBaseAndAnOverlayWithoutOneAreLogged) {
  engine::ConsoleCapture capture(false);
  StackCamera* lonely = Camera("Lonely", engine::CameraRenderType::Overlay, 3);
  engine_->Tick();
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "StackCamera 配置错误，没有Base Camera！！！"));
  // The overlay is still set to its render type even though it found no base to join.
  EXPECT_EQ(engine::CameraRenderData::Of(*lonely->camera())->renderType, engine::CameraRenderType::Overlay);

  StackCamera* first = Camera("Main", engine::CameraRenderType::Base, 0);
  first->camera()->SetDepth(-1);
  // The conflict is logged on activation, before any tick, and the camera that came first keeps
  // its place as the base.
  Camera("Other", engine::CameraRenderType::Base, 0);
  EXPECT_TRUE(capture.Contains(engine::LogType::Error,
                               "StackCamera 配置错误，有多个Base Camera！！！ Old = Main, New = Other  "));
  EXPECT_EQ(StackCamera::BaseCamera()->gameObject()->name(), "Main");
  engine_->Tick();
  // The overlay looked for a base when it started and found none. A base that appears later does
  // not pick it up, so the creation order matters.
  EXPECT_TRUE(StackCamera::BaseCamera()->cameraStack.empty());  // the lonely overlay stays out
}

}  // namespace
}  // namespace ZuFramework
