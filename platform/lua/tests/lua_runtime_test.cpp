#include <gtest/gtest.h>

#include "engine/engine.h"
#include "lua/lua.h"
#include "lua_test_support.h"
#include "tasks/task.h"

namespace {

using lua::testing::ScriptFolder;

// Counts the engine's fixed steps independently of the looper.
struct FixedCounter : engine::Component {
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

struct Host : engine::Component {};

struct Loader {
  tasks::CompletionSource<int> source;
  tasks::Task<int> Load() { return source.GetTask(); }
};

class LuaRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { state.Start(); }
  int Global(const char* name) { return state.GetTable("_G")->Get<int>(name); }
  // Gives the scripts' coroutines a host component to run on.
  void AttachCoroutinesToAHost() {
    lua::AttachCoroutines(state, engine.CreateGameObject("host")->AddComponent<Host>());
  }
  // Registers the loader class and sets the global "loader" to this one.
  void ExposeAsGlobal(Loader& loader) {
    lua::ClassBuilder<Loader>(state, "Game.Loader").Method("Load", &Loader::Load);
    lua::Push(state.L(), &loader);
    lua_setglobal(state.L(), "loader");
  }

  ScriptFolder scripts;
  engine::Engine engine;
  lua::LuaState state;
};

TEST_F(LuaRuntimeTest, LooperFiresFixedUpdateBeatOncePerFixedStep) {
  state.DoString(R"(
    updates, lates, fixed, lastDt, lastUdt, lastFixed = 0, 0, 0, 0, 0, 0
    UpdateBeat:Add(function(dt, udt) updates = updates + 1 lastDt, lastUdt = dt, udt end)
    LateUpdateBeat:Add(function() lates = lates + 1 end)
    FixedUpdateBeat:Add(function(fdt) fixed = fixed + 1 lastFixed = fdt end)
  )");
  auto* go = engine.CreateGameObject("lua");
  go->AddComponent<lua::LuaLooper>()->SetState(&state);
  auto* counter = go->AddComponent<FixedCounter>();
  engine.SetTimeScale(0.5);
  engine.RunFrames(7, 0.05);     // not a multiple of the 0.02 s fixed step
  EXPECT_EQ(counter->steps, 8);  // 7 x 0.025 s = 0.175 s of game time holds eight 0.02 s steps
  EXPECT_EQ(Global("fixed"), counter->steps);
  EXPECT_EQ(Global("updates"), 7);
  EXPECT_EQ(Global("lates"), 7);
  EXPECT_NEAR(state.GetTable("_G")->Get<double>("lastDt"), 0.025, 1e-9);  // scaled
  EXPECT_NEAR(state.GetTable("_G")->Get<double>("lastUdt"), 0.05, 1e-9);  // unscaled
  EXPECT_NEAR(state.GetTable("_G")->Get<double>("lastFixed"), 0.02, 1e-9);
}

TEST_F(LuaRuntimeTest, LooperWithoutItsEventObjectRemovesItselfAndRaises) {
  state.DoString("FixedUpdateBeat = nil");
  engine::ConsoleCapture capture(false);
  auto* go = engine.CreateGameObject("lua");
  engine::Handle<lua::LuaLooper> looper(go->AddComponent<lua::LuaLooper>());
  looper->SetState(&state);
  engine.RunFrames(2, 0.02);
  EXPECT_FALSE(looper);
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "FixedUpdateBeat"));
}

TEST_F(LuaRuntimeTest, CoroutineWaitsFramesAndSeconds) {
  AttachCoroutinesToAHost();
  state.DoString(R"(
    marks = {}
    coroutine.start(function()
      marks[#marks + 1] = "start"
      coroutine.step(2)
      marks[#marks + 1] = "frames"
      coroutine.wait(1.0)
      marks[#marks + 1] = "seconds"
    end)
  )");
  auto count = [&] { return static_cast<int>(state.GetTable("marks")->Length()); };
  EXPECT_EQ(count(), 1);
  engine.RunFrames(1, 0.1);
  EXPECT_EQ(count(), 1);
  engine.RunFrames(1, 0.1);
  EXPECT_EQ(count(), 2);
  engine.RunFrames(9, 0.1);
  EXPECT_EQ(count(), 2);
  engine.RunFrames(2, 0.1);
  EXPECT_EQ(count(), 3);
}

TEST_F(LuaRuntimeTest, CoroutineWaitsForAHostTaskAndResumesTheFrameAfterItEnds) {
  AttachCoroutinesToAHost();
  Loader loader;
  ExposeAsGlobal(loader);
  state.DoString(R"(
    done, ok, value, resumedFrame = false, nil, nil, -1
    coroutine.start(function()
      ok, value = coroutine.waitfor(loader:Load())
      done = true
    end)
  )");
  engine.RunFrames(3, 0.02);
  EXPECT_FALSE(state.GetTable("_G")->Get<bool>("done"));
  loader.source.TrySetResult(41);
  std::int64_t endedAt = engine.frameCount();
  EXPECT_FALSE(state.GetTable("_G")->Get<bool>("done"));  // not inside the completion
  engine.RunFrames(1, 0.02);
  EXPECT_TRUE(state.GetTable("_G")->Get<bool>("done"));
  EXPECT_EQ(engine.frameCount(), endedAt + 1);
  EXPECT_TRUE(state.GetTable("_G")->Get<bool>("ok"));
  EXPECT_EQ(Global("value"), 41);
}

TEST_F(LuaRuntimeTest, FailedHostTaskResumesWithFalseAndMessage) {
  AttachCoroutinesToAHost();
  Loader loader;
  ExposeAsGlobal(loader);
  state.DoString(R"(
    coroutine.start(function() ok, message = coroutine.waitfor(loader:Load()) end)
  )");
  loader.source.TrySetException(std::make_exception_ptr(std::runtime_error("no such bundle")));
  engine.RunFrames(1, 0.02);
  EXPECT_FALSE(state.GetTable("_G")->Get<bool>("ok"));
  EXPECT_EQ(state.GetTable("_G")->Get<std::string>("message"), "no such bundle");
}

TEST_F(LuaRuntimeTest, ErrorInResumedCoroutineGoesToTheEngine) {
  AttachCoroutinesToAHost();
  engine::ConsoleCapture capture(false);
  state.DoString("coroutine.start(function() coroutine.step() error('after the wait') end)");
  engine.RunFrames(2, 0.02);
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "after the wait"));
}

TEST_F(LuaRuntimeTest, WaitsOutsideACoroutineOrWithoutHostAreErrors) {
  EXPECT_THROW(state.DoString("coroutine.wait(1)"), lua::LuaException);
  try {
    state.DoString("coroutine.start(function() coroutine.step() end)");
    FAIL();
  } catch (const lua::LuaException& e) {
    EXPECT_NE(e.message().find("host component"), std::string::npos) << e.message();
  }
}

TEST_F(LuaRuntimeTest, ProfilerStartsAndStops) {
  auto profiler = state.Require("ZuLua.profiler");
  ASSERT_NE(profiler, nullptr);
  profiler->CallMethod("start", profiler);
  state.DoString(
      "function work() local s = 0 for i = 1, 10 do s = s + i end return s end for i = 1, 5 do work() end");
  profiler->CallMethod("stop", profiler);
  state.DoString(R"(
    local p = require("ZuLua.profiler")
    local calls = 0
    for k, r in pairs(p.records) do if k:find(" work$") then calls = r.calls end end
    assert(calls == 5, "calls: " .. calls)
    assert(p.running == false)
    p:clear()
    assert(next(p.records) == nil)
  )");
}

}  // namespace
