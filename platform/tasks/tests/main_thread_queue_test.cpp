#include "tasks/main_thread_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tasks {
namespace {

using Trace = std::vector<std::string>;
using Queue = MainThreadQueue<std::function<void()>>;

void RunIt(const std::function<void()>& action) {
  action();
}

TEST(MainThreadQueueTest, PostsFromEveryThreadRunAtTheNextDrainInPostingOrder) {
  MainThreadQueue<int> queue;
  constexpr int kThreads = 4;
  constexpr int kEach = 5000;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&queue, t] {
      for (int i = 0; i < kEach; ++i) queue.Post(t * kEach + i);
    });
  }
  // Drains while the producers post: nothing is lost or seen twice, and each
  // thread's items keep their order.
  std::vector<int> seen;
  auto take = [&seen](int item) { seen.push_back(item); };
  while (seen.size() < static_cast<std::size_t>(kThreads * kEach)) {
    queue.Drain(take);
    std::this_thread::yield();
  }
  for (auto& producer : producers) producer.join();
  queue.Drain(take);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> last(kThreads, -1);
  for (int item : seen) {
    const int thread = item / kEach;
    EXPECT_GT(item, last[thread]);
    last[thread] = item;
  }
}

// The stated rule: an item that posts again is served once per pass, and a
// drain makes at most `passes` passes; the rest waits for the next drain.
TEST(MainThreadQueueTest, AnItemThatPostsItselfAgainIsServedOncePerPassUpToThePassCount) {
  for (int passes : {1, 3, 16}) {
    Queue queue;
    int served = 0;
    std::function<void()> again = [&] {
      ++served;
      queue.Post(again);
    };
    queue.Post(again);
    EXPECT_EQ(queue.Drain(RunIt, passes), static_cast<std::size_t>(passes));
    EXPECT_EQ(served, passes) << passes << " passes";
    EXPECT_EQ(queue.Size(), 1u) << "the last post waits for the next drain";
    queue.Drain(RunIt, passes);
    EXPECT_EQ(served, 2 * passes);
  }
}

TEST(MainThreadQueueTest, PassesEndOnceAPassFindsNothingNew) {
  Queue queue;
  Trace trace;
  queue.Post([&] {
    trace.push_back("first");
    queue.Post([&] { trace.push_back("posted by first"); });
  });
  EXPECT_EQ(queue.Drain(RunIt, 16), 2u);
  EXPECT_EQ(trace, (Trace{"first", "posted by first"}));
  EXPECT_EQ(queue.Drain(RunIt, 16), 0u);
}

TEST(MainThreadQueueTest, AHookThatReturnsLetsTheDrainGoOn) {
  Trace errors;
  Queue queue([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  });
  Trace trace;
  queue.Post([] { throw std::runtime_error("first failed"); });
  queue.Post(nullptr);  // an empty function throws std::bad_function_call
  queue.Post([&] { trace.push_back("after"); });
  queue.Drain(RunIt);
  EXPECT_EQ(trace, (Trace{"after"}));
  EXPECT_EQ(errors, (Trace{"first failed", "bad_function_call"}));
  EXPECT_EQ(queue.Size(), 0u);
}

// Without a hook, and with one that throws, the error stops the drain: the
// failed item is consumed and the rest of its pass goes back ahead of later
// posts.
TEST(MainThreadQueueTest, AnErrorThatStopsTheDrainPutsTheRestBackAheadOfLaterPosts) {
  const std::vector<Queue::ErrorHook> stoppingHooks = {
      nullptr, [](std::exception_ptr error) { std::rethrow_exception(error); }};
  for (const auto& hook : stoppingHooks) {
    Queue queue(hook);
    Trace trace;
    queue.Post([&] { trace.push_back("a"); });
    queue.Post([&] {
      queue.Post([&] { trace.push_back("posted by b"); });
      throw std::runtime_error("b failed");
    });
    queue.Post([&] { trace.push_back("c"); });
    EXPECT_THROW(queue.Drain(RunIt, 16), std::runtime_error);
    EXPECT_EQ(trace, (Trace{"a"}));
    queue.Post([&] { trace.push_back("d"); });
    queue.Drain(RunIt);
    EXPECT_EQ(trace, (Trace{"a", "c", "posted by b", "d"}));
  }
}

TEST(MainThreadQueueTest, DrainWhereRunsTheDueItemsInOrderAndKeepsTheOthersInPlace) {
  MainThreadQueue<int> queue;
  for (int item : {5, 1, 8, 2, 9, 3}) queue.Post(item);
  std::vector<int> ran;
  queue.DrainWhere([](int item) { return item < 4; },
                   [&](int item) {
                     ran.push_back(item);
                     if (item == 1) queue.Post(0);  // due, but posted during the pass
                   });
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue.TakeAll(), (std::vector<int>{5, 8, 9, 0}));
}

// A budget (here: three items) stops the drain after the item that used it
// up, also at the end of a pass; what did not run keeps its place.
TEST(MainThreadQueueTest, DrainWhileStopsAfterTheItemThatEndsTheBudget) {
  for (int queued : {5, 3}) {
    MainThreadQueue<int> queue;
    for (int i = 0; i < queued; ++i) queue.Post(i);
    std::vector<int> ran;
    const std::size_t taken = queue.DrainWhile(
        [&](int item) {
          ran.push_back(item);
          queue.Post(100 + item);  // for a later pass
        },
        [&](int) { return ran.size() < 3; }, 16);
    EXPECT_EQ(taken, 3u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    std::vector<int> rest = queue.TakeAll();
    ASSERT_GE(rest.size(), 3u);
    EXPECT_EQ(rest.front(), queued == 5 ? 3 : 100) << "the unrun items first, then what the run posted";
  }
}

TEST(MainThreadQueueTest, ADrainFromInsideAnItemTakesWhatWasPostedMeanwhile) {
  Queue queue;
  Trace trace;
  queue.Post([&] {
    queue.Post([&] { trace.push_back("inner"); });
    queue.Drain(RunIt);
    trace.push_back("outer");
  });
  queue.Drain(RunIt);
  EXPECT_EQ(trace, (Trace{"inner", "outer"}));
}

}  // namespace
}  // namespace tasks
