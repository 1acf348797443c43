/*
 * Checks the life of the copies a pool makes of one prefab: which are kept, dropped or handed out
 * again, and what is left once the holder is destroyed. Destruction is observed through handles
 * after an engine tick. Pools hang their holders under one static container, which the second test
 * destroys first to show that a new pool makes it again.
 */
#include "core/game_object_pool.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/engine.h"

namespace ZuFramework {
namespace {

class GameObjectPoolTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the engine exists before Create makes the prefab.
  engine::Engine engine_;
  engine::GameObject* prefab_ = engine::GameObject::Create("Coin");
};

TEST_F(GameObjectPoolTest, KeepsAtMostSizeAndDropsDestroyedEntriesFirst) {
  GameObjectPool pool(prefab_, 2);
  engine::GameObject* holder = pool.holder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->name(), "Coin");
  EXPECT_EQ(holder->transform()->parent(), GameObjectPool::PoolContainer());
  EXPECT_EQ(GameObjectPool::PoolContainer()->gameObject()->name(), "GameObjectPool");

  engine::GameObject* a = pool.Retrive();
  engine::GameObject* b = pool.Retrive();
  engine::GameObject* c = pool.Retrive();
  EXPECT_EQ(a->name(), "Coin(Clone)");
  pool.Recycle(a);
  pool.Recycle(b);
  const engine::Handle<engine::GameObject> cHandle(c);
  pool.Recycle(c);  // two kept already: destroyed
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), holder->transform());
  engine_.Tick();
  EXPECT_FALSE(cHandle);
  EXPECT_EQ(pool.Count(), 2u);

  // The first entry destroyed elsewhere neither blocks Retrive nor counts.
  engine::DestroyImmediate(a);
  // The pool now lists the dead a and then b; a is skipped, so b comes back.
  engine::GameObject* d = pool.Retrive();
  EXPECT_EQ(d, b);
  EXPECT_TRUE(d->activeSelf());
  engine::GameObject* e = pool.Retrive();  // nothing kept: a new copy
  EXPECT_NE(e, nullptr);
  EXPECT_NE(e, b);
  pool.Recycle(d);
  // This copy was never handed out by the pool, yet it is kept: d and f make two.
  engine::GameObject* f = engine::Instantiate(prefab_);
  pool.Recycle(f);
  EXPECT_EQ(pool.Count(), 2u);

  const engine::Handle<engine::GameObject> dHandle(d), holderHandle(holder);
  pool.Destroy();
  engine_.Tick();
  EXPECT_FALSE(dHandle);
  EXPECT_FALSE(holderHandle);
  pool.Recycle(e);  // no holder: nothing happens
  EXPECT_TRUE(e->activeSelf());
}

TEST_F(GameObjectPoolTest, TheContainerIsMadeAgainWhenDestroyed) {
  engine::DestroyImmediate(GameObjectPool::PoolContainer()->gameObject());
  GameObjectPool pool(prefab_, 1);
  ASSERT_NE(pool.holder()->transform()->parent(), nullptr);
  EXPECT_EQ(pool.holder()->transform()->parent()->gameObject()->name(), "GameObjectPool");
}

}  // namespace
}  // namespace ZuFramework
