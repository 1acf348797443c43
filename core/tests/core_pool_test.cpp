/*
 * Checks the object pool, the factory that feeds it, and the shared pool of dictionaries. ZuPool
 * hands out its waiting objects first in, first out and turns to the factory when none waits,
 * while a processor on each side may refuse an object. Recycled objects are passed in as unique
 * pointers, so the pool takes ownership of them. DictionaryPool is static and shared between
 * threads, which is why its fixture resets it before and after a test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "core/dictionary_pool.h"
#include "core/zu_factory.h"
#include "core/zu_pool.h"

namespace ZuFramework {
namespace {

struct Counted {
  // The counter is static and must be zeroed by a test that relies on it. The default of 0 marks
  // objects made by a factory without arguments, so tests can tell them from recycled ones, which
  // they give other values.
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
    // An initial length above the maximum, as in 5 and 3, is reported as a wrong maximum, not as a
    // wrong initial length.
    const char* message;
  } cases[] = {{-1, 10, "Invalid init length"}, {0, 0, "Invalid max length"}, {5, 3, "Invalid max length"}};
  for (const auto& c : cases) {
    try {
      ZuPool<Counted> pool(Factory(), c.init, c.max);
      // Reached when the constructor accepts the sizes. An exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << c.init << "/" << c.max;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

struct Shape {
  virtual ~Shape() = default;
  virtual int Sides() const { return 0; }
};
struct Polygon : Shape {
  explicit Polygon(int sides = 3) : sides_(sides) {}
  int Sides() const override { return sides_; }
  int sides_;
};

TEST(ZuPoolTest, FactoryAndProcessorsAreReadWriteProperties) {
  auto first = Factory();
  ZuPool<Counted> pool(first, 0, 4);
  EXPECT_EQ(pool.factory(), first);
  EXPECT_FALSE(pool.onRetriveProcessor());
  // A derived type's factory, swapped in: new objects come from it.
  auto polygons = std::make_shared<ZuConstructorFactory<Shape, Polygon>>();
  polygons->WithArgs(6);
  // An initial length of 1 means that a plain Shape already waits before the factory is swapped.
  ZuPool<Shape> shapes(std::make_shared<ZuConstructorFactory<Shape>>(), 1, 4);
  // The returned object is a temporary that is destroyed and not recycled, so the pool is empty
  // afterwards and the next Retrive has to use the new factory.
  EXPECT_EQ(shapes.Retrive()->Sides(), 0);  // the one made ahead
  shapes.SetFactory(polygons);
  EXPECT_EQ(shapes.Retrive()->Sides(), 6);
  // The factory reports the class it creates, not the base class it is used through.
  EXPECT_EQ(polygons->type(), std::type_index(typeid(Polygon)));

  pool.SetOnRetriveProcessor([](Counted& c) { return c.value >= 0; });
  ASSERT_TRUE(pool.onRetriveProcessor());
  Counted probe(-1);
  EXPECT_FALSE(pool.onRetriveProcessor()(probe));
  pool.SetInitLength(2);
  EXPECT_EQ(pool.initLength(), 2);
  EXPECT_EQ(pool.Count(), 0u);  // recorded only: the constructor filled the pool
}

TEST(ZuPoolTest, KeepsAtMostMaxAndDropsTheRest) {
  Counted::made = 0;
  ZuPool<Counted> pool(Factory(), 0, 100);
  // With an initial length of 0 the constructor asks the factory for nothing.
  EXPECT_EQ(Counted::made, 0);
  // Recycles 101 objects into a pool of at most 100, so one of them is not kept.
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
  // The kept 7 fails the first test and is dropped; the factory's 0 passes the second. That makes
  // two tests, and nothing is left waiting.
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
  // The new object is refused too, and Retrive then gives null instead of asking the factory again
  // without end.
  EXPECT_EQ(pool.Retrive(), nullptr);
}

TEST(ZuPoolTest, RecycleTestDecidesWhatIsKept) {
  ZuPool<Counted> pool(Factory(), 2, 5);
  EXPECT_EQ(pool.Count(), 2u);
  // Set after construction, so the two objects made ahead stay although their value 0 would fail.
  // Then 0 is refused, null is ignored and 3 is kept: 2 + 1 = 3.
  pool.SetOnRecycleProcessor([](Counted& c) { return c.value > 0; });
  pool.Recycle(std::make_unique<Counted>(0));
  pool.Recycle(nullptr);
  pool.Recycle(std::make_unique<Counted>(3));
  EXPECT_EQ(pool.Count(), 3u);
}

TEST(ZuConstructorFactoryTest, WithArgsReplacesEarlierArguments) {
  ZuConstructorFactory<std::string> factory;
  EXPECT_EQ(*factory.Create(), "");
  // The arguments go to the constructor of std::string, where a count and a character give "aaa".
  // The std::size_t keeps the count in the type that constructor takes.
  factory.WithArgs(std::size_t{3}, 'a');
  EXPECT_EQ(*factory.Create(), "aaa");
  factory.WithArgs(std::size_t{2}, 'b');
  EXPECT_EQ(*factory.Create(), "bb");
  ZuConstructorFactory<Counted> counted;
  counted.WithArgs(8192);
  EXPECT_EQ(counted.Create()->value, 8192);
}

class DictionaryPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { DictionaryPool::ResetForTests(); }
  void TearDown() override { DictionaryPool::ResetForTests(); }
};

TEST_F(DictionaryPoolTest, KeepsAtMost150AndEmptiesADroppedOneToo) {
  std::vector<DictionaryPool::Dictionary> rows(DictionaryPool::kMaxCount);
  for (auto& row : rows) row["id"] = std::int64_t{1};
  // This overload takes a whole vector of rows and leaves it empty.
  DictionaryPool::Recycle(rows);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(DictionaryPool::Count(), 150u);

  DictionaryPool::Dictionary extra{{"name", std::string("x")}};
  DictionaryPool::Recycle(extra);  // the pool is full: dropped, but emptied all the same
  EXPECT_TRUE(extra.empty());
  EXPECT_EQ(DictionaryPool::Count(), 150u);

  // The rows went in with an "id" entry, so an empty result shows that the old contents do not
  // reach the next user.
  for (std::size_t i = 0; i < DictionaryPool::kMaxCount; ++i) EXPECT_TRUE(DictionaryPool::Retrive().empty());
  EXPECT_EQ(DictionaryPool::Count(), 0u);
  EXPECT_TRUE(DictionaryPool::Retrive().empty());  // a new one once none waits
}

TEST_F(DictionaryPoolTest, HandsOutTheDictionaryThatWaitedLongestWithItsStorage) {
  DictionaryPool::Dictionary first, second;
  // Reserving makes the bucket count of first recognisable; second is left as it is. A match
  // therefore shows which dictionary came out and that its storage was kept.
  first.reserve(64);
  const std::size_t buckets = first.bucket_count();
  DictionaryPool::Recycle(first);
  DictionaryPool::Recycle(second);
  EXPECT_EQ(DictionaryPool::Retrive().bucket_count(), buckets);
}

TEST_F(DictionaryPoolTest, ThreadsRetriveAndRecycleWithoutLosingTheBound) {
  std::vector<std::thread> threads;
  // The threads take no lock of their own, so the pool itself has to guard its state.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        auto row = DictionaryPool::Retrive();
        row["n"] = i;
        DictionaryPool::Recycle(row);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(DictionaryPool::Count(), DictionaryPool::kMaxCount);
  // A thread holds one dictionary at a time and gives it back before its next round, so at least
  // one waits after the joins.
  EXPECT_GE(DictionaryPool::Count(), 1u);
}

}  // namespace
}  // namespace ZuFramework
