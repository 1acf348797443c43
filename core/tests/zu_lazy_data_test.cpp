#include "core/zu_lazy_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "core/zu_singleton.h"
#include "core/zu_time_limit_data.h"

namespace ZuFramework {
namespace {

// Two threads ask for one missing value: the first runs its factory and is
// held inside it until the second has made and stored its own. Both must get
// the value stored first (the second's), though both factories ran.
template <class Ask>
void RaceForOneMissingValue(Ask ask) {
  std::promise<void> firstInFactory, secondDone;
  auto secondDoneFuture = secondDone.get_future().share();
  std::atomic<int> runs{0};
  std::string firstGot;
  std::thread first([&] {
    firstGot = ask([&] {
      ++runs;
      firstInFactory.set_value();
      secondDoneFuture.wait();
      return std::string("first");
    });
  });
  firstInFactory.get_future().wait();
  const std::string secondGot = ask([&] {
    ++runs;
    return std::string("second");
  });
  secondDone.set_value();
  first.join();
  EXPECT_EQ(runs.load(), 2);
  EXPECT_EQ(secondGot, "second");
  EXPECT_EQ(firstGot, "second");
}

TEST(ZuLazyDataTest, RacingThreadsBothGetTheFirstStoredValue) {
  ZuLazyData data;
  RaceForOneMissingValue([&](auto make) { return data.GetOrCreate<std::string>("id", make); });
  EXPECT_EQ(data.Get<std::string>("id"), "second");
}

struct Raced {
  std::string name;
};

TEST(ZuSingletonTest, RacingThreadsBothGetTheFirstStoredInstance) {
  ZuSingleton::DestroySingleton<Raced>();
  RaceForOneMissingValue([](auto make) {
    return ZuSingleton::GetInstance<Raced>(
               [&](std::type_index) { return std::make_shared<Raced>(Raced{make()}); })
        ->name;
  });
  ZuSingleton::DestroySingleton<Raced>();
}

struct Counter {
  int id = ++made;
  static inline int made = 0;
};

TEST(ZuSingletonTest, OneInstanceUntilDestroyed) {
  ZuSingleton::DestroySingleton<Counter>();
  EXPECT_EQ(ZuSingleton::DestroySingleton<Counter>(), nullptr);
  auto a = ZuSingleton::GetInstance<Counter>();
  EXPECT_EQ(ZuSingleton::GetInstance<Counter>(), a);
  EXPECT_TRUE(ZuSingleton::HasInstance<Counter>());
  EXPECT_EQ(ZuSingleton::DestroySingleton<Counter>(), a);
  EXPECT_FALSE(ZuSingleton::HasInstance<Counter>());
  ZuConstructorFactory<Counter> factory;
  auto b = ZuSingleton::GetInstance<Counter>(factory);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->id, a->id + 1);
  ZuSingleton::DestroySingleton<Counter>();
}

TEST(ZuLazyDataTest, RegisteredFactoriesRunOnceAndDefaultsStoreNothing) {
  ZuLazyData data;
  int runs = 0;
  data.AddLazy<int>("n", [&] { return ++runs, 8; });
  data.AddLazy<int>("n", [] { return 9; });  // the first registration stays
  EXPECT_TRUE(data.HasFactory("n"));
  EXPECT_EQ(data.Get<int>("n"), 8);
  EXPECT_EQ(data.Get<int>("n", 1), 8);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(data.HasFactory("n"));
  data.AddLazy<int>("n", [] { return 10; });  // a value exists: ignored
  EXPECT_FALSE(data.HasFactory("n"));

  EXPECT_EQ(data.Get<int>("missing", 7), 7);
  EXPECT_EQ(data.Get<int>("missing"), 0);
  EXPECT_FALSE(data.HasValue("missing"));

  auto factory = std::make_shared<ZuConstructorFactory<std::string>>();
  factory->WithArgs(std::size_t{2}, 'z');
  data.AddLazy<std::string>("s", factory);
  EXPECT_EQ(*data.Get<std::shared_ptr<std::string>>("s"), "zz");
  EXPECT_THROW(data.Get<int>("s"), ZuInvalidCastError);
  EXPECT_EQ(data.GetOrCreate<int>("n", [] { return 99; }), 8);
}

TEST(ZuTimeLimitDataTest, ValidUntilThePeriodHasPassed) {
  ZuTimeLimitData<std::string> token{"abc", 1000, 500};
  EXPECT_FALSE(token.IsExpiredAt(1000));
  EXPECT_FALSE(token.IsExpiredAt(1500));
  EXPECT_TRUE(token.IsExpiredAt(1501));
}

}  // namespace
}  // namespace ZuFramework
