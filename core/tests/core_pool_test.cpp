#include <gtest/gtest.h>

#include "core/zu_factory.h"
#include "core/zu_pool.h"

namespace ZuFramework {
namespace {

struct Counted {
  explicit Counted(int v = 0) : value(v) { ++made; }
  int value;
  static inline int made = 0;
};

std::shared_ptr<ZuConstructorFactory<Counted>> Factory() {
  return std::make_shared<ZuConstructorFactory<Counted>>();
}

TEST(ZuPoolTest, SizeChecksFailWithTheirMessages) {
  struct Case {
    int init, max;
    const char* message;
  } cases[] = {{-1, 10, "Invalid init length"}, {0, 0, "Invalid max length"}, {5, 3, "Invalid max length"}};
  for (const auto& c : cases) {
    try {
      ZuPool<Counted> pool(Factory(), c.init, c.max);
      ADD_FAILURE() << c.init << "/" << c.max;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(ZuPoolTest, KeepsAtMostMaxAndDropsTheRest) {
  Counted::made = 0;
  ZuPool<Counted> pool(Factory(), 0, 100);
  EXPECT_EQ(Counted::made, 0);
  for (int i = 0; i < 101; ++i) pool.Recycle(std::make_unique<Counted>(i));
  EXPECT_EQ(pool.Count(), 100u);
}

TEST(ZuPoolTest, HandsOutTheObjectThatWaitedLongest) {
  ZuPool<Counted> pool(Factory(), 0, 5);
  pool.Recycle(std::make_unique<Counted>(1));
  pool.Recycle(std::make_unique<Counted>(2));
  EXPECT_EQ(pool.Retrive()->value, 1);
  EXPECT_EQ(pool.Retrive()->value, 2);
  EXPECT_EQ(pool.Retrive()->value, 0);  // new from the factory
}

TEST(ZuPoolTest, RejectedKeptObjectIsDroppedAndTheNewOneTestedAgain) {
  ZuPool<Counted> pool(Factory(), 0, 5);
  pool.Recycle(std::make_unique<Counted>(7));
  int tests = 0;
  pool.SetOnRetriveProcessor([&](Counted& c) {
    ++tests;
    return c.value != 7;
  });
  auto got = pool.Retrive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->value, 0);
  EXPECT_EQ(tests, 2);
  EXPECT_EQ(pool.Count(), 0u);
  pool.SetOnRetriveProcessor([](Counted&) { return false; });
  EXPECT_EQ(pool.Retrive(), nullptr);
}

TEST(ZuPoolTest, RecycleTestDecidesWhatIsKept) {
  ZuPool<Counted> pool(Factory(), 2, 5);
  EXPECT_EQ(pool.Count(), 2u);
  pool.SetOnRecycleProcessor([](Counted& c) { return c.value > 0; });
  pool.Recycle(std::make_unique<Counted>(0));
  pool.Recycle(nullptr);
  pool.Recycle(std::make_unique<Counted>(3));
  EXPECT_EQ(pool.Count(), 3u);
}

TEST(ZuConstructorFactoryTest, WithArgsReplacesEarlierArguments) {
  ZuConstructorFactory<std::string> factory;
  EXPECT_EQ(*factory.Create(), "");
  factory.WithArgs(std::size_t{3}, 'a');
  EXPECT_EQ(*factory.Create(), "aaa");
  factory.WithArgs(std::size_t{2}, 'b');
  EXPECT_EQ(*factory.Create(), "bb");
  ZuConstructorFactory<Counted> counted;
  counted.WithArgs(8192);
  EXPECT_EQ(counted.Create()->value, 8192);
}

}  // namespace
}  // namespace ZuFramework
