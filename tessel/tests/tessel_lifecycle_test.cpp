// The lifecycle observer (events and the per-frame pass with its pending
// lists) and the throttled main-thread queue.
#include "tessel/tessel_lifecycle_observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/game_object.h"
#include "tessel/zu_run_action_throttle_queue.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

using testing::KitTest;

// Counts each call and then runs an optional callback, so that a test can act from inside the
// observer pass. The count goes up before the callback runs, so a call that ends in an exception
// is still counted, and the throwing case below relies on that.
struct Probe : IOnUpdateObserver {
  explicit Probe(std::string n) : name(std::move(n)) {}
  void OnUpdate() override {
    ++calls;
    if (onUpdate) onUpdate();
  }
  std::string name;
  int calls = 0;
  std::function<void()> onUpdate;
};

class ObserverTest : public KitTest {
 protected:
  // Creates a new game object on each call and overwrites holder. The returned pointer belongs to
  // that object, so it must not be used after holder is destroyed. A test that calls this again
  // destroys the old object first.
  TesselLifecycleObserver* MakeObserver() {
    holder = engine::GameObject::Create("holder");
    return holder->AddComponent<TesselLifecycleObserver>();
  }
  engine::GameObject* holder = nullptr;
};

TEST_F(ObserverTest, EngineNotificationsBecomeEventsWithTheirLines) {
  TesselLifecycleObserver* observer = MakeObserver();
  std::vector<std::string> seen;
  observer->StartEvent.Add([&] { seen.push_back("start"); });
  observer->PauseEvent.Add([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
  observer->FocusEvent.Add([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
  observer->QuitEvent.Add([&] { seen.push_back("quit"); });
  observer->DisableEvent.Add([&] { seen.push_back("disable"); });
  observer->DestroyEvent.Add([&] { seen.push_back("destroy"); });
  // Subscribed but missing from the expected list, so the comparison also shows that none of the
  // notifications below raises it.
  observer->ResetEvent.Add([&] { seen.push_back("reset"); });
  engine.Tick();
  engine.SimulatePause(true);
  engine.SimulatePause(false);
  engine.SimulateFocus(false);
  // One Quit call accounts for the last three entries, and the comparison fixes their order: quit,
  // then disable, then destroy.
  engine.Quit();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"start", "pause", "resume", "blur", "quit", "disable", "destroy"}));
  for (const char* line :
       {"[Info][Tessel][TesselLifecycleObserver] Awake", "] OnEnable", "] Start",
        "[Event][Tessel][TesselLifecycleObserver] OnApplicationPause: True", "OnApplicationPause: False",
        "OnApplicationFocus: False", "OnApplicationQuit", "] OnDisable", "] OnDestroy"}) {
    // Exactly one match is required, so a notification logged twice fails as well as one not
    // logged. Pause has two entries because True and False are separate lines.
    EXPECT_EQ(CountContaining(line), 1u) << line;
  }
}

TEST_F(ObserverTest, ScheduleAndUnscheduleDuringAPassTakeEffectAfterIt) {
  // Each case: observers in the list, what the first one does inside its
  // OnUpdate in frame 1, and who is called in frame 1 and in frame 2.
  struct Case {
    const char* what;
    // Runs once, from a's first OnUpdate. The probes arrive as a, b and x at indexes 0, 1 and 2; x
    // is not in the list when the pass begins.
    std::function<void(TesselLifecycleObserver&, std::vector<std::shared_ptr<Probe>>&)> duringPass;
    // Both vectors hold running totals, not calls per frame. For example {1, 1, 0} followed by {2,
    // 1, 0} means that b ran in frame 1 and was skipped in frame 2.
    std::vector<int> frame1;  // calls of a, b, x after frame 1
    std::vector<int> frame2;  // after frame 2
  };
  using Probes = std::vector<std::shared_ptr<Probe>>;
  const Case cases[] = {
      {"nothing", [](TesselLifecycleObserver&, Probes&) {}, {1, 1, 0}, {2, 2, 0}},
      {"a unschedules itself",
       [](TesselLifecycleObserver& o, Probes& p) { o.UnscheduleUpdate(p[0]); },
       {1, 1, 0},
       {1, 2, 0}},
      {"a unschedules b, which still runs in this pass",
       [](TesselLifecycleObserver& o, Probes& p) { o.UnscheduleUpdate(p[1]); },
       {1, 1, 0},
       {2, 1, 0}},
      {"a schedules x: first called next frame",
       [](TesselLifecycleObserver& o, Probes& p) { o.ScheduleUpdate(p[2]); },
       {1, 1, 0},
       {2, 2, 1}},
      {"schedule then unschedule x",
       [](TesselLifecycleObserver& o, Probes& p) {
         // Both requests are made in the same pass and the later one wins. If the unschedule were
         // applied before the schedule, x would end with 1 call after frame 2 instead of 0.
         o.ScheduleUpdate(p[2]);
         o.UnscheduleUpdate(p[2]);
       },
       {1, 1, 0},
       {2, 2, 0}},
      {"unschedule then schedule b",
       [](TesselLifecycleObserver& o, Probes& p) {
         // The reverse order for an observer already in the list: b must stay. If the removal were
         // applied last, b would stop at 1 call instead of reaching 2.
         o.UnscheduleUpdate(p[1]);
         o.ScheduleUpdate(p[1]);
       },
       {1, 1, 0},
       {2, 2, 0}},
      {"a schedules b again: still once",
       [](TesselLifecycleObserver& o, Probes& p) { o.ScheduleUpdate(p[1]); },
       {1, 1, 0},
       {2, 2, 0}},
      {"a throws: logged, b still runs",
       [](TesselLifecycleObserver&, Probes&) { throw std::runtime_error("a broke"); },
       {1, 1, 0},
       {2, 2, 0}},
  };
  for (const Case& c : cases) {
    TesselLifecycleObserver* observer = MakeObserver();
    Probes probes{std::make_shared<Probe>("a"), std::make_shared<Probe>("b"), std::make_shared<Probe>("x")};
    observer->ScheduleUpdate(probes[0]);
    observer->ScheduleUpdate(probes[1]);
    observer->ScheduleUpdate(probes[1]);  // twice: once in the list
    bool once = false;
    // Captures the locals by reference. That holds because both ticks run inside this iteration,
    // and capturing probes by value would make probe a own itself through its callback.
    probes[0]->onUpdate = [&] {
      if (once) return;
      // Set before the action because the action may throw. Otherwise a would throw again in frame
      // 2 and the single error line expected after the loop would become two.
      once = true;
      c.duringPass(*observer, probes);
    };
    engine.Tick();
    EXPECT_EQ((std::vector<int>{probes[0]->calls, probes[1]->calls, probes[2]->calls}), c.frame1) << c.what;
    engine.Tick();
    EXPECT_EQ((std::vector<int>{probes[0]->calls, probes[1]->calls, probes[2]->calls}), c.frame2) << c.what;
    // Ends this case's observer before the locals that the callback refers to go out of scope, and
    // keeps it from running in the ticks of the next case.
    engine::DestroyImmediate(holder);
  }
  EXPECT_EQ(CountContaining("[Error][Tessel][TesselLifecycleObserver]\nruntime_error:a broke"), 1u);
}

TEST_F(ObserverTest, ObserversAreHeldWeaklyAndListsEmptyAtDestruction) {
  TesselLifecycleObserver* observer = MakeObserver();
  auto kept = std::make_shared<Probe>("kept");
  auto gone = std::make_shared<Probe>("gone");
  observer->ScheduleUpdate(kept);
  observer->ScheduleUpdate(gone);
  // Drops the only owner while the observer is still scheduled. The next pass must skip the
  // expired entry and take it out of the list, which leaves a count of 1.
  gone.reset();
  engine.Tick();
  EXPECT_EQ(kept->calls, 1);
  EXPECT_EQ(observer->updateObserverCount(), 1u);
  // Other threads schedule while frames run.
  std::vector<std::shared_ptr<Probe>> many;
  for (int i = 0; i < 64; ++i) many.push_back(std::make_shared<Probe>("m"));
  std::thread worker([&] {
    for (auto& p : many) observer->ScheduleUpdate(p);
  });
  // These frames overlap the worker by an unknown amount, so nothing is checked until the worker
  // has been joined.
  for (int i = 0; i < 5; ++i) engine.Tick();
  worker.join();
  // One more pass after the join takes in requests that were still pending. The list then holds
  // kept and the 64 new probes, 65 in all.
  engine.Tick();
  EXPECT_EQ(observer->updateObserverCount(), 65u);
  engine::DestroyImmediate(holder);
  // The total is read after the destruction, so the check does not depend on how many frames ran
  // before it.
  const int before = kept->calls;
  engine.Tick();
  EXPECT_EQ(kept->calls, before);
}

class ThrottleQueueTest : public KitTest {
 protected:
  // Replaces the queue's clock with nowMs. Time then moves only when an action adds to it, which
  // makes the budget arithmetic exact.
  ThrottleQueueTest() {
    ZuRunActionThrottleQueue::SetClockForTests([this] { return nowMs.load(); });
  }
  // Builds an action that first advances the clock by ms and then records its name, so the queue
  // sees the cost as soon as the action returns.
  std::function<void()> Costing(int ms, std::string name) {
    return [this, ms, name] {
      nowMs += ms;
      ran.push_back(name);
    };
  }
  std::atomic<std::int64_t> nowMs{1000};
  std::vector<std::string> ran;
  ZuRunActionThrottleQueue queue;
};

TEST_F(ThrottleQueueTest, TwoMillisecondActionsRunThreeAtATimeInABudgetOfFive) {
  for (int i = 0; i < 7; ++i) queue.Enqueue(Costing(2, std::to_string(i)));
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"0", "1", "2"})) << "elapsed 2, 4, 6: stops above 5";
  // The second call runs 3, 4 and 5, and the third finds only 6 left, so 3 + 3 + 1 makes the seven
  // entries.
  queue.ExecuteTimeAtMost(5);
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ(ran.size(), 7u);
  queue.ExecuteTimeAtMost(5);  // empty: returns at once
  EXPECT_EQ(ran.size(), 7u);

  // One long action still runs alone; an action queued by another runs in
  // the same call while time remains.
  queue.Enqueue(Costing(50, "long"));
  // Stays queued after the next call: the long action brings the elapsed time to 50, which is
  // above 5, and the call ends there.
  queue.Enqueue(Costing(1, "after"));
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ(ran.back(), "long");
  queue.Enqueue([&] {
    ran.push_back("parent");
    queue.Enqueue(Costing(1, "child"));
  });
  // The costs are 1 for after, 0 for parent and 1 for child, so the elapsed time ends at 2 and all
  // three fit in one call. This also requires that Enqueue can be called from a running action.
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ((std::vector<std::string>(ran.end() - 3, ran.end())),
            (std::vector<std::string>{"after", "parent", "child"}));
}

TEST_F(ThrottleQueueTest, AFailingActionIsLoggedAndTheRestRunWithoutTheTimeTest) {
  queue.Enqueue(Costing(2, "a"));
  queue.Enqueue([this] {
    // Costs more than the whole budget, so a time test after the failure would end the call before
    // b could run.
    nowMs += 10;
    throw std::runtime_error("action broke");
  });
  queue.Enqueue(nullptr);  // an empty entry is skipped
  queue.Enqueue(Costing(2, "b"));
  queue.Enqueue(Costing(2, "c"));
  // After a the elapsed time is 2. The failing action takes it to 12 without a test and the empty
  // entry is passed over. Then b takes it to 14, above 5, and c stays queued.
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"})) << "the failure is not timed; b then ends the call";
  EXPECT_EQ(CountContaining("[Error][Tessel][ZuRunActionThrottleQueue]\nruntime_error:action broke"), 1u);
  queue.Clear();
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ(ran.size(), 2u) << "Clear dropped c unrun";
}

// On a clock that stands still an action that queues itself again would be
// served forever; the drain makes at most kDrainPasses passes instead.
TEST_F(ThrottleQueueTest, AnActionThatQueuesItselfRunsOncePerPassWhileTheClockStandsStill) {
  int served = 0;
  std::function<void()> again = [&] {
    ++served;
    queue.Enqueue(again);
  };
  queue.Enqueue(again);
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ(served, ZuRunActionThrottleQueue::kDrainPasses);
  // The run in the last pass queued the action once more, so one entry is left over.
  EXPECT_EQ(queue.Count(), 1u);
}

TEST_F(ThrottleQueueTest, ManyProducersAndTheVirtualClockDefault) {
  std::atomic<int> count{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&] {
      for (int i = 0; i < 250; ++i) queue.Enqueue([&] { ++count; });
    });
  }
  // The producers only enqueue; nothing runs until they are joined. The queue then holds 4 * 250 =
  // 1000 actions, which a single call has to finish.
  for (auto& p : producers) p.join();
  // Without a test clock an engine on the virtual clock measures its own
  // real time, which stands still inside a frame: every action runs.
  ZuRunActionThrottleQueue::SetClockForTests(nullptr);
  queue.ExecuteTimeAtMost(5);
  EXPECT_EQ(count.load(), 1000);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
