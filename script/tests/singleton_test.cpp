// Singleton<T>: one registered instance, made on first use, forgotten (not
// freed) by Delete, replaced by the next Instance.
#include "script/singleton.h"

#include <gtest/gtest.h>

#include "engine/console.h"

namespace ZuFramework {
namespace {

// Checks the lifetime rules of a shared instance with a type that counts its constructions in a
// static and carries a value to tell one instance from the next. Both the registered instance and
// the count outlive a single test, so the fixture clears them before each one.
struct Counter : Singleton<Counter> {
  Counter() { ++made; }
  ~Counter() override = default;
  static inline int made = 0;
  int value = 0;
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Counter::Delete();
    Counter::made = 0;
  }
  void TearDown() override { Counter::Delete(); }
};

TEST_F(SingletonTest, InstanceIsMadeOnceAndKept) {
  std::shared_ptr<Counter> first = Counter::Instance();
  first->value = 7;
  EXPECT_EQ(Counter::Instance(), first);
  EXPECT_EQ(Counter::made, 1);
  EXPECT_EQ(Counter::Instance()->value, 7);
}

TEST_F(SingletonTest, DeleteForgetsTheInstanceWhileAHolderKeepsIt) {
  std::shared_ptr<Counter> held = Counter::Instance();
  held->value = 3;
  Counter::Delete();
  EXPECT_FALSE(Counter::HasInstance());
  EXPECT_EQ(held->value, 3);  // still alive: the holder owns it now
  // A value of 0 instead of 3 shows a fresh object, which brings the count to 2.
  EXPECT_EQ(Counter::Instance()->value, 0);
  EXPECT_NE(Counter::Instance(), held);
  EXPECT_EQ(Counter::made, 2);
}

TEST_F(SingletonTest, ASharedObjectMadeByACallerIsSharedByInstance) {
  auto own = std::make_shared<Counter>();
  EXPECT_EQ(Counter::Instance(), own);
  std::weak_ptr<Counter> watch = own;
  // With the caller's pointer gone, the singleton is the only owner left, so the object lives
  // exactly until Delete.
  own.reset();
  EXPECT_FALSE(watch.expired());  // the singleton holds it now
  Counter::Delete();
  EXPECT_TRUE(watch.expired());
}

TEST_F(SingletonTest, SecondConstructionLogsAndKeepsTheRegisteredOne) {
  std::shared_ptr<Counter> registered = Counter::Instance();
  engine::ConsoleCapture capture(false);
  Counter second;  // still constructed, derived constructor included
  EXPECT_EQ(Counter::made, 2);
  EXPECT_EQ(Counter::Instance(), registered);
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "Cannot have two instances in singleton"));
}

TEST_F(SingletonTest, ObjectMadeByACallerRegistersItself) {
  Counter own;
  EXPECT_EQ(Counter::Instance().get(), &own);
  // The count stays at 1 because Instance finds this object and has no need to make another.
  EXPECT_EQ(Counter::made, 1);
}

}  // namespace
}  // namespace ZuFramework
