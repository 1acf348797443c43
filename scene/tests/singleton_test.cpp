// Singleton<T>: one registered instance, made on first use, replaced after Delete.
#include "scene/singleton.h"

#include <gtest/gtest.h>

#include "engine/console.h"

namespace ZuFramework {
namespace {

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
  Counter* first = Counter::Instance();
  first->value = 7;
  EXPECT_EQ(Counter::Instance(), first);
  EXPECT_EQ(Counter::made, 1);
  EXPECT_EQ(Counter::Instance()->value, 7);
}

TEST_F(SingletonTest, DeleteMakesTheNextInstanceNew) {
  Counter::Instance()->value = 3;
  Counter::Delete();
  EXPECT_EQ(Counter::Instance()->value, 0);
  EXPECT_EQ(Counter::made, 2);
}

TEST_F(SingletonTest, SecondConstructionLogsAndKeepsTheRegisteredOne) {
  Counter* registered = Counter::Instance();
  engine::ConsoleCapture capture(false);
  Counter second;  // still constructed, derived constructor included
  EXPECT_EQ(Counter::made, 2);
  EXPECT_EQ(Counter::Instance(), registered);
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "Cannot have two instances in singleton"));
}

TEST_F(SingletonTest, ObjectMadeByACallerRegistersItself) {
  Counter own;
  EXPECT_EQ(Counter::Instance(), &own);
  EXPECT_EQ(Counter::made, 1);
}

}  // namespace
}  // namespace ZuFramework
