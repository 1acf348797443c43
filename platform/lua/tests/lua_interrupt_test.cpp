// Interrupting scripts that do not return: a watchdog thread arms the
// interrupt once the script is known to be inside its loop.
#include "lua/interrupt.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "lua/lua.h"
#include "lua_test_support.h"

namespace {

using lua::testing::ScriptFolder;

std::promise<void>* g_entered = nullptr;

// started(): the script is about to enter its loop.
int Started(lua_State*) {
  if (g_entered != nullptr) {
    g_entered->set_value();
    g_entered = nullptr;
  }
  return 0;
}

class LuaInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override { lua::Interrupt::SetReachCompiledLoops(true); }
  void TearDown() override {
    lua::Interrupt::Disarm();
    lua::Interrupt::SetReachCompiledLoops(false);
  }

  // Runs the chunk, arming the interrupt from another thread once the chunk
  // called started(); the error message of the failed run.
  static std::string RunInterrupted(lua::LuaState& state, const std::string& chunk) {
    std::promise<void> entered;
    std::future<void> inLoop = entered.get_future();
    g_entered = &entered;
    std::thread watchdog([&inLoop] {
      inLoop.wait();
      lua::Interrupt::Arm();
    });
    std::string message = "(the chunk returned)";
    try {
      state.DoString(chunk, "=stuck");
    } catch (const lua::LuaException& e) {
      message = e.message();
    }
    watchdog.join();
    return message;
  }
};

TEST_F(LuaInterruptTest, ScriptsThatNeverReturnRaiseInterrupted) {
  const struct {
    const char* name;
    const char* chunk;
  } cases[] = {
      {"compiled empty loop", "started() while true do end"},
      {"compiled arithmetic loop", "started() local x = 0 while true do x = x + 1 end"},
      {"interpreted loop", "jit.off() started() while true do end"},
      {"loop that catches errors", "started() while true do pcall(function() while true do end end) end"},
  };
  for (const auto& c : cases) {
    ScriptFolder scripts;
    lua::LuaState state;
    state.RegisterGlobal("started", &Started);
    EXPECT_NE(RunInterrupted(state, c.chunk).find("interrupted"), std::string::npos) << c.name;

    // Back in the host, the interrupt is over: the same state runs scripts again.
    EXPECT_FALSE(lua::Interrupt::armed()) << c.name;
    state.DoString("answer = 6 * 7");
    state.PushGlobal("answer");
    EXPECT_EQ(lua_tointeger(state.L(), -1), 42) << c.name;
    lua_pop(state.L(), 1);
  }
}

TEST_F(LuaInterruptTest, NestedHostCallsStayInterruptedUntilTheOutermostReturns) {
  ScriptFolder scripts;
  lua::LuaState state;
  state.RegisterGlobal("started", &Started);
  // The host function called from Lua runs Lua again; the inner failure must
  // not end the interrupt while the outer loop is still running.
  state.RegisterGlobal("nested", [](lua_State* L) -> int {
    lua::LuaState* self = lua::LuaState::From(L);
    try {
      self->DoString("while true do end", "=inner");
    } catch (const lua::LuaException&) {
    }
    return 0;
  });
  const std::string message = RunInterrupted(state, "started() while true do nested() end");
  EXPECT_NE(message.find("interrupted"), std::string::npos) << message;
  EXPECT_FALSE(lua::Interrupt::armed());
}

TEST_F(LuaInterruptTest, StateMadeWhileArmedIsInterruptedToo) {
  ScriptFolder scripts;
  lua::Interrupt::Arm();
  lua::LuaState state;
  EXPECT_THROW(state.DoString("local n = 0 for i = 1, 10 do n = n + i end"), lua::LuaException);
  EXPECT_NO_THROW(state.DoString("local n = 0 for i = 1, 10 do n = n + i end"));
}

}  // namespace
