// The main-thread watchdog: its holder, the detector's probes against a
// frame loop the test holds still or lets run, its waits on a clock the test
// moves, and its ending.
#include "tessel/zu_thread_monitor.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/game_object.h"
#include "manual_detector_clock.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

using testing::ManualDetectorClock;

constexpr const char* kProbeLine = "Main thread has not run the probe for ";

class ThreadMonitorTest : public testing::KitTest {
 protected:
  ThreadMonitorTest() { ZuThreadMonitor::SetClockForTests(clock); }

  // The monitor's lines, in order, without the per-frame stage line.
  std::vector<std::string> MonitorLines() const {
    std::vector<std::string> out;
    for (const auto& line : console.lines()) {
      const auto at = line.message.find("[ZuThreadMonitor] ");
      if (at == std::string::npos || line.message.ends_with("LateUpdate")) continue;
      out.push_back(line.message.substr(at + 18));
    }
    return out;
  }
  std::vector<std::string> ProbeLines() const {
    std::vector<std::string> out;
    for (const auto& line : MonitorLines())
      if (line.starts_with(kProbeLine)) out.push_back(line);
    return out;
  }

  std::shared_ptr<ManualDetectorClock> clock = std::make_shared<ManualDetectorClock>();
};

TEST_F(ThreadMonitorTest, InstanceMakesOneHiddenPersistentHolderOnTheMainThread) {
  std::thread worker([] { EXPECT_THROW(ZuThreadMonitor::Instance(), std::logic_error); });
  worker.join();

  ZuThreadMonitor* monitor = ZuThreadMonitor::Instance();
  EXPECT_EQ(ZuThreadMonitor::Instance(), monitor);
  engine::GameObject* holder = engine::GameObject::Find(ZuThreadMonitor::HOLDER_NAME);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(monitor->gameObject(), holder);
  EXPECT_TRUE(holder->hidden());
  EXPECT_TRUE(holder->persistent());
  engine.Tick();
  EXPECT_EQ(MonitorLines(), (std::vector<std::string>{"Create ZuThreadMonitorHolder", "Awake",
                                                      "Singleton instance created", "Start"}));
  EXPECT_EQ(CountContaining("[Info][Tessel][ZuThreadMonitor] Singleton instance created"), 1u);
  EXPECT_EQ(CountContaining("[Debug][Tessel][ZuThreadMonitor] LateUpdate"), 1u) << "one per frame";
}

TEST_F(ThreadMonitorTest, AnsweringMainThreadGivesNoLineAndABlockedOneThreeLinesThenAPause) {
  ZuThreadMonitor* monitor = ZuThreadMonitor::Instance();
  monitor->StartWatchDog();
  monitor->StartWatchDog();  // one detector only
  ASSERT_EQ(clock->NextSleep(), 500);
  engine.Tick();  // the probe runs within the first 500 ms
  clock->Advance(500);
  ASSERT_EQ(clock->NextSleep(), 500) << "answered: the next pass begins";
  EXPECT_TRUE(ProbeLines().empty());

  // The frame loop now stands still for two seconds.
  clock->Advance(500);
  ASSERT_EQ(clock->NextSleep(), 500);
  clock->Advance(500);
  ASSERT_EQ(clock->NextSleep(), 500);
  clock->Advance(500);
  ASSERT_EQ(clock->NextSleep(), 5000) << "three waits, then the pause";
  EXPECT_EQ(ProbeLines(),
            (std::vector<std::string>{std::string(kProbeLine) + "500 ms, probe task status: Running",
                                      std::string(kProbeLine) + "1000 ms, probe task status: Running",
                                      std::string(kProbeLine) + "1500 ms, probe task status: Running"}));
  EXPECT_EQ(CountContaining("[Debug][Tessel][ZuThreadMonitor] Main thread has not run the probe"), 3u);

  // After the pause a fresh probe goes out; the frame loop runs again.
  clock->Advance(5000);
  ASSERT_EQ(clock->NextSleep(), 500);
  engine.Tick();
  clock->Advance(500);
  ASSERT_EQ(clock->NextSleep(), 500);
  EXPECT_EQ(ProbeLines().size(), 3u);

  monitor->StopWatchDog();
  EXPECT_FALSE(monitor->hasDetector());
  const auto lines = MonitorLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(CountContaining("[Info][Tessel][ZuThreadMonitor] Thread detector started"), 1u);
  EXPECT_EQ(lines.back(), "Thread detector stopped");
  EXPECT_TRUE(Lines(engine::LogType::Warning).empty());
}

TEST_F(ThreadMonitorTest, NoProbeIsPostedWhileTheApplicationHasNoFocus) {
  ZuThreadMonitor* monitor = ZuThreadMonitor::Instance();
  engine.SimulateFocus(false);
  monitor->StartWatchDog();
  // Unfocused passes only sleep a second; with the frame loop held still a
  // posted probe would show as a waiting line.
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_EQ(clock->NextSleep(), 1000);
    clock->Advance(1000);
  }
  ASSERT_EQ(clock->NextSleep(), 1000);
  engine.SimulateFocus(true);
  clock->Advance(1000);
  ASSERT_EQ(clock->NextSleep(), 500) << "focused again: a probe and its first wait";
  clock->Advance(500);
  ASSERT_EQ(clock->NextSleep(), 500);
  EXPECT_EQ(ProbeLines().size(), 1u) << "only the probe posted after the focus came back";
  monitor->StopWatchDog();
}

TEST_F(ThreadMonitorTest, StopEndsTheDetectorAtOnceAlsoDuringThePause) {
  ZuThreadMonitor* monitor = ZuThreadMonitor::Instance();
  monitor->StartWatchDog();
  for (int wait = 0; wait < 3; ++wait) {
    ASSERT_EQ(clock->NextSleep(), 500);
    clock->Advance(500);
  }
  ASSERT_EQ(clock->NextSleep(), 5000);
  monitor->StopWatchDog();  // returns with the detector joined, the clock untouched
  EXPECT_FALSE(monitor->hasDetector());
  EXPECT_EQ(MonitorLines().back(), "Thread detector stopped");
  EXPECT_TRUE(Lines(engine::LogType::Warning).empty()) << "its own ending is not an error";

  // A new detector, ended by the application quitting.
  monitor->StartWatchDog();
  ASSERT_EQ(clock->NextSleep(), 500);
  EXPECT_TRUE(monitor->hasDetector());
  engine.Quit();
  EXPECT_EQ(CountContaining("Thread detector started"), 2u);
  EXPECT_EQ(CountContaining("Thread detector stopped"), 2u);
}

// A clock that fails: an error other than the detector's own ending. It
// tells the test when the detector reached it.
class BrokenClock final : public ZuDetectorClock {
 public:
  bool SleepFor(std::int64_t, const std::function<bool()>&) override {
    reached.count_down();
    throw std::runtime_error("clock broke");
  }
  void Wake() override {}
  std::latch reached{1};
};

TEST_F(ThreadMonitorTest, AnErrorInTheLoopIsAWarningAndEndsTheDetector) {
  auto broken = std::make_shared<BrokenClock>();
  ZuThreadMonitor::SetClockForTests(broken);
  ZuThreadMonitor* monitor = ZuThreadMonitor::Instance();
  monitor->StartWatchDog();
  broken->reached.wait();
  monitor->StopWatchDog();  // joins the detector, which ends on its own
  EXPECT_EQ(CountContaining("[Warning][Tessel][ZuThreadMonitor]\nruntime_error:clock broke"), 1u);
  EXPECT_EQ(MonitorLines().back(), "Thread detector stopped");
}

TEST_F(ThreadMonitorTest, DestroyingTheHolderStopsTheDetector) {
  ZuThreadMonitor* monitor = ZuThreadMonitor::Instance();
  monitor->StartWatchDog();
  ASSERT_EQ(clock->NextSleep(), 500);
  engine::DestroyImmediate(monitor->gameObject());
  EXPECT_EQ(CountContaining("Thread detector stopped"), 1u);
  EXPECT_NE(ZuThreadMonitor::Instance(), nullptr) << "a later read makes a new holder";
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
