// The engine's classes through the real binding and LuaJIT: finding,
// moving and reading objects, destroyed objects, components by type name
// and their calls by name, templates, and the value helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "di/type_registry.h"
#include "engine/component_type.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/register.h"
#include "engine/screen.h"
#include "fixtures/lua_chunk.h"
#include "lua/lua.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Vector3;

// Component with visible effects for each kind of access: a field to write, a method with an
// argument and one without.
struct Spinner : Component {
  float speed = 0;
  std::string heard;
  // Appends instead of assigning, so a message delivered twice would read "hellohello" and fail
  // the test.
  void Hear(std::string text) { heard += text; }
  void Spin() { speed += 1; }
};

// Each test gets its own registry, engine and Lua state, with Spinner known both to the engine and
// to Lua.
class EngineLua : public testing::Test {
 protected:
  // Types go into the registry first, then the engine is built over it, then the Lua classes are
  // registered, and Start comes last.
  EngineLua() {
    engine::RegisterTypes(registry_);
    // This entry lets the engine find Spinner by name and lists the members that can be reached by
    // name: the template's "speed" field and the methods given to SendMessage and Invoke.
    registry_.Module("test")
        .Class<Spinner>("Spinner", "Game")
        .Base<Component>()
        .Attribute(engine::ComponentType::Of<Spinner>()
                       .Field("speed", &Spinner::speed)
                       .Method("Hear", &Spinner::Hear)
                       .Method("Spin", &Spinner::Spin));
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions().WithTypeRegistry(&registry_));
    engine::RegisterLuaApi(state_);
    // Binds speed alone as a Lua member. Hear and Spin are left out, so scripts reach them by name
    // through the engine.
    lua::ClassBuilder<Spinner>(state_, "Game.Spinner").Base<Component>().Field("speed", &Spinner::speed);
    state_.Start();
  }
  // Runs before any member is destroyed, so the Lua state is disposed while the engine and the
  // registry still exist.
  ~EngineLua() override { state_.Dispose(); }

  // When a chunk fails, the returned string holds the error message, which the tests search for
  // the expected words.
  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state_, chunk); }
  template <class T>
  T Global(const char* name) {
    // Reads a global, so a chunk must leave out `local` for each result that the C++ side checks.
    return fixtures::LuaGlobal<T>(state_, name);
  }

  fixtures::BindingScripts scripts_;
  // Declared before engine_, which keeps a pointer to it: members are destroyed in reverse order,
  // so the registry outlives the engine.
  di::TypeRegistry registry_;
  std::unique_ptr<engine::Engine> engine_;
  lua::LuaState state_;
};

// Board stands at (10, 0, 0), turned 90 degrees about Y, with Row under it and Cell under Row. The
// expected positions follow from passing Cell's local position through that chain.
TEST_F(EngineLua, AScriptFindsAnObjectByPathMovesItAndReadsItsWorldPosition) {
  GameObject* board = GameObject::Create("Board");
  board->transform()->SetLocalPosition({10, 0, 0});
  board->transform()->SetLocalEulerAngles({0, 90, 0});
  GameObject* row = GameObject::Create("Row");
  // With false the local pose is kept, so Row sits exactly on Board with Board's rotation.
  row->transform()->SetParent(board->transform(), false);
  GameObject* cell = GameObject::Create("Cell");
  cell->transform()->SetParent(row->transform(), false);

  ASSERT_EQ(Run(R"(
    local board = Engine.GameObject.Find("Board")
    cell = board.transform:Find("Row/Cell")
    cell.localPosition = Vector3(0, 0, 2)        -- 2 along the board's forward, which is world +X
    world = cell.position
    forward = cell.forward
    cell.parent.localScale = Vector3(2, 2, 2)
    scaled = cell.position
    name = cell.gameObject.name
    children = board.transform.childCount
    first = board.transform:GetChild(0).gameObject.name
  )"),
            "");
  // The turn maps local +Z to world +X, so the local offset (0, 0, 2) becomes (2, 0, 0), and 10 +
  // 2 = 12.
  EXPECT_TRUE(Vector3::Approximately(Global<Vector3>("world"), {12, 0, 0}));
  EXPECT_TRUE(Vector3::Approximately(Global<Vector3>("forward"), {1, 0, 0}));
  // Scaling Row by 2 doubles Cell's offset from 2 to 4, hence 10 + 4 = 14, although Cell's own
  // local position did not change.
  EXPECT_TRUE(Vector3::Approximately(Global<Vector3>("scaled"), {14, 0, 0}));
  // Read from C++ to show that the script moved the engine's transform and not a Lua copy of its
  // values.
  EXPECT_TRUE(Vector3::Approximately(cell->transform()->position(), {14, 0, 0}));
  EXPECT_EQ(Global<std::string>("name"), "Cell");
  // Direct children alone are counted: Row is one, and Cell below it is not included.
  EXPECT_EQ(Global<int>("children"), 1);
  EXPECT_EQ(Global<std::string>("first"), "Row");

  // A world position set from Lua goes through the parents.
  ASSERT_EQ(Run("cell.position = Vector3(0, 5, 0); back = cell.position"), "");
  EXPECT_TRUE(Vector3::Approximately(Global<Vector3>("back"), {0, 5, 0}));
  // A pose that is not finite is refused with the engine's message.
  std::string error = Run("cell.position = Vector3(0/0, 0, 0)");
  // 0/0 is NaN in Lua, which makes the x coordinate the bad one.
  EXPECT_NE(error.find("is not finite"), std::string::npos) << error;
}

// The script keeps its references to the object and its transform while C++ destroys the object,
// then tries each kind of use on them.
TEST_F(EngineLua, ADestroyedObjectReadsAsSuchInLua) {
  GameObject* lamp = GameObject::Create("Lamp");
  ASSERT_EQ(Run("lamp = Engine.GameObject.Find('Lamp'); t = lamp.transform"), "");
  // Destroys at once instead of at the end of a frame, so the next chunk already meets the
  // destroyed object. The C++ pointer must not be used after this.
  engine::DestroyImmediate(lamp);
  ASSERT_EQ(Run("gone = IsNull(lamp) and IsNull(t)"), "");
  EXPECT_TRUE(Global<bool>("gone"));
  // One property read, one property write and one method call, since each could take its own way
  // through the binding.
  for (const char* use : {"local p = t.position", "t.position = Vector3(1, 2, 3)", "lamp:SetActive(false)"}) {
    std::string error = Run(use);
    // The text stops at "Engine." so that it matches whichever class name follows; the loop uses
    // both a transform and a game object.
    EXPECT_NE(error.find("attempt to use a destroyed Engine."), std::string::npos) << use << ": " << error;
  }
  // Handed to the host, a destroyed object is nil: Destroy on it does nothing.
  EXPECT_EQ(Run("Engine.Object.Destroy(lamp)"), "");
  EXPECT_EQ(Run("assert(Engine.GameObject.Find('Lamp') == nil)"), "");
}

TEST_F(EngineLua, ComponentsByTypeNameShowTheirOwnClassAndTakeCallsByName) {
  GameObject* wheel = GameObject::Create("Wheel");
  auto* spinner = wheel->AddComponent<Spinner>();
  ASSERT_EQ(Run(R"(
    local wheel = Engine.GameObject.Find("Wheel")
    local s = wheel:GetComponent("Spinner")
    s.speed = 3                                  -- a member of Game.Spinner: pushed as what it is
    same = rawequal(s, wheel:GetComponent("Game.Spinner"))
    missing = wheel:GetComponent("Nothing") == nil
    reached = wheel:SendMessage("Hear", "hello")
    s:Invoke("Spin", 0.5)
    invoking = s:IsInvoking("Spin")
    made = wheel:AddComponent("Spinner") ~= nil
    count = #wheel:GetComponents("Spinner")
  )"),
            "");
  EXPECT_EQ(spinner->speed, 3);
  // rawequal ignores any __eq metamethod, so the short and the full type name must yield the very
  // same Lua value.
  EXPECT_TRUE(Global<bool>("same"));
  EXPECT_TRUE(Global<bool>("missing"));
  // SendMessage returns how many receivers it reached. The second Spinner is added later in the
  // chunk, so there is one at this point.
  EXPECT_EQ(Global<int>("reached"), 1);
  EXPECT_EQ(spinner->heard, "hello");
  EXPECT_TRUE(Global<bool>("invoking"));
  EXPECT_TRUE(Global<bool>("made"));
  // The Spinner added from C++ plus the one the script added.
  EXPECT_EQ(Global<int>("count"), 2);
  // Spin was scheduled 0.5 seconds ahead, so 0.6 seconds carries the engine past it once.
  engine_->RunFor(0.6);
  // The script set 3 and the delayed Spin added 1.
  EXPECT_EQ(spinner->speed, 4);
}

// Goes from JSON through the type registry to live objects, then copies one of those objects
// again.
TEST_F(EngineLua, TemplatesInstantiateFromLua) {
  // The path is the key that ObjectTemplate.Find takes; a path that was not registered gives nil,
  // as `none` checks.
  engine_->templates().Register(
      "Assets/Wheel.prefab",
      engine::ObjectTemplate::FromJson(
          R"({"name": "Wheel", "components": [{"type": "Spinner", "fields": {"speed": 7}}]})"));
  GameObject::Create("Parent");
  ASSERT_EQ(Run(R"(
    local t = Engine.ObjectTemplate.Find("Assets/Wheel.prefab")
    local parent = Engine.GameObject.Find("Parent").transform
    made = Engine.Object.Instantiate(t, parent)
    made2 = Engine.Object.Instantiate(made)       -- a copy of a live object, at the root
    name = made.name
    speed = made:GetComponent("Spinner").speed
    under = made.transform.parent == parent and made2.transform.parent == nil
    none = Engine.ObjectTemplate.Find("Assets/None.prefab") == nil
  )"),
            "");
  EXPECT_EQ(Global<std::string>("name"), "Wheel(Clone)");
  // The 7 comes from the JSON fields, through the "speed" field that the fixture registered for
  // Spinner.
  EXPECT_EQ(Global<int>("speed"), 7);
  // Covers both forms of Instantiate: with a parent the copy goes under it, and without one it has
  // no parent even though its source had one.
  EXPECT_TRUE(Global<bool>("under"));
  EXPECT_TRUE(Global<bool>("none"));
}

TEST_F(EngineLua, ValueHelpersTimeScreenAndApplication) {
  // Screen settings are static and not part of this test's engine, which is why the test ends by
  // resetting them.
  engine::Screen::SetResolution(1080, 2400);
  engine_->RunFrames(3);
  ASSERT_EQ(Run(R"(
    local q = Engine.Quaternion.Euler(0, 90, 0)
    local v = q * Vector3(0, 0, 1)                     -- the base script's rotation of a vector
    local h = Engine.Quaternion.LookRotation(Vector3(1, 0, 0))
    rotated = v
    angle = Engine.Quaternion.Angle(q, h)
    euler = Engine.Quaternion.EulerAngles(Engine.Quaternion.Euler(-90, 0, 0))
    distance = Engine.Vector3.Distance(Vector3(1, 1, 1), Vector3(1, 4, 5))
    half = Engine.Quaternion.Slerp(Engine.Quaternion.identity, q, 0.5)
    local curve = Engine.AnimationCurve.Linear(0, 0, 2, 10)
    curve.postWrapMode = Engine.WrapMode.PingPong
    curved = curve:Evaluate(3)
    keys = #curve.keys
    Engine.Random.InitState(5); local r1 = Engine.Random.RangeInt(1, 6)
    Engine.Random.InitState(5); sameRandom = Engine.Random.RangeInt(1, 6) == r1
    frames = Engine.Time.frameCount
    width = Engine.Screen.width
    android = Engine.Application.platform == Engine.RuntimePlatform.Android
    bytes = Engine.Color.ToBytes(Color(1, 0.5, 0, 1))
  )"),
            "");
  // A turn of 90 degrees about Y carries forward (0, 0, 1) to right (1, 0, 0).
  EXPECT_TRUE(Vector3::Approximately(Global<Vector3>("rotated"), {1, 0, 0}));
  // Looking along +X is the same rotation as the 90 degree turn, so the angle between them is zero
  // within rounding.
  EXPECT_NEAR(Global<double>("angle"), 0, 1e-3);
  // A negative angle reads back as its positive equivalent: -90 + 360 = 270.
  EXPECT_TRUE(Vector3::Approximately(Global<Vector3>("euler"), {270, 0, 0}, 1e-3f));
  // The difference is (0, 3, 4), whose length is exactly 5.
  EXPECT_DOUBLE_EQ(Global<double>("distance"), 5);
  EXPECT_TRUE(engine::Quaternion::Approximately(Global<engine::Quaternion>("half"),
                                                engine::Quaternion::Euler(0, 45, 0)));
  // The curve runs from (0, 0) to (2, 10). Ping-pong folds time 3 back to 1, the middle of the
  // curve, where the value is 5.
  EXPECT_NEAR(Global<double>("curved"), 5, 1e-5);
  EXPECT_EQ(Global<int>("keys"), 2);
  EXPECT_TRUE(Global<bool>("sameRandom"));
  EXPECT_EQ(Global<int>("frames"), 3);
  EXPECT_EQ(Global<int>("width"), 1080);
  EXPECT_TRUE(Global<bool>("android"));
  // 0.5 * 255 is 127.5, which rounds to the even neighbour 128.
  EXPECT_EQ(Global<std::vector<int>>("bytes"), (std::vector<int>{255, 128, 0, 255}));
  engine::Screen::ResetForTests();
}

}  // namespace
