// The framework's helpers through the real binding, from a started script host.
#include <gtest/gtest.h>

#include <string>

#include "core/coroutine_proxy.h"
#include "core/game_object_pool.h"
#include "core/utility.h"
#include "core/zu_player_prefs.h"
#include "engine/particle_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "fixtures/script_host_fixture.h"
#include "lua/lua_exception.h"
#include "tween/tween.h"

namespace ZuFramework {
namespace {

// Runs Lua chunks against the framework's helpers on a started host and lets Lua assert on the
// results, so a failed assert leaves Run as an exception and fails the test. What needs engine
// frames or a look from C++ is read back afterwards, through globals or the engine's objects. The
// package must be written before the host is added, because the host wakes as it is added. On the
// way down the helpers' static state is reset before the base fixture destroys the host.
class UtilityLuaApiTest : public testing::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    ZuPlayerPrefs::ResetForTests();
    CoroutineProxy::ResetForTests();
    Package({{"ZuMain/zu_main.lua", "function main() end"}});
    host_ = AddHost();
    host_->InitStart();
  }
  void TearDown() override {
    Utility::ResetForTests();
    ZuPlayerPrefs::ResetForTests();
    CoroutineProxy::ResetForTests();
    tween::Tween::ResetForTests();
    ScriptHostTest::TearDown();
  }
  void Run(const std::string& chunk) { host_->LuaState()->DoString(chunk); }
  template <class T>
  T Global(const char* name) {
    lua_State* L = host_->LuaState()->L();
    // The height is taken before the push, so the guard can drop the pushed global on return and
    // repeated reads do not pile up on the Lua stack.
    lua::detail::TopGuard guard{L, lua_gettop(L)};
    host_->LuaState()->PushGlobal(name);
    return lua::Stack<T>::Get(L, -1);
  }

  LuaManager* host_ = nullptr;
};

TEST_F(UtilityLuaApiTest, PlayerPrefsGettersTakeOneOrTwoArgumentsAndAWrongTypeIsALuaError) {
  // An absent key gives the passed default, or 0 or "" when only the key is passed. Reading the
  // int "n" as a float is an error that pcall catches, not a conversion to 3.0.
  Run(R"lua(
    local P = ZuFramework.ZuPlayerPrefs
    assert(P.SetInt("n", 3) == 3)
    assert(P.GetInt("n") == 3 and P.GetInt("absent") == 0 and P.GetInt("absent2", 7) == 7)
    assert(P.GetString("s") == "" and P.GetString("s2", "d") == "d")
    assert(P.SetFloat("f", 0.5) == 0.5 and P.GetFloat("f", 1) == 0.5)
    assert(P.HasKey("n") == true and P.HasKey("nothing") == false)
    local ok, err = pcall(P.GetFloat, "n")
    assert(not ok and tostring(err):find("cast", 1, true), tostring(err))
    assert(tostring(P.New()) == "ZuFramework.ZuPlayerPrefs")
    P.DeleteKey("n")
    assert(not P.HasKey("n"))
    P.Save()
  )lua");
  EXPECT_EQ(engine::Preferences::GetFloat("f"), 0.5f);
  EXPECT_FALSE(engine::Preferences::HasKey("n"));
  // The same kind of mismatch without pcall: "f" holds a float, and the Lua error comes out of
  // DoString as a C++ exception.
  EXPECT_THROW(Run("ZuFramework.ZuPlayerPrefs.GetString('f')"), lua::LuaException);
}

TEST_F(UtilityLuaApiTest, PlayParticlesCallsBackAfterTheLongestLifetime) {
  engine::GameObject* root = engine::GameObject::Create("Fx");
  root->AddComponent<engine::ParticleSystem>()->main().startLifetime = 0.25f;
  engine::GameObject* child = engine::GameObject::Create("Spark");
  child->transform()->SetParent(root->transform());
  child->AddComponent<engine::ParticleSystem>()->main().startLifetime = 0.5f;
  Run(R"lua(
    DONE = 0
    local fx = Engine.GameObject.Find("Fx")
    assert(ZuFramework.Utility.GetParticleSystemLifeTime(fx) == 0.5)
    ZuFramework.Utility.PlayParticles(fx, function() DONE = (DONE or 0) + 1 end)
    ZuFramework.Utility.PlayParticles(fx, nil)   -- a missing function is skipped
    ZuFramework.Utility.Set3DParticlesOrder(fx, 7)
  )lua");
  // Playing and ordering were both asked of the root, so these two checks show that they reach the
  // children.
  EXPECT_TRUE(child->GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_EQ(child->GetComponent<engine::ParticleSystemRenderer>()->sortingOrder(), 7);
  // The wait is the longest lifetime in the tree, the child's 0.5 s and not the root's 0.25 s.
  // After 29 frames of 1/60 s about 0.483 s have passed and nothing is called; the 30th frame
  // reaches 0.5 s.
  engine.RunFrames(29, 1.0 / 60);
  EXPECT_EQ(Global<int>("DONE"), 0);
  engine.RunFrames(1, 1.0 / 60);
  EXPECT_EQ(Global<int>("DONE"), 1);
}

TEST_F(UtilityLuaApiTest, GameObjectPoolRoundTrip) {
  engine::GameObject::Create("Coin");
  // Recycle deactivates the object, and the next Retrive hands out that same object, active again,
  // instead of a new clone.
  Run(R"lua(
    local pool = ZuFramework.GameObjectPool.New(Engine.GameObject.Find("Coin"), 2)
    local a = pool:Retrive()
    assert(a.name == "Coin(Clone)")
    pool:Recycle(a)
    assert(not a.activeSelf)
    local b = pool:Retrive()
    assert(b == a and b.activeSelf)
    pool:Destroy()
    POOL_OK = true
  )lua");
  // Set by the chunk's last line, so it shows that every assert before it was reached.
  EXPECT_TRUE(Global<bool>("POOL_OK"));
}

TEST_F(UtilityLuaApiTest, TimeStampsFilesAndProcesses) {
  // With sec = 1 and msec = 999, the seconds form drops the milliseconds and gives 1, while the
  // other gives 1 * 1000 + 999 = 1999. The quoted argument keeps its two spaces, echo's line end
  // is trimmed, and a program that cannot be started gives nil.
  Run(R"lua(
    local U = ZuFramework.Utility
    local t = { year = 1970, month = 1, day = 1, hour = 0, min = 0, sec = 1, msec = 999 }
    assert(U.ConvertUTCDateTimeToSecond(t) == 1 and U.ConvertUTCDateTimeToMillisecond(t) == 1999)
    assert(U.GetPlatformFolder(Engine.RuntimePlatform.IPhonePlayer) == "iOS")
    assert(U.ExecuteProcess("echo", '"one  two"') == "one  two")
    assert(U.ExecuteProcess("/nonexistent/tool", "") == nil)
    assert(U.DecodeBase64("aGk=") == "hi")
    local w, h = U.GetCanvasSize()
    assert(type(w) == "number" and type(h) == "number")
    -- The UI library's adaptation, through the hook the program installs.
    local canvas = U.GetScreenAdaptiverCanvasSize()
    assert(canvas.x > 0 and canvas.y > 0 and U.GetReferenceSafeArea() ~= nil)
    local ok = pcall(U.DeleteSavedFile, "../outside.txt")
    assert(not ok)
  )lua");
}

TEST_F(UtilityLuaApiTest, AtlasSpritesAndWorldCornersAsTables) {
  auto atlas = std::make_shared<ui::SpriteAtlas>("icons");
  for (const char* name : {"icon-gold", "icon-gem"}) {
    auto sprite = ui::Sprite::Create(std::make_shared<ui::Texture2D>(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f});
    sprite->SetName(name);
    atlas->Add(sprite);
  }
  lua_State* L = host_->LuaState()->L();
  // lua_setglobal pops the pushed atlas again, so the stack is left at its earlier height.
  lua::Push(L, atlas);
  lua_setglobal(L, "ATLAS");
  engine::GameObject* panel = engine::GameObject::Create("Panel");
  ui::RectTransform::GetOrAdd(panel)->SetSizeDelta({100, 50});
  // The table's keys are the sprite names with "-" turned into "_", which lets Lua write
  // sprites.icon_gold; the values are clones, as their names show. Among the corners, 2 lies above
  // 1 in y, and 3 and 4 share the larger x.
  Run(R"lua(
    local sprites = ZuFramework.Utility.GetAtlasSprites(ATLAS)
    assert(sprites.icon_gold.name == "icon-gold(Clone)" and sprites.icon_gem ~= nil)
    local corners = ZuFramework.Utility.GetWorldCorners(Engine.GameObject.Find("Panel"))
    assert(#corners == 4)
    assert(corners[1].x < corners[3].x and corners[1].y < corners[2].y and corners[4].x == corners[3].x)
    assert(ZuFramework.Utility.GetWorldCorners(nil) == nil)
    CORNERS_OK = true
  )lua");
  EXPECT_TRUE(Global<bool>("CORNERS_OK"));
}

}  // namespace
}  // namespace ZuFramework
