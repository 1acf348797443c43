/*
 * Checks how named events travel from C++ or Lua code on any thread to Lua listeners on the main
 * thread. Posting only puts an event in one of three static queues, for bytes, bools and texts;
 * the component empties them in that order during an engine frame and looks the listener up by
 * name at that moment. The tests therefore post, tick the engine and then read what the listeners
 * wrote to the Lua table GOT. The queues do not belong to a component, so they can be filled
 * before one exists and must be cleared between tests.
 */
#include "script/lua_func_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "fixtures/logger_state_test.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "script/register.h"

namespace ZuFramework {
namespace {

class LuaFuncManagerTest : public testing::LoggerStateTest {
 protected:
  void SetUp() override {
    LoggerStateTest::SetUp();
    // Events left by an earlier test would otherwise be delivered in this one's first frame.
    LuaFuncManager::ClearQueuesForTests();
    Script::RegisterLuaApi(state);
    // Every listener appends "name=payload" to GOT.
    state.DoString(R"(
      GOT = {}
      function record(name) return function(p) GOT[#GOT + 1] = name .. "=" .. tostring(p) end end
    )");
  }
  void TearDown() override {
    LuaFuncManager::ClearQueuesForTests();
    LoggerStateTest::TearDown();
  }
  LuaFuncManager* AddManager() {
    return engine::GameObject::Create("Launch")->AddComponent<LuaFuncManager>();
  }
  // The function passes through the global LAST, which the next call overwrites; the manager keeps
  // its own reference. The name is pasted into Lua source in single quotes, so it must not contain
  // a quote or a backslash.
  void Listen(LuaFuncManager* m, const std::string& name) {
    state.DoString("LAST = record('" + name + "')");
    m->addCustomListener(name, state.GetFunction("LAST"));
  }
  // Returns the entries since the last call. GOT is replaced by a new table, which works because
  // the listeners look up the global each time they run.
  std::vector<std::string> Got() {
    std::vector<std::string> out;
    auto got = state.GetTable("GOT");
    // Lua arrays start at 1, so the length itself is the last index.
    for (std::size_t i = 1; i <= got->Length(); ++i)
      out.push_back(got->Get<std::string>(static_cast<lua_Integer>(i)));
    state.DoString("GOT = {}");
    return out;
  }

  engine::Engine engine;
  lua::LuaState state;
};

using Lines = std::vector<std::string>;

TEST_F(LuaFuncManagerTest, TextEventsArriveInPostingOrderNextFrame) {
  LuaFuncManager* m = AddManager();
  Listen(m, "ev");
  LuaFuncManager::dispatchCustomEvent("ev", std::string("one"));
  LuaFuncManager::dispatchCustomEvent("ev", std::string("two"));
  // Posting never calls a listener directly; nothing may arrive before the tick.
  EXPECT_TRUE(Got().empty());
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"ev=one", "ev=two"}));
}

TEST_F(LuaFuncManagerTest, TextLiteralPayloadIsText) {
  LuaFuncManager* m = AddManager();
  Listen(m, "lit");
  // A literal converts to bool more readily than to std::string in overload resolution. If it took
  // the bool overload, the listener would get "lit=true".
  LuaFuncManager::dispatchCustomEvent(std::string("lit"), "words");
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"lit=words"}));
}

TEST_F(LuaFuncManagerTest, QueuesAreDeliveredBytesThenBoolsThenTexts) {
  LuaFuncManager* m = AddManager();
  Listen(m, "t");
  Listen(m, "b");
  Listen(m, "y");
  LuaFuncManager::dispatchCustomEvent("t", std::string("text"));
  LuaFuncManager::dispatchCustomEvent("b", true);
  // The zero byte in the middle checks that payloads travel with their length and are not cut at
  // the first zero.
  LuaFuncManager::dispatchCustomEvent("y", lua::Bytes{'a', 0, 'b'});
  LuaFuncManager::dispatchCustomEvent("b", false);
  engine.Tick();
  // The length 5 is given because a plain literal would stop at the zero byte: y, =, a, zero, b.
  // Posting order was text, true, bytes, false; the queue decides first, then the order within it.
  EXPECT_EQ(Got(), (Lines{std::string("y=a\0b", 5), "b=true", "b=false", "t=text"}));
}

TEST_F(LuaFuncManagerTest, NameIsLookedUpAtDeliveryAndUnheardEventsAreDropped) {
  LuaFuncManager* m = AddManager();
  LuaFuncManager::dispatchCustomEvent("late", std::string("kept"));
  Listen(m, "late");  // registered before the frame's delivery
  LuaFuncManager::dispatchCustomEvent("nobody", std::string("lost"));
  LuaFuncManager::dispatchCustomEvent("", std::string("no name"));
  // The name is registered but has no function, and its event is dropped like one nobody listens
  // to.
  m->addCustomListener("empty", nullptr);
  LuaFuncManager::dispatchCustomEvent("empty", std::string("no function"));
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"late=kept"}));
  // Undeliverable events are removed, not kept for a listener that may come later.
  EXPECT_EQ(LuaFuncManager::PendingCount(), 0u);
  Listen(m, "nobody");  // too late for the dropped event
  engine.Tick();
  EXPECT_TRUE(Got().empty());
}

TEST_F(LuaFuncManagerTest, OneListenerPerNameAndRemovalOfAnUnknownName) {
  LuaFuncManager* m = AddManager();
  Listen(m, "x");
  state.DoString("SECOND = function(p) GOT[#GOT + 1] = 'second=' .. p end");
  m->addCustomListener("x", state.GetFunction("SECOND"));
  EXPECT_NO_THROW(m->removeCustomListener("never registered"));
  LuaFuncManager::dispatchCustomEvent("x", std::string("p"));
  engine.Tick();
  // One entry only: the second registration replaced the first instead of joining it.
  EXPECT_EQ(Got(), (Lines{"second=p"}));
  m->removeCustomListener("x");
  LuaFuncManager::dispatchCustomEvent("x", std::string("p"));
  engine.Tick();
  EXPECT_TRUE(Got().empty());
}

TEST_F(LuaFuncManagerTest, EventsPostedBeforeTheComponentExistsArriveInItsFirstFrame) {
  std::thread worker([] { LuaFuncManager::dispatchCustomEvent("early", std::string("from a worker")); });
  // Joining first makes sure the event is queued before the component is created.
  worker.join();
  LuaFuncManager* m = AddManager();
  Listen(m, "early");
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"early=from a worker"}));
}

TEST_F(LuaFuncManagerTest, ListenerErrorEndsTheFrameAndTheRestArriveNextFrame) {
  LuaFuncManager* m = AddManager();
  state.DoString(R"(
    FAIL_ONCE = function(p)
      GOT[#GOT + 1] = "ev=" .. p
      if p == "first" then error("listener failed") end
    end
  )");
  m->addCustomListener("ev", state.GetFunction("FAIL_ONCE"));
  for (const char* p : {"first", "second", "third"})
    LuaFuncManager::dispatchCustomEvent("ev", std::string(p));
  engine::ConsoleCapture console(false);
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"ev=first"}));
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "listener failed"));
  // Two are left, not three: the failing event was taken off before its listener ran, so it is not
  // tried again.
  EXPECT_EQ(LuaFuncManager::PendingCount(), 2u);
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"ev=second", "ev=third"}));
}

TEST_F(LuaFuncManagerTest, ListenerPostingAnEarlierQueueWaitsAndALaterQueueArrivesAtOnce) {
  LuaFuncManager* m = AddManager();
  Listen(m, "bytes");
  Listen(m, "text");
  state.DoString(R"(
    local M = ZuFramework.LuaFuncManager
    ON_BOOL = function(p)
      GOT[#GOT + 1] = "bool=" .. tostring(p)
      M.dispatchCustomEvent("text", "posted by bool")  -- a later queue: this frame
    end
  )");
  m->addCustomListener("bool", state.GetFunction("ON_BOOL"));
  LuaFuncManager::dispatchCustomEvent("bool", true);
  engine.Tick();
  // Bool comes before text in the frame, so the text posted by the bool listener is still reached
  // by the same tick.
  EXPECT_EQ(Got(), (Lines{"bool=true", "text=posted by bool"}));

  state.DoString(R"(
    ON_TEXT = function(p)
      GOT[#GOT + 1] = "text=" .. p
      if p == "go" then ZuFramework.LuaFuncManager.dispatchCustomEvent("bool", false) end
    end
  )");
  m->addCustomListener("text", state.GetFunction("ON_TEXT"));
  // Calls the Lua function record to get a plain listener. ON_BOOL must go, since it would post
  // another text event and add entries to the results below.
  m->addCustomListener("bool", state.GetFunction("record")->Invoke<lua::LuaFunctionPtr>(std::string("bool")));
  LuaFuncManager::dispatchCustomEvent("text", std::string("go"));
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"text=go"}));  // the bool queue was already passed
  engine.Tick();
  EXPECT_EQ(Got(), (Lines{"bool=false"}));
}

// A listener that posts its own event again is served once per pass, up to
// kDeliveryPasses in a frame; the frame then ends and the event waits.
TEST_F(LuaFuncManagerTest, ListenerPostingToItsOwnQueueIsServedUpToThePassCapThenNextFrame) {
  LuaFuncManager* m = AddManager();
  state.DoString(R"(
    AGAIN = function(p)
      GOT[#GOT + 1] = p
      ZuFramework.LuaFuncManager.dispatchCustomEvent("again", p)
    end
  )");
  m->addCustomListener("again", state.GetFunction("AGAIN"));
  LuaFuncManager::dispatchCustomEvent("again", std::string("x"));
  const auto passes = static_cast<std::size_t>(LuaFuncManager::kDeliveryPasses);
  engine.Tick();
  // Each pass serves the one waiting event, which posts one successor, so the entries equal the
  // passes.
  EXPECT_EQ(Got().size(), passes);
  // The successor posted in the last pass is neither lost nor served; it waits.
  EXPECT_EQ(LuaFuncManager::PendingCount(), 1u);
  engine.Tick();
  // The cap counts afresh in each frame, so the waiting event starts another full round.
  EXPECT_EQ(Got().size(), passes);
}

TEST_F(LuaFuncManagerTest, ScriptsRegisterAndPostThroughTheRegisteredClass) {
  LuaFuncManager* m = AddManager();
  (void)m;
  state.DoString(R"(
    local M = ZuFramework.LuaFuncManager
    M.Instance:addCustomListener("s", record("s"))
    M.Instance:addCustomListener("gone", record("gone"))
    M.Instance:removeCustomListener("gone")
    M.dispatchCustomEvent("s", true)
    M.dispatchCustomEvent("s", "text")
    M.dispatchCustomEvent("gone", "x")
  )");
  engine.Tick();
  // The Lua type picks the queue: true goes to the bools and "text" to the texts. "gone" was
  // removed before delivery, so its event is dropped.
  EXPECT_EQ(Got(), (Lines{"s=true", "s=text"}));
}

// The thread that runs the test and the engine's frames.
std::thread::id g_mainThread;
// Lua C function that returns one boolean. g_mainThread must be set before a listener calls it.
int OnMainThread(lua_State* L) {
  lua_pushboolean(L, std::this_thread::get_id() == g_mainThread);
  return 1;
}

TEST_F(LuaFuncManagerTest, EightThreadsOfTenThousandEventsArriveInOrderInOneFrame) {
  // Listen is not used in this test: it would overwrite the global LAST, where check keeps the
  // last index per queue and thread.
  LuaFuncManager* m = AddManager();
  g_mainThread = std::this_thread::get_id();
  state.RegisterGlobal("onMainThread", &OnMainThread);
  // Payload "<thread>:<index>" on the byte and text queues, true on the bool
  // queue; kinds cycle per index. The listener checks each thread's order per
  // queue, that no queue comes back after a later one started and that every
  // listener runs on the main thread.
  state.DoString(R"(
    COUNT, BAD, PHASE = 0, 0, 0
    LAST = {}
    local function check(kind, p)
      if kind < PHASE or not onMainThread() then BAD = BAD + 1 end
      PHASE = kind
      COUNT = COUNT + 1
      if p == true then return end
      local t, i = string.match(p, "^(%d+):(%d+)$")
      local key = kind .. ":" .. t
      i = tonumber(i)
      if LAST[key] ~= nil and LAST[key] >= i then BAD = BAD + 1 end
      LAST[key] = i
    end
    ON_BYTES = function(p) check(1, p) end
    ON_BOOL = function(p) check(2, p) end
    ON_TEXT = function(p) check(3, p) end
  )");
  m->addCustomListener("bytes", state.GetFunction("ON_BYTES"));
  m->addCustomListener("bool", state.GetFunction("ON_BOOL"));
  m->addCustomListener("text", state.GetFunction("ON_TEXT"));

  constexpr int kThreads = 8;
  constexpr int kEach = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        std::string p = std::to_string(t) + ":" + std::to_string(i);
        // Of 10000 indexes, 3334 go to bytes and 3333 each to bools and texts. Within one queue a
        // thread's indexes still rise, for example 0, 3, 6 for bytes, which is what check relies
        // on.
        switch (i % 3) {
          case 0:
            LuaFuncManager::dispatchCustomEvent("bytes", lua::Bytes(p.begin(), p.end()));
            break;
          case 1:
            LuaFuncManager::dispatchCustomEvent("bool", true);
            break;
          default:
            LuaFuncManager::dispatchCustomEvent("text", p);
        }
      }
    });
  }
  // All posting ends before the tick, so the pending count is exact and one frame has to deliver
  // everything.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(LuaFuncManager::PendingCount(), static_cast<std::size_t>(kThreads * kEach));
  engine.Tick();
  // Reads a Lua global as a number; the guard restores the stack top, so the pushed value does not
  // stay behind.
  auto count = [&](const char* name) {
    lua_State* L = state.L();
    lua::detail::TopGuard guard{L, lua_gettop(L)};
    state.PushGlobal(name);
    return lua::Stack<int>::Get(L, -1);
  };
  // 8 times 10000 is 80000. Bool payloads carry no index, so a lost one would show only in this
  // total.
  EXPECT_EQ(count("COUNT"), kThreads * kEach);
  EXPECT_EQ(count("BAD"), 0);
  EXPECT_EQ(LuaFuncManager::PendingCount(), 0u);
}

}  // namespace
}  // namespace ZuFramework
