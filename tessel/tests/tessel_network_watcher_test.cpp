// The network watcher on the engine's frame loop, with the reachability set
// by the test: polls every 60 frames, the change event, and the waits that
// share one completion source.
#include "tessel/zu_network_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tasks/thread_switch.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

using engine::NetworkReachability;
using Reachabilities = std::vector<NetworkReachability>;

constexpr NetworkReachability kOffline = NetworkReachability::NotReachable;
constexpr NetworkReachability kCarrier = NetworkReachability::ReachableViaCarrierDataNetwork;
constexpr NetworkReachability kLan = NetworkReachability::ReachableViaLocalAreaNetwork;

// The watcher advances only when a test runs frames, so counting frames decides exactly when a
// poll falls: with a fresh watcher started at frame 0, the polls come at frames 60, 120 and 180.
class NetworkWatcherTest : public testing::KitTest {
 protected:
  NetworkWatcherTest() {
    AsyncUtils::Install();
    TesselContext::Instance();  // its lifecycle observer runs the watcher's per-frame step
  }

  static void SetReachability(NetworkReachability r) { engine::Application::SetInternetReachability(r); }

  // Makes the watcher (on the calling thread) and records its events.
  ZuNetworkWatcher* Watch() {
    // When made on the main thread, the watcher takes its first reading right here, so a test sets
    // the starting reachability before calling Watch().
    ZuNetworkWatcher* watcher = ZuNetworkWatcher::Instance();
    watcher->ReachabilityChangeEvent.Add([this](NetworkReachability r) { raised.push_back(r); });
    return watcher;
  }
  void Frames(int n) { engine.RunFrames(n); }
  std::size_t WatcherLines(std::string_view text) const {
    // The text must follow the tag directly, and only debug lines match. The "start watch" and
    // "stop watch" lines are at info level and are counted with CountContaining() instead.
    return CountContaining(std::string("[Debug][Tessel][ZuNetworkWatcher] ") + std::string(text));
  }

  Reachabilities raised;
};

TEST_F(NetworkWatcherTest, TheNetworkReturningReleasesBothWaitersThroughOneSourceAtTheNextPoll) {
  SetReachability(kOffline);
  ZuNetworkWatcher* watcher = Watch();
  EXPECT_EQ(WatcherLines("current reachability NotReachable"), 1u);
  watcher->StartWatch();
  EXPECT_EQ(CountContaining("[Info][Tessel][ZuNetworkWatcher] start watch"), 1u);

  // Already on the main thread, so this call creates the source at once, before the worker's call
  // can.
  tasks::Task<void> onMain = watcher->WaitAvaliable();
  tasks::Task<void> fromWorker;
  std::thread worker([&] { fromWorker = watcher->WaitAvaliable(); });  // hops to the main thread
  // The join makes the task assigned on the worker readable here. The wait itself has only been
  // handed over and goes on when frames run.
  worker.join();
  // Enough frames for the worker's hop to the main thread, yet one short of the first poll.
  Frames(59);
  EXPECT_EQ(WatcherLines("to main thread"), 1u);
  EXPECT_EQ(WatcherLines("create source"), 1u);
  EXPECT_EQ(WatcherLines("reuse source"), 1u);
  EXPECT_EQ(WatcherLines("wait done source"), 2u);
  EXPECT_EQ(watcher->NetworkAvaliableDoneSources.Count(), 1u) << "both callers share one source";

  Frames(1);  // the 60th frame: the first poll, still offline
  // The poll read the same value as the stored one, so there was no change to raise.
  EXPECT_TRUE(raised.empty());
  EXPECT_FALSE(onMain.IsCompleted());

  Frames(30);
  // Frame 90, halfway between the polls at 60 and 120.
  SetReachability(kLan);  // between two polls
  EXPECT_TRUE(watcher->IsNetworkAvaliable()) << "a live reading";
  Frames(29);
  // Now at frame 119: the live reading is already online, but the stored one and the waiters
  // follow only with the poll.
  EXPECT_EQ(watcher->internetReachability(), kOffline) << "the last poll's reading";
  EXPECT_FALSE(fromWorker.IsCompleted());

  Frames(1);  // the 120th frame
  EXPECT_EQ(raised, Reachabilities{kLan});
  EXPECT_EQ(watcher->internetReachability(), kLan);
  EXPECT_EQ(onMain.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_EQ(fromWorker.Status(), tasks::TaskStatus::Succeeded);
  // Releasing takes the source out, so a later offline wait starts with a new one.
  EXPECT_EQ(watcher->NetworkAvaliableDoneSources.Count(), 0u);
  EXPECT_EQ(WatcherLines("NotifyReachabilityChange -> ReachableViaLocalAreaNetwork"), 1u);

  // The poll at frame 180 finds the same network again and stays silent.
  Frames(60);
  EXPECT_EQ(raised.size(), 1u) << "raised once";
}

TEST_F(NetworkWatcherTest, WaitsThatNeedNoSourceCompleteAtOnce) {
  struct Case {
    const char* what;
    NetworkReachability reachability;
    bool cancelled;
    const char* line;
  };
  // The middle row settles the order of the checks: when both conditions hold, the logged line is
  // the reachable one. A cancelled wait also ends as Succeeded, so a caller cannot take completion
  // as proof that the network is there.
  const Case cases[] = {
      {"online", kCarrier, false, "Network is reachable"},
      {"online, cancelled too", kLan, true, "Network is reachable"},
      {"offline, cancelled", kOffline, true, "Cancel is requested"},
  };
  // The watch is never started and no frame runs, so each result comes from a live reading inside
  // the call.
  ZuNetworkWatcher* watcher = Watch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the expected count of one line specific to this case.
    console.Clear();
    SetReachability(c.reachability);
    tasks::CancellationTokenSource source;
    if (c.cancelled) source.Cancel();
    tasks::Task<void> wait = watcher->WaitAvaliable(source.Token());
    EXPECT_EQ(wait.Status(), tasks::TaskStatus::Succeeded);
    EXPECT_EQ(WatcherLines(c.line), 1u);
    EXPECT_EQ(WatcherLines("create source"), 0u);
    EXPECT_TRUE(watcher->NetworkAvaliableDoneSources.IsEmpty());
  }
}

TEST_F(NetworkWatcherTest, ACancellationAfterTheWaitBeganAndAStoppedWatcherReleaseNothing) {
  SetReachability(kOffline);
  ZuNetworkWatcher* watcher = Watch();
  tasks::CancellationTokenSource source;
  tasks::Task<void> wait = watcher->WaitAvaliable(source.Token());
  // The wait has already passed its only look at the token, so this has no effect on it.
  source.Cancel();
  watcher->StartWatch();
  Frames(80);  // a poll at frame 60, then 20 frames of the next interval
  EXPECT_FALSE(wait.IsCompleted()) << "the token is looked at once, before the wait";

  watcher->StopWatch();
  EXPECT_EQ(CountContaining("[Info][Tessel][ZuNetworkWatcher] stop watch"), 1u);
  SetReachability(kLan);
  // Two full intervals, enough for two polls if the watcher were still running.
  Frames(120);
  EXPECT_FALSE(wait.IsCompleted()) << "a stopped watcher never polls";

  // Of the 80 frames before the stop, 60 went into the poll and 20 remain counted; 20 + 40 reaches
  // the next one.
  watcher->StartWatch();  // the frame counter is kept: 40 more frames to the next poll
  Frames(39);
  EXPECT_FALSE(wait.IsCompleted());
  Frames(1);
  EXPECT_EQ(wait.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_EQ(raised, Reachabilities{kLan});
}

TEST_F(NetworkWatcherTest, EveryChangeIsRaisedAlsoBetweenTwoReachableKinds) {
  SetReachability(kCarrier);
  ZuNetworkWatcher* watcher = Watch();
  watcher->StartWatch();
  // The stored reading starts as carrier. Five polls then see carrier (same), LAN (raised), LAN
  // (same), offline (raised) and carrier (raised), which makes three events.
  for (NetworkReachability next : {kCarrier, kLan, kLan, kOffline, kCarrier}) {
    SetReachability(next);
    Frames(60);
  }
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(raised, (Reachabilities{kLan, kOffline, kCarrier}));
}

TEST_F(NetworkWatcherTest, MadeOnAWorkerItReadsOnTheMainThreadAndTheFirstPollOnlyInitialises) {
  SetReachability(kOffline);
  std::promise<ZuNetworkWatcher*> made;
  tasks::RunOnPool([&made] { made.set_value(ZuNetworkWatcher::Instance()); });
  // Blocks the main thread until the pool has made the watcher. That cannot deadlock, because the
  // reading is queued and not waited for.
  ZuNetworkWatcher* watcher = made.get_future().get();
  EXPECT_EQ(WatcherLines("create instance"), 1u);
  EXPECT_EQ(AsyncUtils::MainThreadQueue()->Count(), 1u) << "the reading is handed to the main thread";

  // Changed while the reading is still queued, so getting carrier below shows that the value is
  // taken at the hand-off and not at creation.
  SetReachability(kCarrier);
  Frames(1);  // the hand-off reads the reachability
  EXPECT_EQ(watcher->internetReachability(), kCarrier);
  EXPECT_EQ(WatcherLines("current reachability"), 0u);

  watcher->ReachabilityChangeEvent.Add([this](NetworkReachability r) { raised.push_back(r); });
  watcher->StartWatch();
  // Differs from the stored carrier reading, so the silence below is not for want of a change.
  // After creation on the main thread, the first poll does raise a change.
  SetReachability(kLan);
  Frames(60);
  EXPECT_TRUE(raised.empty()) << "the first poll initialises and raises nothing";
  EXPECT_EQ(watcher->internetReachability(), kLan);
  SetReachability(kOffline);
  Frames(60);
  EXPECT_EQ(raised, Reachabilities{kOffline});
}

TEST_F(NetworkWatcherTest, AThrowingHandlerReachesTheObserversLogAndTheWaitersGoAtALaterPoll) {
  SetReachability(kOffline);
  ZuNetworkWatcher* watcher = Watch();
  // The order of adding matters: the recorder from Watch() comes first, this one second, and the
  // one filling "after" third.
  watcher->ReachabilityChangeEvent.Add(
      [](NetworkReachability) { throw std::runtime_error("handler broke"); });
  std::vector<NetworkReachability> after;
  watcher->ReachabilityChangeEvent.Add([&after](NetworkReachability r) { after.push_back(r); });
  tasks::Task<void> wait = watcher->WaitAvaliable();
  watcher->StartWatch();
  SetReachability(kLan);
  Frames(60);
  EXPECT_EQ(raised, Reachabilities{kLan});
  EXPECT_TRUE(after.empty()) << "handlers after the failing one are skipped";
  EXPECT_EQ(CountContaining("[Error][Tessel][TesselLifecycleObserver]\nruntime_error:handler broke"), 1u);
  // The waiters are released after the event is raised, so the exception skipped that step for
  // this poll.
  EXPECT_FALSE(wait.IsCompleted());
  // The new reading was stored before the handlers ran. This poll therefore sees no change, raises
  // nothing, and gets as far as releasing the waiters.
  Frames(60);
  EXPECT_EQ(wait.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_EQ(raised.size(), 1u);
}

TEST_F(NetworkWatcherTest, HandlersAddedAndRemovedOnSeveralThreadsAtOnceAreNotLost) {
  constexpr int kPerThread = 300;
  ZuReachabilityChangeEvent event;
  std::atomic<int> calls{0};
  auto count = [&calls](NetworkReachability) { ++calls; };
  std::vector<engine::EventToken> early;
  // These tokens are collected before any thread starts, so the remover only takes away handlers
  // known to be present.
  for (int i = 0; i < kPerThread; ++i) early.push_back(event.Add(count));

  // Three parties, the two adders and the remover, wait for each other so that their loops
  // overlap.
  std::latch go(3);
  auto adder = [&] {
    go.arrive_and_wait();
    for (int i = 0; i < kPerThread; ++i) event.Add(count);
  };
  std::thread a(adder), b(adder);
  std::thread remover([&] {
    go.arrive_and_wait();
    for (engine::EventToken token : early) EXPECT_TRUE(event.Remove(token));
  });
  a.join();
  b.join();
  remover.join();

  // 300 early handlers plus 2 x 300 added minus 300 removed leaves 600; a lost update in either
  // direction changes the number.
  EXPECT_EQ(event.Count(), 2u * kPerThread);
  event.Invoke(kLan);
  EXPECT_EQ(calls.load(), 2 * kPerThread);
  EXPECT_FALSE(event.Remove(early.front())) << "gone already";
  // A null handler is not stored, and 0 is returned in place of a token.
  EXPECT_EQ(event.Add(nullptr), 0u);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
