// Object-template pools on the engine: the cap on give-backs, LoadingPool
// adding maxSize copies each call, taken objects reset, the two sets kept
// apart and both emptied by Clear, unknown names, and a destroyed idle copy
// no longer blocking its pool; the pools from the scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "behaviour_fixture.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "script/game_pool.h"

namespace ZuFramework {
namespace {

using engine::GameObject;

class GamePoolTest : public ::testing::Test {
 protected:
  // A pool component with one scene-object and one UI pool of the same template.
  GamePool* MakePool(int maxSize) {
    coin = GameObject::Create("Coin");
    GameObject* host = GameObject::Create("Pools");
    host->SetActive(false);
    pool = host->AddComponent<GamePool>();
    pool->_objParent = GameObject::Create("ObjRoot")->transform();
    pool->_uiParent = GameObject::Create("UiRoot")->transform();
    pool->_objArr = {{coin, maxSize}};
    pool->_uiArr = {{coin, maxSize}};
    host->SetActive(true);  // preLoad at wake
    return pool;
  }
  std::size_t Idle(const std::map<std::string, ObjList>& pools) { return pools.at("Coin")._list.size(); }

  engine::Engine engine;
  GameObject* coin = nullptr;
  GamePool* pool = nullptr;
};

TEST_F(GamePoolTest, PreLoadMakesEmptyPoolsWithHoldersUnderTheParents) {
  MakePool(3);
  const ObjList& objs = pool->objPools().at("Coin");
  EXPECT_TRUE(objs._list.empty());
  ASSERT_TRUE(objs._parent);
  EXPECT_EQ(objs._parent->name(), "Coin");
  EXPECT_EQ(objs._parent->transform()->parent(), pool->_objParent.Get());
  EXPECT_EQ(pool->uiPools().at("Coin")._parent->transform()->parent(), pool->_uiParent.Get());
}

TEST_F(GamePoolTest, ACapOfThreeTakesThreeGiveBacksAndDestroysTheFourth) {
  MakePool(3);
  std::vector<GameObject*> taken;
  for (int i = 0; i < 4; ++i) taken.push_back(pool->GetObj("Coin", nullptr));  // new copies, named "Coin"
  for (GameObject* t : taken) EXPECT_EQ(t->name(), "Coin");
  for (GameObject* t : taken) pool->RemoveObj(t);
  EXPECT_EQ(Idle(pool->objPools()), 3u);
  EXPECT_TRUE(taken[3]->IsDestroyPending());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(taken[static_cast<std::size_t>(i)]->activeSelf());
    EXPECT_EQ(taken[static_cast<std::size_t>(i)]->transform()->parent(),
              pool->objPools().at("Coin")._parent->transform());
  }
  // The oldest idle copy comes out first.
  EXPECT_EQ(pool->GetObj("Coin", nullptr), taken[0]);

  // Unknown names: an error and null on taking, destroyed on giving back.
  engine::ConsoleCapture console(false);
  EXPECT_EQ(pool->GetObj("Gem", nullptr), nullptr);
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "Please Add the prefab to GamePool Script: Gem"));
  GameObject* stranger = GameObject::Create("Stranger");
  pool->RemoveObj(stranger);
  EXPECT_TRUE(stranger->IsDestroyPending());
  pool->RemoveObj(nullptr);
}

TEST_F(GamePoolTest, LoadingPoolTwiceLeavesTwiceMaxSizeAndTakenObjectsAreReset) {
  MakePool(2);
  pool->LoadingPool();
  pool->LoadingPool();
  EXPECT_EQ(Idle(pool->objPools()), 4u);
  EXPECT_EQ(Idle(pool->uiPools()), 4u);
  for (const auto& idle : pool->objPools().at("Coin")._list) {
    EXPECT_EQ(idle->name(), "Coin");
    EXPECT_FALSE(idle->activeSelf());
  }

  GameObject* board = GameObject::Create("Board");
  board->transform()->SetLocalPosition({5, 5, 5});
  GameObject* pooled = pool->GetObj("Coin", board->transform());
  EXPECT_TRUE(pooled->activeSelf());
  EXPECT_EQ(pooled->transform()->parent(), board->transform());
  EXPECT_EQ(pooled->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(pooled->transform()->localScale(), (engine::Vector3{1, 1, 1}));
  pool->Clear("Coin");
  pooled->transform()->SetLocalScale({3, 3, 3});
  pooled->transform()->SetLocalPosition({1, 2, 3});
  pool->RemoveObj(pooled);
  GameObject* again = pool->GetObj("Coin", nullptr);  // the same one, reset again
  EXPECT_EQ(again, pooled);
  EXPECT_EQ(again->transform()->localScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(again->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
}

TEST_F(GamePoolTest, TheTwoSetsAreApartAndClearEmptiesBoth) {
  MakePool(2);
  GameObject* sceneCoin = pool->GetObj("Coin", nullptr);
  GameObject* uiCoin = pool->GetUIObj("Coin", nullptr);
  pool->RemoveObj(sceneCoin);
  pool->RemoveUIObj(uiCoin);
  EXPECT_EQ(pool->objPools().at("Coin")._list.front().Get(), sceneCoin);
  EXPECT_EQ(pool->uiPools().at("Coin")._list.front().Get(), uiCoin);
  EXPECT_EQ(pool->GetUIObj("Coin", nullptr), uiCoin);  // the UI set hands out its own
  pool->RemoveUIObj(uiCoin);

  pool->Clear("Coin");
  EXPECT_EQ(Idle(pool->objPools()), 0u);
  EXPECT_EQ(Idle(pool->uiPools()), 0u);
  EXPECT_TRUE(sceneCoin->IsDestroyPending());
  EXPECT_TRUE(uiCoin->IsDestroyPending());
  pool->LoadingPool();
  pool->ClearAll();
  EXPECT_EQ(Idle(pool->objPools()) + Idle(pool->uiPools()), 0u);
  EXPECT_EQ(pool->objPools().size(), 1u);  // the pools themselves stay
}

TEST_F(GamePoolTest, ADestroyedIdleCopyNoLongerBlocksThePool) {
  MakePool(1);
  pool->LoadingPool();
  GameObject* idle = pool->objPools().at("Coin")._list.front().Get();
  engine::DestroyImmediate(idle);  // someone destroyed a pooled object

  // Giving back still fits under the cap, and taking hands out a live object.
  GameObject* fresh = pool->GetObj("Coin", nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->IsDestroyed());
  pool->RemoveObj(fresh);
  EXPECT_FALSE(fresh->IsDestroyPending());
  ASSERT_EQ(Idle(pool->objPools()), 1u);
  EXPECT_EQ(pool->GetObj("Coin", nullptr), fresh);
}

}  // namespace
}  // namespace ZuFramework

namespace ZuFramework {
namespace {

using engine::GameObject;

class GamePoolScriptTest : public testing::BehaviourTest {};

TEST_F(GamePoolScriptTest, ScriptsFillThePoolsTakeAndGiveBack) {
  GameObject* gem = GameObject::Create("Gem");
  GameObject* host = GameObject::Create("Pools");
  host->SetActive(false);
  auto* pool = host->AddComponent<GamePool>();
  ASSERT_EQ(Run(R"(
    local e = ZuFramework.ObjList()
    e.prefab = Engine.GameObject.Find("Gem")
    e.maxSize = 2
    Entries = {e}
  )"),
            "");
  pool->_objArr = {{gem, 2}};
  host->SetActive(true);
  ASSERT_EQ(Run(R"(
    local p = Engine.GameObject.Find("Pools"):GetComponent("GamePool")
    assert(#p._objArr == 1 and p._objArr[1].maxSize == 2 and p._objArr[1].prefab.name == "Gem")
    p:LoadingPool()
    Taken = p:GetObj("Gem")
    assert(Taken.activeSelf)
    p:RemoveObj(Taken)
    assert(p:GetUIObj("Gem") == nil, "no UI pool of that name")
    p._uiArr = Entries
    assert(#p._uiArr == 1)
  )"),
            "");
  EXPECT_EQ(pool->objPools().at("Gem")._list.size(), 2u);
  ASSERT_EQ(pool->_uiArr.size(), 1u);
  EXPECT_EQ(pool->_uiArr[0].prefab.Get(), gem);
}

}  // namespace
}  // namespace ZuFramework
