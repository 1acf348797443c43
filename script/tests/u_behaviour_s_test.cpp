// Lua-bound scene behaviours through real LuaJIT: the lifecycle order, the
// exports of each kind, instances asked for before the wake and the
// protector's sweep on the virtual clock, rebinding, typed arguments, and the
// error paths (no "AddImportArgs", a Lua error in "Awake").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "engine/animator.h"
#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/controls.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "script/l_behaviour_s.h"
#include "script/lua_list_adapter.h"
#include "script/u_behaviour_s.h"
#include "script/u_behaviour_s_protecter.h"

namespace ZuFramework {
namespace {

using engine::GameObject;

// Drives components bound to Lua classes through activation, ticks and destruction, and checks
// what reached the Lua side. A test binds an inactive object to a script path, sets its exports or
// arguments and then activates it, which runs Awake and the enable functions inside that call,
// while Start waits for a tick. Whatever the wake has to see must therefore be set before
// SetActive(true). Results come from the Lua functions' own log, from the instance's "args" table
// and from the framework's log lines.
class UBehaviourSTest : public testing::BehaviourTest {
 protected:
  // Other takes its functions from the Panel class through __index, so they run with self.tag
  // giving "other". The Panel class is looked up when the chunk runs, so it has to be loaded
  // before Other. Bare lacks AddImportArgs and Failing raises an error in Awake, which feeds the
  // two error paths.
  testing::ScriptFiles ExtraScripts() const override {
    return {{"Game/Test/Other.lua", R"lua(
               local Other = setmetatable({tag = "other"}, {__index = Classes["Game/Test/Panel"]})
               Classes["Game/Test/Other"] = Other
             )lua"},
            {"Game/Test/Bare.lua", R"lua(
               Classes["Game/Test/Bare"] = {Awake = function(self) Log[#Log + 1] = "bare:Awake" end}
             )lua"},
            {"Game/Test/Failing.lua", R"lua(
               Classes["Game/Test/Failing"] = {AddImportArgs = function() end,
                                               Awake = function() error("awake failed") end}
             )lua"}};
  }
  // An inactive object with the behaviour bound to the path; activate to wake it.
  template <class T = UBehaviourS>
  T* Bound(const std::string& name, const std::string& path, GameObject* parent = nullptr) {
    GameObject* go = scene->Element(name, {0, 0, 100, 100}, parent);
    // Deactivated before the component is added, so that adding it does not wake it while the path
    // is still unset.
    go->SetActive(false);
    auto* b = go->AddComponent<T>();
    b->LuaFilePath = path;
    return b;
  }
  // The instance's "args" table, or null when there is no instance or "args" is not a table. It
  // never creates an instance, so a test can call it without changing what it checks, and the type
  // is looked at first so that a nil is not converted.
  lua::LuaTablePtr Args(UBehaviourS* b) {
    lua::LuaTablePtr instance = b->GetLuaTableWithOutCreate();
    return instance && instance->TypeOf("args") == LUA_TTABLE ? instance->Get<lua::LuaTablePtr>("args")
                                                              : nullptr;
  }
};

TEST_F(UBehaviourSTest, LifecycleFunctionsRunInTheEnginesOrderAndStartOnce) {
  UBehaviourS* b = Bound("Panel", "Game/Test/Panel.lua");
  b->gameObject()->SetActive(true);
  engine.Tick();
  // A second tick while the object stays active, to show that Start does not run again.
  engine.Tick();
  b->gameObject()->SetActive(false);
  b->gameObject()->SetActive(true);
  engine.Tick();
  // Awake and Start appear once although the object is enabled twice; the second activation adds
  // just the enable pair. The base function comes first when enabling and last when disabling, so
  // a derived OnEnable or OnDisable runs while the base part is set up.
  EXPECT_EQ(TakeLog(),
            "panel:Awake panel:BaseEnable panel:OnEnable panel:Start panel:OnDisable panel:BaseDisable "
            "panel:BaseEnable panel:OnEnable");
  EXPECT_EQ(Global<int>("Created"), 1);  // made after the module was required
  // Destroying an active object goes through the disable pair before the destroy pair, again with
  // the base function last. The log is read after a tick, by which time the destruction has been
  // carried out.
  engine::Destroy(b->gameObject());
  engine.Tick();
  EXPECT_EQ(TakeLog(), "panel:OnDisable panel:BaseDisable panel:OnDestroy panel:BaseDestroy");

  // A class name is the path up to its first "."; "gameObject", "transform"
  // and "UBehaviourS" are set on the instance.
  EXPECT_EQ(LuaClassNameOf("Game/Test/Panel.lua"), "Game/Test/Panel");
  EXPECT_EQ(LuaClassNameOf("Game/Test/Panel"), "Game/Test/Panel");
  UBehaviourS* c = Bound("Second", "Game/Test/Panel.lua");
  c->gameObject()->SetActive(true);
  lua::LuaTablePtr t = c->GetLuaTable();
  EXPECT_EQ(t->Get<GameObject*>("gameObject"), c->gameObject());
  EXPECT_EQ(t->Get<engine::Transform*>("transform"), c->transform());
  EXPECT_EQ(t->Get<UBehaviourS*>("UBehaviourS"), c);
}

TEST_F(UBehaviourSTest, AnEmptyPathOnlyWarnsAtStart) {
  UBehaviourS* b = Bound("Empty", "");
  b->gameObject()->SetActive(true);
  engine.Tick();
  // Without a path there is no class to make an instance of, yet the component still counts as
  // woken. No Lua function runs, and the one warning ends with the object's name, here "Empty".
  EXPECT_TRUE(b->HasAwake());
  EXPECT_EQ(b->GetLuaTableWithOutCreate(), nullptr);
  EXPECT_EQ(TakeLog(), "");
  auto warnings = LoggedAt(ZuLogLevel::WARN, "UBehaviourS");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("LuaFilePath is empty:Empty"), std::string::npos);
}

TEST_F(UBehaviourSTest, EachExportKindExportsItsValueAndAMissingComponentNothing) {
  GameObject* parts = scene->Element("Parts", {0, 0, 10, 10});
  parts->SetActive(false);  // the components need not wake to be exported
  auto* text = parts->AddComponent<ui::Text>();
  auto* image = scene->Element("Picture", {0, 0, 10, 10}, parts)->AddComponent<ui::Image>();
  auto* animator = parts->AddComponent<engine::Animator>();
  auto* group = parts->AddComponent<ui::CanvasGroup>();
  auto* input = parts->AddComponent<ui::InputField>();
  auto* list = parts->AddComponent<LuaListAdapter>();
  auto* skeletonGraphic =
      scene->Element("Hero", {0, 0, 10, 10}, parts)->AddComponent<skeletal::SkeletalGraphic>();
  auto* skeleton = parts->AddComponent<skeletal::SkeletalAnimation>();
  auto atlas = std::make_shared<ui::SpriteAtlas>("icons");
  GameObject* bare = engine::GameObject::Create("Bare");  // no UI components, no rect transform

  UBehaviourS* b = Bound("Panel", "Game/Test/Panel.lua");
  using K = eExportType;
  // An entry is target object, asset, kind and name. The kind decides what is taken from the
  // target; the atlas entries use the asset slot and leave the target null. The entries on parts
  // and its children resolve, those on bare ask for components it does not have, and the rest
  // cover an empty name, null targets and a kind outside the enum.
  b->LuaExport = {{parts, nullptr, K::Transform, " transform "},
                  {parts, nullptr, K::GameObject, "go"},
                  {parts, nullptr, K::Text, "text"},
                  {image->gameObject(), nullptr, K::Image, "image"},
                  {parts, nullptr, K::Animator, "animator"},
                  {parts, nullptr, K::CanvasGroup, "group"},
                  {skeletonGraphic->gameObject(), nullptr, K::SkeletalGraphic, "skeletonGraphic"},
                  {parts, nullptr, K::RectTransform, "rect"},
                  {parts, nullptr, K::SkeletalAnimation, "skeleton"},
                  {parts, nullptr, K::LuaListAdapter, "list"},
                  {parts, nullptr, K::InputField, "input"},
                  {nullptr, atlas, K::SpriteAtlas, "atlas"},
                  {parts, nullptr, K::GameObject, ""},  // no name: skipped
                  {bare, nullptr, K::Text, "noText"},
                  {bare, nullptr, K::Image, "noImage"},
                  {bare, nullptr, K::Animator, "noAnimator"},
                  {bare, nullptr, K::CanvasGroup, "noGroup"},
                  {bare, nullptr, K::SkeletalGraphic, "noSkeletonGraphic"},
                  {bare, nullptr, K::RectTransform, "noRect"},
                  {bare, nullptr, K::SkeletalAnimation, "noSkeleton"},
                  {bare, nullptr, K::LuaListAdapter, "noList"},
                  {bare, nullptr, K::InputField, "noInput"},
                  {bare, nullptr, K::UBehaviourLuaTable, "noBehaviour"},
                  {nullptr, nullptr, K::GameObject, "noTarget"},
                  {nullptr, nullptr, K::SpriteAtlas, "noAtlas"},
                  {parts, nullptr, static_cast<K>(42), "unknown"}};
  // The exports are handed over during the wake, so "args" is complete when this call returns and
  // no tick is needed.
  b->gameObject()->SetActive(true);
  lua::LuaTablePtr args = Args(b);
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->Get<engine::Transform*>("transform"), parts->transform());  // the name is trimmed
  EXPECT_EQ(args->Get<GameObject*>("go"), parts);
  EXPECT_EQ(args->Get<ui::Text*>("text"), text);
  EXPECT_EQ(args->Get<ui::Image*>("image"), image);
  EXPECT_EQ(args->Get<engine::Animator*>("animator"), animator);
  EXPECT_EQ(args->Get<ui::CanvasGroup*>("group"), group);
  EXPECT_EQ(args->Get<ui::RectTransform*>("rect"), ui::RectTransform::Of(parts));
  EXPECT_EQ(args->Get<skeletal::SkeletalGraphic*>("skeletonGraphic"), skeletonGraphic);
  EXPECT_EQ(args->Get<skeletal::SkeletalAnimation*>("skeleton"), skeleton);
  EXPECT_EQ(args->Get<LuaListAdapter*>("list"), list);
  EXPECT_EQ(args->Get<ui::InputField*>("input"), input);
  EXPECT_EQ(args->Get<std::shared_ptr<ui::SpriteAtlas>>("atlas"), atlas);
  // Whatever could not be exported is plain nil in Lua, not a wrapper around a null object, so a
  // script can test the name directly.
  for (const char* missing :
       {"", "noText", "noImage", "noAnimator", "noGroup", "noSkeletonGraphic", "noRect", "noSkeleton",
        "noList", "noInput", "noBehaviour", "noTarget", "noAtlas", "unknown"}) {
    EXPECT_EQ(args->TypeOf(missing), LUA_TNIL) << missing;
  }
  // The kind 42 accounts for the single error line. A missing component, a null target or atlas
  // and an empty name leave no line at this level.
  auto errors = LoggedAt(ZuLogLevel::ERROR, "UBehaviourS");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("UBehaviour TargetType not imp"), std::string::npos);
}

TEST_F(UBehaviourSTest, AnInstanceAskedForBeforeTheWakeIsWokenOnTheSameInstance) {
  UBehaviourS* child = Bound("Child", "Game/Test/Panel.lua");  // inactive: not woken
  UBehaviourS* parent = Bound("Parent", "Game/Test/Panel.lua");
  // Exporting the child's Lua table forces its instance into being while the child itself stays
  // asleep. This is how an instance can exist before its component wakes.
  parent->LuaExport = {{child->gameObject(), nullptr, eExportType::UBehaviourLuaTable, "child"}};
  parent->gameObject()->SetActive(true);

  lua::LuaTablePtr childTable = child->GetLuaTableWithOutCreate();
  ASSERT_NE(childTable, nullptr);
  EXPECT_FALSE(child->HasAwake());
  EXPECT_TRUE(child->registeredWithProtecter());
  UBehaviourSProtecter* protecter = UBehaviourSProtecter::instance();
  ASSERT_NE(protecter, nullptr);
  EXPECT_EQ(protecter->gameObject(), launch);  // on the launch object
  // One entry, not two: the parent's instance was made in its own wake, so only the sleeping child
  // needs the protector.
  ASSERT_EQ(protecter->leakersList().size(), 1u);
  // The parent holds the very table the child will wake with, not a copy, so fields the child sets
  // later are visible through the parent's "args".
  EXPECT_TRUE(Args(parent)->Get<lua::LuaTablePtr>("child")->RefersTo(*childTable));
  EXPECT_EQ(childTable->Get<GameObject*>("gameObject"), child->gameObject());  // exported to before the wake
  EXPECT_EQ(TakeLog(), "panel:Awake panel:BaseEnable panel:OnEnable");         // the parent's only

  // The late wake takes over the existing instance instead of making another. Created therefore
  // stays at 2, one for each component, and the child leaves the protector's list.
  child->gameObject()->SetActive(true);
  EXPECT_TRUE(child->GetLuaTableWithOutCreate()->RefersTo(*childTable));
  EXPECT_EQ(Global<int>("Created"), 2);
  EXPECT_FALSE(child->registeredWithProtecter());
  EXPECT_TRUE(protecter->leakersList().empty());
  EXPECT_EQ(TakeLog(), "panel:Awake panel:BaseEnable panel:OnEnable");
}

TEST_F(UBehaviourSTest, TheSweepReleasesTheInstanceOfAnObjectDestroyedWithoutWaking) {
  UBehaviourS* b = Bound("Hidden", "Game/Test/Panel.lua");
  lua::LuaTablePtr instance = b->GetLuaTable();
  ASSERT_NE(instance, nullptr);
  lua::LuaFunctionPtr keep = Lua().GetFunction("setmetatable");
  // A table with weak values watches the instance without keeping it alive: after a full
  // collection Weak[1] is nil unless something else still refers to the instance.
  ASSERT_EQ(Run("Weak = setmetatable({}, {__mode = 'v'})"), "");
  Lua().GetTable("Weak")->Set(1, instance);
  // The test's own reference has to go first, or the instance would survive whatever the protector
  // does.
  instance.reset();
  // A component that never woke gets no destroy callback, so it cannot release its instance
  // itself. That is the gap the sweep fills.
  engine::Destroy(b->gameObject());
  engine.Tick();
  // Collected twice, because Lua frees an object with a finalizer only in a cycle after the one
  // that ran the finalizer.
  ASSERT_EQ(Run("collectgarbage() collectgarbage() Alive = Weak[1] ~= nil"), "");
  EXPECT_TRUE(Global<bool>("Alive"));  // the protector's list still holds it

  // One second more than the sweep interval on the virtual clock, so a sweep falls inside the run.
  // It finds the object destroyed and drops its entry, which was the last reference.
  engine.RunFor(UBehaviourSProtecter::kSweepSeconds + 1);
  ASSERT_EQ(Run("collectgarbage() collectgarbage() Alive = Weak[1] ~= nil"), "");
  EXPECT_FALSE(Global<bool>("Alive"));
  EXPECT_TRUE(UBehaviourSProtecter::instance()->leakersList().empty());
  EXPECT_EQ(TakeLog(), "");  // no OnDestroy, no BaseDestroy
}

TEST_F(UBehaviourSTest, SetParamRebindsAWokenComponentAndOnlyReleasesANeverWokenOne) {
  UBehaviourS* woken = Bound("Woken", "Game/Test/Panel.lua");
  woken->gameObject()->SetActive(true);
  engine.Tick();
  lua::LuaTablePtr old = woken->GetLuaTableWithOutCreate();
  // Throws away the lines of the first wake and Start, so that the next read shows the rebinding
  // alone.
  TakeLog();
  // Called through the binding, as a script would do it. The argument has no extension; SetParam
  // adds ".lua" before storing it in LuaFilePath.
  ASSERT_EQ(Run(R"(Engine.GameObject.Find("Woken"):GetComponent("UBehaviourS"):SetParam("Game/Test/Other"))"),
            "");
  EXPECT_EQ(woken->LuaFilePath, "Game/Test/Other.lua");
  // The old instance gets its destroy pair but no disable pair, although the object is active. The
  // new one is made, woken and enabled within the same call.
  EXPECT_EQ(TakeLog(), "panel:OnDestroy panel:BaseDestroy other:Awake other:BaseEnable other:OnEnable");
  // Even the pointer the test still holds is released, so code that keeps a table across SetParam
  // has to fetch it again.
  EXPECT_TRUE(old->IsReleased());
  engine.Tick();
  EXPECT_EQ(TakeLog(), "");  // Start is not repeated

  UBehaviourS* sleeping = Bound("Sleeping", "Game/Test/Panel.lua");
  lua::LuaTablePtr first = sleeping->GetLuaTable();
  // This component had no Awake, so its instance is released without OnDestroy. No replacement is
  // made at this point; only the path changes.
  sleeping->SetParam("Game/Test/Other");
  EXPECT_TRUE(first->IsReleased());
  EXPECT_EQ(sleeping->GetLuaTableWithOutCreate(), nullptr);
  EXPECT_EQ(sleeping->LuaFilePath, "Game/Test/Other.lua");
  EXPECT_EQ(TakeLog(), "");
}

TEST_F(UBehaviourSTest, TypedArgumentsReachTheInstance) {
  GameObject* target = scene->Element("Target", {0, 0, 1, 1});
  auto* b = Bound<LBehaviourS>("Typed", "Game/Test/Panel.lua");
  // Fills in the name and type only. The value goes into the field that belongs to the type,
  // through list.back() right after each push.
  auto arg = [](const char* name, ArgTypeDef type) {
    ActionArg a;
    a.argName = name;
    a.argType = type;
    return a;
  };
  std::vector<ActionArg> list;
  list.push_back(arg("flag", ArgTypeDef::Boolean));
  list.back().argValueBool = true;
  list.push_back(arg("speed", ArgTypeDef::Float));
  list.back().argValueFloat = 1.5f;
  list.push_back(arg("count", ArgTypeDef::Int));
  list.back().argValueInt = 7;
  list.push_back(arg(" title ", ArgTypeDef::String));
  list.back().argValueString = "Shop";
  // A string left unset is not exported at all, so Lua sees nil and not an empty string. The unset
  // object below behaves the same way.
  list.push_back(arg("unsetText", ArgTypeDef::String));
  list.push_back(arg("target", ArgTypeDef::GameObject));
  list.back().argValueGameObject = target;
  list.push_back(arg("unsetTarget", ArgTypeDef::GameObject));
  list.push_back(arg("targets", ArgTypeDef::GameObjectList));
  // The same object twice: duplicates are kept, so the list arrives with 2 elements.
  list.back().argValueGameObjectList = {target, target};
  list.push_back(arg("mode", ArgTypeDef::Enum));
  // An enum reaches Lua as the zero-based position of its string in paramList. With {"grid",
  // "list"}, "list" gives 1, while "carousel" below is not in the list and gives -1.
  list.back().paramList = {"grid", "list"};
  list.back().argValueEnumStr = "list";
  list.push_back(arg("offMode", ArgTypeDef::Enum));
  list.back().paramList = {"grid", "list"};
  list.back().argValueEnumStr = "carousel";
  list.push_back(arg("", ArgTypeDef::Int));  // no name: skipped
  list.push_back(arg("odd", static_cast<ArgTypeDef>(99)));
  b->argExportList = list;
  b->gameObject()->SetActive(true);

  lua::LuaTablePtr args = Args(b);
  ASSERT_NE(args, nullptr);
  EXPECT_TRUE(args->Get<bool>("flag"));
  EXPECT_FLOAT_EQ(args->Get<float>("speed"), 1.5f);
  EXPECT_EQ(args->Get<int>("count"), 7);
  EXPECT_EQ(args->Get<std::string>("title"), "Shop");
  EXPECT_EQ(args->TypeOf("unsetText"), LUA_TNIL);
  EXPECT_EQ(args->Get<GameObject*>("target"), target);
  EXPECT_EQ(args->TypeOf("unsetTarget"), LUA_TNIL);
  EXPECT_EQ(args->Get<std::vector<GameObject*>>("targets").size(), 2u);
  EXPECT_EQ(args->Get<int>("mode"), 1);
  EXPECT_EQ(args->Get<int>("offMode"), -1);
  EXPECT_EQ(args->TypeOf("odd"), LUA_TNIL);
  // The one error belongs to "odd", whose type lies outside the enum. The unset values, the
  // unnamed argument and the enum string that is not in its list add none.
  auto errors = LoggedAt(ZuLogLevel::ERROR, "UBehaviourS");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Action ArgType not define"), std::string::npos);
}

TEST_F(UBehaviourSTest, MissingAddImportArgsAndAMissingClassAreLogged) {
  UBehaviourS* b = Bound("Bare", "Game/Test/Bare.lua");
  b->LuaExport = {{b->gameObject(), nullptr, eExportType::GameObject, "self"}};
  b->gameObject()->SetActive(true);
  lua::LuaTablePtr t = b->GetLuaTableWithOutCreate();
  ASSERT_NE(t, nullptr);
  // Without AddImportArgs only the exports are lost: the instance is still made, gets its own
  // fields and runs its Awake.
  EXPECT_EQ(t->Get<GameObject*>("gameObject"), b->gameObject());
  EXPECT_EQ(t->TypeOf("args"), LUA_TNIL);
  EXPECT_EQ(TakeLog(), "bare:Awake");
  auto errors = LoggedAt(ZuLogLevel::ERROR, "UBehaviourS");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(
                "Game/Test/Bare.lua 没有 addImportArgsFunc 方法, 请确认是否继承LuaEngineBehaviour或UIBase"),
            std::string::npos);

  // A "createInstance" that returns nothing at all, before and after the
  // module is required: the error line, and every request tries again.
  ASSERT_EQ(Run("function createInstance() end"), "");
  UBehaviourS* none = Bound("None", "Game/Test/Bare.lua");
  EXPECT_EQ(none->GetLuaTable(), nullptr);
  EXPECT_EQ(none->GetLuaTable(), nullptr);
  EXPECT_EQ(UBehaviourSProtecter::instance()->leakersList().size(), 2u);  // registered each time
  errors = LoggedAt(ZuLogLevel::ERROR, "UBehaviourS");
  // One error from the missing AddImportArgs above and one for each of the two requests make 3.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[1].find("createLuaMonoInstance LuaTable is null, clsName:Game/Test/Bare"),
            std::string::npos);
  // A nil is a value: no error line.
  ASSERT_EQ(Run("function createInstance() return nil end"), "");
  // The number of results tells the two cases apart: no result at all is an error, a single nil is
  // not. The caller gets a null table either way.
  EXPECT_EQ(Bound("Nil", "Game/Test/Bare.lua")->GetLuaTable(), nullptr);
  EXPECT_EQ(LoggedAt(ZuLogLevel::ERROR, "UBehaviourS").size(), 3u);
}

TEST_F(UBehaviourSTest, ALuaErrorInAwakeReachesTheEngine) {
  engine::ConsoleCapture console(false);
  UBehaviourS* b = Bound("Failing", "Game/Test/Failing.lua");
  b->gameObject()->SetActive(true);
  // The Lua error ends up on the engine's console and does not escape from SetActive, so the test
  // carries on. The component counts as woken even though its Awake failed.
  EXPECT_TRUE(console.Contains("awake failed"));
  EXPECT_TRUE(b->HasAwake());
}

TEST_F(UBehaviourSTest, OneEventHookPerTypeAndObject) {
  auto* button = scene->Add<ui::Button>(scene->ImageAt("Ok", {0, 0, 100, 100})->gameObject());
  UBehaviourS* b = Bound("Panel", "Game/Test/Panel.lua");
  b->gameObject()->SetActive(true);
  engine.Tick();  // Start
  // The second listener for the same event and object replaces the first, and a nil event name or
  // nil object is ignored without a Lua error. The tag is set after the hook is added but read
  // when the tap comes, so "new:hooked" also shows that self is the live instance.
  ASSERT_EQ(Run(R"(
    local b = Engine.GameObject.Find("Panel"):GetComponent("UBehaviourS")
    local ok = Engine.GameObject.Find("Ok")
    b:AddEngineEventListener("Button.onClick", ok, function() Log[#Log + 1] = "old" end)
    b:AddEngineEventListener("Button.onClick", ok, function(self) Log[#Log + 1] = "new:" .. self.tag end)
    b:AddEngineEventListener(nil, ok, function() end)
    b:AddEngineEventListener("Button.onClick", nil, function() end)
    b:GetLuaTable().tag = "hooked"
  )"),
            "");
  TakeLog();
  EXPECT_EQ(button->onClick()->GetListenerCount(), 1u);
  // The button covers 0 to 100 on both axes, so this tap lands in its middle.
  scene->Tap({50, 50});
  EXPECT_EQ(TakeLog(), "new:hooked");
  // Event name and object are enough to find the hook; the function itself need not be passed
  // again.
  b->RemoveEngineEventListener("Button.onClick", button->gameObject());
  EXPECT_EQ(button->onClick()->GetListenerCount(), 0u);
}

}  // namespace
}  // namespace ZuFramework
