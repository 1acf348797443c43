// The frame loop and clock: time values, fixed steps, run helpers, the
// main-thread queue and ticking until real input/output has arrived.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "fixtures/temp_folder.h"
#include "tasks/frame_waits.h"
#include "tasks/main_loop.h"
#include "tasks/task.h"
#include "tasks/thread_pool.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;

struct Counter : Component {
  void FixedUpdate() override {
    ++fixed;
    fixedDelta = engine::Time::deltaTime();
  }
  void Update() override {
    ++updates;
    lastDelta = engine::Time::deltaTime();
  }
  int fixed = 0, updates = 0;
  double fixedDelta = 0, lastDelta = 0;
};

TEST(EngineFrame, VirtualClockAdvancesTimeValuesExactly) {
  Engine engine(engine::EngineOptions().WithVirtualClock(true).WithFps(50));
  EXPECT_EQ(engine.frameCount(), 0);
  engine.RunFrames(5, 0.1);
  EXPECT_EQ(engine.frameCount(), 5);
  EXPECT_NEAR(engine.time(), 0.5, 1e-12);
  EXPECT_NEAR(engine.unscaledTime(), 0.5, 1e-12);
  EXPECT_NEAR(engine.realtimeSinceStartup(), 0.5, 1e-12);
  EXPECT_NEAR(engine.deltaTime(), 0.1, 1e-12);
  EXPECT_EQ(engine.fixedDeltaTime(), 0.02);
  engine.SetTimeScale(2);
  engine.Tick();  // 1/fps
  EXPECT_NEAR(engine.unscaledDeltaTime(), 0.02, 1e-12);
  EXPECT_NEAR(engine.deltaTime(), 0.04, 1e-12);
  EXPECT_NEAR(engine.time(), 0.54, 1e-12);
  EXPECT_NEAR(engine.unscaledTime(), 0.52, 1e-12);
  EXPECT_THROW(engine.SetTimeScale(-1), std::invalid_argument);
  EXPECT_NEAR(Engine::GameTimeAnyThread(), 0.54, 1e-12);
}

TEST(EngineFrame, FixedStepsFollowGameTime) {
  Engine engine;
  auto* c = GameObject::Create("C")->AddComponent<Counter>();
  engine.Tick(0);  // Start
  engine.RunFor(1.0);
  EXPECT_EQ(c->fixed, 50);
  EXPECT_NEAR(c->fixedDelta, 0.02, 1e-12);
  EXPECT_NEAR(c->lastDelta, 1.0 / 60, 1e-12);
  EXPECT_NEAR(engine.fixedTime(), 1.0, 1e-9);
  engine.SetTimeScale(0);
  engine.RunFor(1.0);
  EXPECT_EQ(c->fixed, 50);  // paused game time: no fixed steps
}

TEST(EngineFrame, RunForAdvancesExactlyAndRunFramesCounts) {
  Engine engine(engine::EngineOptions().WithFps(60));
  engine.RunFor(10.0);
  EXPECT_NEAR(engine.unscaledTime(), 10.0, 1e-9);
  EXPECT_EQ(engine.frameCount(), 600);
  engine.RunFrames(60);
  EXPECT_NEAR(engine.unscaledTime(), 11.0, 1e-9);
}

TEST(EngineFrame, PostedActionsRunOnTheMainThreadInTheNextFrame) {
  Engine engine;
  std::vector<std::string> order;
  std::thread::id ranOn;
  std::thread worker([&] {
    Engine::Post([&] {
      order.push_back("posted");
      ranOn = std::this_thread::get_id();
    });
  });
  worker.join();
  EXPECT_TRUE(order.empty());
  engine.Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // Posted while a frame runs: the next frame.
  struct Poster : Component {
    void Update() override {
      if (!posted) Engine::Post([this] { ++ran; });
      posted = true;
    }
    bool posted = false;
    int ran = 0;
  };
  auto* p = GameObject::Create("P")->AddComponent<Poster>();
  engine.Tick();  // Start, Update: posts
  EXPECT_EQ(p->ran, 0);
  engine.Tick();
  EXPECT_EQ(p->ran, 1);
}

TEST(EngineFrame, TickUntilReturnsOnceWorkFromAnotherThreadArrivesAndKeepsGameTimeBehindRealTime) {
  Engine engine(engine::EngineOptions().WithFps(60));
  // The worker answers only after the main thread has ticked a few frames.
  struct FrameSignal : Component {
    void Update() override {
      if (++updates == 3) ticked.count_down();
    }
    int updates = 0;
    std::latch ticked{1};
  };
  auto* signal = GameObject::Create("S")->AddComponent<FrameSignal>();
  std::atomic<bool> arrived{false};
  auto start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    signal->ticked.wait();
    Engine::Post([&] { arrived = true; });
  });
  bool ok = engine.TickUntil([&] { return arrived.load(); }, 5.0);
  worker.join();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(ok);
  EXPECT_GE(engine.frameCount(), 4);
  EXPECT_LE(engine.unscaledTime(), wall + 1e-6);
}

TEST(EngineFrame, TickUntilGivesUpAtTheRealTimeCap) {
  Engine engine(engine::EngineOptions().WithFps(100));
  auto start = std::chrono::steady_clock::now();
  bool ok = engine.TickUntil([] { return false; }, 0.1);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(ok);
  EXPECT_GE(wall, 0.1);
  EXPECT_LT(wall, 2.0);
}

TEST(EngineFrame, SettleUntilRunsTimelessFramesUntilPoolWorkAndPostsHaveEnded) {
  Engine engine;  // virtual clock
  engine.RunFrames(2, 0.5);
  const std::int64_t framesBefore = engine.frameCount();
  // A chain that hops between the pool and the main thread five times.
  std::atomic<int> hops{0};
  std::function<void()> hop = [&] {
    if (++hops < 5) tasks::ThreadPool::Instance().Enqueue([&] { Engine::Post(hop); });
  };
  tasks::ThreadPool::Instance().Enqueue([&] { Engine::Post(hop); });
  EXPECT_TRUE(engine.SettleUntil([] { return true; }, 10.0));
  EXPECT_EQ(hops.load(), 5) << "settled only once the chain had ended";
  EXPECT_EQ(engine.unscaledTime(), 1.0) << "the clock stood still";
  EXPECT_GT(engine.frameCount(), framesBefore);

  int checks = 0;
  EXPECT_FALSE(engine.SettleUntil([&] { return ++checks < 0; }, 0.05)) << "gives up at the cap";
  EXPECT_GE(checks, 1);
}

TEST(EngineFrame, MainLoopSeesTheFrameTime) {
  Engine engine;
  engine.RunFrames(3, 0.5);
  tasks::FrameTime now = tasks::MainLoop::Main().Now();
  EXPECT_NEAR(now.time, 1.5, 1e-12);
  EXPECT_NEAR(now.deltaTime, 0.5, 1e-12);
  EXPECT_EQ(now.frameCount, 3);  // the number of the frame being run, 1 for the first
  EXPECT_EQ(engine.frameCount(), 3);
  EXPECT_TRUE(tasks::MainLoop::Main().IsMainThread());
}

tasks::Task<void> FailsNextFrame() {
  co_await tasks::NextFrame();
  throw std::runtime_error("nobody awaits this");
}

TEST(EngineFrame, UnobservedTaskFailureAndThrowingPostedActionAreLogged) {
  Engine engine;
  engine::ConsoleCapture capture(false);
  { FailsNextFrame(); }  // dropped at once: nobody will look at its outcome
  Engine::Post([] { throw std::logic_error("posted action failed"); });
  engine.RunFrames(3);
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "std::runtime_error: nobody awaits this"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "std::logic_error: posted action failed"));
}

TEST(EngineFrame, TaskNextFrameStartedBetweenFramesResumesInTheComingFrame) {
  Engine engine;
  engine.Tick();
  bool resumed = false;
  auto task = [](bool* out) -> tasks::Task<void> {
    co_await tasks::NextFrame();
    *out = true;
  }(&resumed);
  EXPECT_FALSE(resumed);
  engine.Tick();
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(task.IsCompleted());
}

TEST(EngineFrame, OneEngineAtATime) {
  Engine engine;
  EXPECT_EQ(Engine::Current(), &engine);
  EXPECT_THROW(Engine second, std::logic_error);
  EXPECT_EQ(Engine::Current(), &engine);
}

TEST(EngineFrame, RelativeFoldersAreMadeAbsoluteOnceAtStart) {
  fixtures::TempFolder temp;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  std::optional<Engine> engine;
  engine.emplace(engine::EngineOptions().WithPersistentDataPath("data").WithContentPath("./content/"));
  // A later change of the working folder no longer moves them.
  std::filesystem::current_path(before);
  EXPECT_EQ(engine->persistentDataPath(), temp.path() / "data");
  EXPECT_EQ(engine->contentPath(), temp.path() / "content/");
  EXPECT_TRUE(engine->temporaryPath().is_absolute());
  EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "data"));
}

TEST(EngineFrame, PersistentFolderIsCreated) {
  fixtures::TempFolder temp;
  const auto dir = temp.path() / "data";
  Engine engine(engine::EngineOptions().WithPersistentDataPath(dir));
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(engine.persistentDataPath(), dir);
}

}  // namespace
