// Per-frame routines: first step inside the start call, every wait on the
// virtual clock, stopping, and failures ending a routine and its awaiters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tasks/frame_waits.h"
#include "tasks/task.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Routine;
using engine::RoutineHandle;

std::vector<std::string> g_log;

struct Host : Component {
  void Update() override { g_log.push_back("Update"); }
  void LateUpdate() override { g_log.push_back("LateUpdate"); }
  void FixedUpdate() override {
    if (logFixed) g_log.push_back("FixedUpdate");
  }
  bool logFixed = false;
};

class EngineRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    host_ = GameObject::Create("Host")->AddComponent<Host>();
  }
  std::vector<std::string> Take() { return std::exchange(g_log, {}); }
  Engine engine_{engine::EngineOptions().WithFps(10)};
  Host* host_ = nullptr;
};

using Lines = std::vector<std::string>;

Routine Steps(std::string name) {
  g_log.push_back(name + ".1");
  co_await engine::NextFrame{};
  g_log.push_back(name + ".2");
  co_await engine::NextFrame{};
  g_log.push_back(name + ".3");
}

TEST_F(EngineRoutines, FirstStepRunsInsideStartRoutineAndNextFrameResumesAfterUpdate) {
  RoutineHandle h = host_->StartRoutine(Steps("s"));
  EXPECT_EQ(Take(), (Lines{"s.1"}));
  EXPECT_TRUE(h.IsRunning());
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "s.2", "LateUpdate"}));
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "s.3", "LateUpdate"}));
  EXPECT_TRUE(h.IsDone());
  EXPECT_FALSE(h.Failed());
}

TEST_F(EngineRoutines, NextFrameAwaitedDuringAFrameWaitsForTheFollowingOne) {
  struct Starter : Component {
    void Update() override {
      if (!started) {
        started = true;
        StartRoutine(Steps("in-update"));
      }
    }
    bool started = false;
  };
  GameObject::Create("S")->AddComponent<Starter>();
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "in-update.1", "LateUpdate"}));
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "in-update.2", "LateUpdate"}));
}

Routine WaitSeconds(double seconds, double* resumedAt) {
  co_await engine::WaitForSeconds{seconds};
  *resumedAt = Engine::Current()->time();
}

TEST_F(EngineRoutines, WaitForSecondsResumesInTheFrameThatReachesTheGameTime) {
  double at = -1;
  host_->StartRoutine(WaitSeconds(1.0, &at));
  engine_.RunFrames(9, 0.1);
  EXPECT_EQ(at, -1);
  engine_.RunFrames(1, 0.1);
  EXPECT_NEAR(at, 1.0, 1e-9);
}

TEST_F(EngineRoutines, WaitForSecondsFollowsTheTimeScaleAndRealtimeDoesNot) {
  double game = -1, real = -1;
  host_->StartRoutine(WaitSeconds(1.0, &game));
  host_->StartRoutine([](double* out) -> Routine {
    co_await engine::WaitForSecondsRealtime{1.0};
    *out = Engine::Current()->realtimeSinceStartup();
  }(&real));
  engine_.SetTimeScale(0.5);
  engine_.RunFor(1.0);
  EXPECT_NEAR(real, 1.0, 1e-9);
  EXPECT_EQ(game, -1);
  engine_.RunFor(1.0);
  EXPECT_NEAR(game, 1.0, 1e-9);
  EXPECT_NEAR(engine_.unscaledTime(), 2.0, 1e-9);
}

TEST_F(EngineRoutines, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
  host_->StartRoutine([]() -> Routine {
    co_await engine::WaitForEndOfFrame{};
    g_log.push_back("end-of-frame");
  }());
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "LateUpdate", "end-of-frame"}));
}

TEST_F(EngineRoutines, FixedStepWaitResumesAfterTheNextFixedUpdate) {
  host_->logFixed = true;
  host_->StartRoutine([]() -> Routine {
    co_await engine::WaitForFixedUpdate{};
    g_log.push_back("fixed");
    co_await engine::WaitForFixedUpdate{};
    g_log.push_back("fixed");
  }());
  engine_.Tick(0.04);  // two fixed steps of 0.02 s
  EXPECT_EQ(Take(), (Lines{"FixedUpdate", "fixed", "FixedUpdate", "fixed", "Update", "LateUpdate"}));
}

TEST_F(EngineRoutines, ConditionAndAsyncOperationAreCheckedOnceAFrame) {
  struct Operation {
    bool done = false;
    bool IsDone() const { return done; }
  };
  bool flag = false;
  Operation op;
  RoutineHandle cond = host_->StartRoutine([](bool* f) -> Routine {
    co_await engine::WaitUntil{[f] { return *f; }};
    g_log.push_back("condition");
  }(&flag));
  RoutineHandle async = host_->StartRoutine([](Operation* o) -> Routine {
    co_await *o;
    g_log.push_back("operation");
  }(&op));
  engine_.RunFrames(3, 0.1);
  EXPECT_TRUE(cond.IsRunning());
  EXPECT_TRUE(async.IsRunning());
  Take();
  flag = true;
  op.done = true;
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "condition", "operation", "LateUpdate"}));
}

TEST_F(EngineRoutines, WaitWhileResumesInTheFrameItsConditionTurnsFalse) {
  bool busy = true;
  RoutineHandle h = host_->StartRoutine([](bool* b) -> Routine {
    co_await engine::WaitWhile{[b] { return *b; }};
    g_log.push_back("no longer busy");
  }(&busy));
  engine_.RunFrames(2, 0.1);
  EXPECT_TRUE(h.IsRunning());
  Take();
  busy = false;
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "no longer busy", "LateUpdate"}));
  EXPECT_TRUE(h.IsDone());
}

tasks::Task<int> AnswerLater() {
  co_await tasks::Delay(1.0);
  co_return 42;
}

TEST_F(EngineRoutines, RoutineAwaitsATaskOfTheTaskLibrary) {
  int answer = 0;
  host_->StartRoutine([](int* out) -> Routine {
    tasks::Task<int> task = AnswerLater();
    co_await task;
    *out = task.Result();
  }(&answer));
  engine_.RunFor(0.9);
  EXPECT_EQ(answer, 0);
  engine_.RunFor(0.2);
  EXPECT_EQ(answer, 42);
}

Routine Inner() {
  g_log.push_back("inner.1");
  co_await engine::WaitForSeconds{0.25};
  g_log.push_back("inner.2");
}

Routine Outer() {
  g_log.push_back("outer.1");
  co_await Inner();  // started on the same component, awaited
  g_log.push_back("outer.2");
}

TEST_F(EngineRoutines, AwaitingAnotherRoutineResumesWhenItEnds) {
  RoutineHandle outer = host_->StartRoutine(Outer());
  EXPECT_EQ(Take(), (Lines{"outer.1", "inner.1"}));
  engine_.RunFrames(2, 0.1);
  EXPECT_TRUE(outer.IsRunning());
  Take();
  engine_.Tick(0.1);
  EXPECT_EQ(Take(), (Lines{"Update", "inner.2", "outer.2", "LateUpdate"}));
  EXPECT_TRUE(outer.IsDone());
}

Routine Throws() {
  co_await engine::NextFrame{};
  throw std::runtime_error("step failed");
}

Routine AwaitsHandle(RoutineHandle h) {
  co_await h;
  g_log.push_back("awaiter went on");
}

TEST_F(EngineRoutines, ThrowingStepEndsTheRoutineAndItsAwaitersAndIsLoggedOnce) {
  engine::ConsoleCapture capture(false);
  RoutineHandle failing = host_->StartRoutine(Throws());
  RoutineHandle awaiter = host_->StartRoutine(AwaitsHandle(failing));
  RoutineHandle second = host_->StartRoutine(AwaitsHandle(awaiter));
  engine_.RunFrames(3, 0.1);
  EXPECT_TRUE(failing.Failed());
  EXPECT_TRUE(awaiter.Failed());
  EXPECT_TRUE(second.Failed());
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 1u);
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "std::runtime_error: step failed"));
  auto log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "awaiter went on"), 0);
  // Awaiting a routine that has already failed ends the awaiter at once.
  RoutineHandle late = host_->StartRoutine(AwaitsHandle(failing));
  EXPECT_TRUE(late.Failed());
}

TEST_F(EngineRoutines, ExceptionInTheFirstStepIsLoggedInsideStartRoutine) {
  engine::ConsoleCapture capture(false);
  RoutineHandle h = host_->StartRoutine([]() -> Routine {
    throw std::logic_error("at once");
    co_return;
  }());
  EXPECT_TRUE(h.Failed());
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "std::logic_error: at once"));
}

struct Guard {
  ~Guard() { g_log.push_back("locals released"); }
};

Routine Forever() {
  Guard guard;
  for (;;) {
    g_log.push_back("tick");
    co_await engine::NextFrame{};
  }
}

TEST_F(EngineRoutines, StopRoutineEndsItAndReleasesItsLocals) {
  RoutineHandle h = host_->StartRoutine(Forever());
  RoutineHandle waiting = host_->StartRoutine(AwaitsHandle(h));
  engine_.Tick(0.1);
  Take();
  host_->StopRoutine(h);
  EXPECT_EQ(Take(), (Lines{"locals released"}));
  EXPECT_TRUE(h.Stopped());
  engine_.Tick(0.1);
  // A stopped routine counts as ended: its awaiter goes on.
  EXPECT_EQ(Take(), (Lines{"Update", "awaiter went on", "LateUpdate"}));
  host_->StopRoutine(h);                // ended: ignored
  host_->StopRoutine(RoutineHandle{});  // empty: ignored
}

TEST_F(EngineRoutines, StopAllRoutinesAndDestroyingTheComponentEndThem) {
  RoutineHandle a = host_->StartRoutine(Forever());
  RoutineHandle b = host_->StartRoutine(Forever());
  host_->StopAllRoutines();
  EXPECT_TRUE(a.IsDone());
  EXPECT_TRUE(b.IsDone());
  Take();

  RoutineHandle c = host_->StartRoutine(Forever());
  engine::Destroy(host_);
  engine_.Tick(0.1);
  EXPECT_TRUE(c.Stopped());
  EXPECT_EQ(Take(), (Lines{"tick", "Update", "tick", "LateUpdate", "locals released"}));
  engine_.Tick(0.1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(EngineRoutines, RoutineStoppingItselfEndsAfterItsStep) {
  RoutineHandle self;
  self = host_->StartRoutine([](RoutineHandle* me) -> Routine {
    co_await engine::NextFrame{};
    Engine::Current();
    g_log.push_back("before stop");
    auto* host = GameObject::Find("Host")->GetComponent<Host>();
    host->StopRoutine(*me);
    co_await engine::NextFrame{};
    g_log.push_back("never");
  }(&self));
  engine_.RunFrames(3, 0.1);
  auto log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "before stop"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "never"), 0);
  EXPECT_TRUE(self.Stopped());
}

}  // namespace
