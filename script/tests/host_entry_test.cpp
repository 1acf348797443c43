// The second host entry and the Lua global helper through real LuaJIT and the
// real loader: GetCurMapID's conversions, a missing "getCurMapID", the
// singleton rules of GlobalCallLua, and GameManager starting the scripts once
// per process across scene loads.
#include <gtest/gtest.h>

#include <string>

#include "behaviour_fixture.h"
#include "script/game_manager.h"
#include "script/global_call_lua.h"
#include "script/lua_manager.h"

namespace ZuFramework {
namespace {

using Zuvanti::Pgame::GameManager;
using Zuvanti::Pgame::GlobalCallLua;

class GlobalCallLuaTest : public testing::BehaviourTest {};

TEST_F(GlobalCallLuaTest, GetCurMapIdConvertsTheFirstResult) {
  struct Case {
    const char* results;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"{3}", 3}, {"{}", 0}, {"{2.5}", 2}, {"{3.5}", 4}, {"{'7'}", 7}, {"{-2.5, 9}", -2}, {"{nil}", 0},
  };
  auto g = GlobalCallLua::Instance();
  for (const Case& c : cases) {
    ASSERT_EQ(Run(std::string("MapIdResult = ") + c.results), "");
    EXPECT_EQ(g->GetCurMapID(), c.expected) << c.results;
  }
  // From the scripts too.
  ASSERT_EQ(Run("MapIdResult = {5} Got = Zuvanti.Pgame.GlobalCallLua.Instance:GetCurMapID()"), "");
  EXPECT_EQ(Global<int>("Got"), 5);
}

TEST_F(GlobalCallLuaTest, AMissingGetCurMapIdAndLuaErrorsReachTheCaller) {
  auto g = GlobalCallLua::Instance();
  ASSERT_EQ(Run("getCurMapID = nil"), "");
  EXPECT_THROW(g->GetCurMapID(), std::runtime_error);
  EXPECT_NE(Run("Zuvanti.Pgame.GlobalCallLua.Instance:GetCurMapID()"), "");
  ASSERT_EQ(Run("function getCurMapID() error('map lookup failed') end"), "");
  try {
    g->GetCurMapID();
    FAIL() << "no error";
  } catch (const lua::LuaException& e) {
    EXPECT_NE(e.message().find("map lookup failed"), std::string::npos);
  }
  // Unknown globals: none, and no call.
  EXPECT_EQ(g->GetLuaFunc("noSuchGlobal"), nullptr);
  EXPECT_NO_THROW(g->CallLuaFunc("noSuchGlobal"));
  ASSERT_EQ(Run("function bump() Bumped = (Bumped or 0) + 1 end"), "");
  g->CallLuaFunc("bump");
  EXPECT_EQ(Global<int>("Bumped"), 1);
}

TEST_F(GlobalCallLuaTest, ASecondInstanceLogsTheSingletonErrorAndLeavesInstance) {
  engine::ConsoleCapture console(false);
  auto first = GlobalCallLua::Instance();
  EXPECT_EQ(Global<int>("GlobalFuncsLoads"), 1);
  // require runs a loaded module only once; forget it to see the second require.
  ASSERT_EQ(Run("package.loaded['Game/Core/GlobalFuncs'] = nil"), "");
  auto second = std::make_shared<GlobalCallLua>();
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "Cannot have two instances in singleton"));
  EXPECT_EQ(GlobalCallLua::Instance(), first);
  EXPECT_EQ(Global<int>("GlobalFuncsLoads"), 2);  // required again all the same

  // Delete: the next Instance is a new object that requires the module again.
  ASSERT_EQ(Run("package.loaded['Game/Core/GlobalFuncs'] = nil"), "");
  GlobalCallLua::Delete();
  EXPECT_NE(GlobalCallLua::Instance(), first);
  EXPECT_EQ(Global<int>("GlobalFuncsLoads"), 3);

  ASSERT_EQ(Run(R"(
    package.loaded['Game/Core/GlobalFuncs'] = nil
    local G = Zuvanti.Pgame.GlobalCallLua
    local made = G.New()
    Same = rawequal(G.Instance, G.Instance)
    Text = tostring(G.Instance)
  )"),
            "");
  EXPECT_TRUE(Global<bool>("Same"));
  EXPECT_EQ(Global<std::string>("Text"), "Zuvanti.Pgame.GlobalCallLua");
  EXPECT_EQ(Global<int>("GlobalFuncsLoads"), 4);
}

// GameManager is its own entry: no launch host is started.
class GameManagerTest : public testing::BehaviourTest {
 protected:
  bool StartHost() const override { return false; }
};

TEST_F(GameManagerTest, TheFirstManagerStartsTheScriptsOnceAndSurvivesSceneLoads) {
  engine.RegisterScene("Story", [] { engine::GameObject::Create("Entry")->AddComponent<GameManager>(); });
  engine.RegisterScene("Other", [] {});
  engine.LoadScene("Story");
  GameManager* first = GameManager::Instance();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->luaManager(), nullptr);
  EXPECT_EQ(first->luaManager()->gameObject(), first->gameObject());  // the host sits on the entry object
  EXPECT_EQ(Global<int>("MainRuns"), 1);
  engine::GameObject* entry = first->gameObject();
  EXPECT_TRUE(entry->persistent());

  engine.LoadScene("Other");
  engine.Tick();
  EXPECT_FALSE(entry->IsDestroyed());
  EXPECT_EQ(GameManager::Instance(), first);

  // The scene again: a second manager starts nothing but becomes Instance.
  engine.LoadScene("Story");
  GameManager* second = GameManager::Instance();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->luaManager(), nullptr);
  EXPECT_EQ(GameManager::managerGameObject(), second->gameObject());
  EXPECT_TRUE(second->gameObject()->persistent());
  EXPECT_EQ(Global<int>("MainRuns"), 1);
  EXPECT_EQ(LuaManager::Instance(), first->luaManager());
}

}  // namespace
}  // namespace ZuFramework
