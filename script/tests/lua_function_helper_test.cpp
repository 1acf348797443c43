/*
 * Drives LuaFunctionHelper with real Lua functions compiled in the fixture's own state and checks
 * that a failing script never throws into the C++ caller. Each test builds a function from source
 * text, runs it through Call or Invoke, and then looks at what is left behind: globals asserted in
 * Lua, the stored exception, and the error lines of the captured log. The stored exception is
 * static and is replaced or cleared by the next call, so it has to be read straight after the call
 * under test.
 */
#include "script/lua_function_helper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/engine.h"
#include "fixtures/logger_state_test.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"

namespace ZuFramework {
namespace {

class LuaFunctionHelperTest : public testing::LoggerStateTest {
 protected:
  void SetUp() override {
    LoggerStateTest::SetUp();
    // The exception is held statically, so one left by an earlier test would still be there
    // without this reset.
    LuaFunctionHelper::SetCaughtException(nullptr);
  }
  // Compiles the expression by assigning it to the global F and fetching that global. The next
  // call overwrites F, so an earlier function stays reachable only through the pointer returned
  // for it.
  lua::LuaFunctionPtr Function(const std::string& code) {
    state.DoString("F = " + code);
    return state.GetFunction("F");
  }
  // Counts over everything captured so far and resets nothing, so expected numbers are totals for
  // the test.
  int ErrorLines() const {
    int n = 0;
    for (const auto& line : capture->lines())
      if (line.level == ZuLogLevel::ERROR) ++n;
    return n;
  }
  // An exception_ptr gives no access to its message, so it is rethrown and caught here. The result
  // is empty when nothing is stored.
  std::string Caught() const {
    try {
      if (auto e = LuaFunctionHelper::CaughtException()) std::rethrow_exception(e);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  engine::Engine engine;
  lua::LuaState state;
};

TEST_F(LuaFunctionHelperTest, NoFunctionAndReleasedFunctionAreSkipped) {
  LuaFunctionHelper::Call(nullptr);
  LuaFunctionHelper::Call(nullptr, 1);
  LuaFunctionHelper::Call(nullptr, true, 2.5);
  LuaFunctionHelper::Call(nullptr, 1, 2, 3);
  // Sets a global as soon as it runs, so CALLED still being nil at the end proves that the
  // released function was skipped.
  auto f = Function("function() CALLED = true end");
  f->Release();
  LuaFunctionHelper::Call(f, 1);
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
  EXPECT_EQ(ErrorLines(), 0);
  state.DoString("assert(CALLED == nil)");
}

TEST_F(LuaFunctionHelperTest, EveryArityPassesItsArguments) {
  // select('#', ...) gives the number of arguments passed, so N catches an extra or lost argument
  // that the joined text might hide.
  auto f = Function("function(...) N = select('#', ...); A = table.concat({...}, ',') end");
  LuaFunctionHelper::Call(f);
  state.DoString("assert(N == 0)");
  LuaFunctionHelper::Call(f, 7);
  state.DoString("assert(N == 1 and A == '7')");
  LuaFunctionHelper::Call(f, 1, std::string("x"));
  state.DoString("assert(N == 2 and A == '1,x')");
  LuaFunctionHelper::Call(f, 1.5f, 2.0, 3.0);
  state.DoString("assert(N == 3 and A == '1.5,2,3')");
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
}

TEST_F(LuaFunctionHelperTest, LuaErrorIsCaughtLoggedAndKeptUntilTheNextGoodCall) {
  auto bad = Function("function(x) error('bad value ' .. tostring(x)) end");
  EXPECT_NO_THROW(LuaFunctionHelper::Call(bad, 7));
  ASSERT_NE(LuaFunctionHelper::CaughtException(), nullptr);
  // Searched for as a part, because Lua's error() puts the chunk name and line in front of the
  // message.
  EXPECT_NE(Caught().find("bad value 7"), std::string::npos);
  EXPECT_THROW(std::rethrow_exception(LuaFunctionHelper::CaughtException()), lua::LuaException);
  ASSERT_EQ(ErrorLines(), 1);
  std::string line = capture->lines().back().text;
  EXPECT_NE(line.find("[Zu][LuaFunctionHelper]"), std::string::npos) << line;
  EXPECT_NE(line.find("bad value 7"), std::string::npos) << line;

  auto good = Function("function() end");
  LuaFunctionHelper::Call(good);
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
}

TEST_F(LuaFunctionHelperTest, InvokeGivesTheResultOrItsDefault) {
  auto twice = Function("function(x) return x * 2 end");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((LuaFunctionHelper::Invoke<int, int>(twice, 21)), 42);
  auto fails = Function("function(x) error('no') end");
  EXPECT_EQ((LuaFunctionHelper::Invoke<int, int>(fails, 21)), 0);
  EXPECT_NE(LuaFunctionHelper::CaughtException(), nullptr);
  // A null function gives the default as well, and it clears the exception that the failing call
  // just before it had stored.
  EXPECT_EQ((LuaFunctionHelper::Invoke<int, int>(nullptr, 21)), 0);
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
  auto text = Function("function(x) return 'not a number' end");
  EXPECT_EQ((LuaFunctionHelper::Invoke<int, int>(text, 1)), 0);  // a result that does not convert
  EXPECT_NE(LuaFunctionHelper::CaughtException(), nullptr);

  auto yes = Function("function(t) return true end");
  auto table = state.NewTable();
  EXPECT_EQ((LuaFunctionHelper::Invoke<lua::LuaTablePtr, std::optional<bool>>(yes, table)), true);
  // With an optional result a failed call can be told apart from a script that returned false.
  EXPECT_EQ((LuaFunctionHelper::Invoke<lua::LuaTablePtr, std::optional<bool>>(fails, table)), std::nullopt);

  auto pick = Function("function(a, b) return b end");
  auto other = state.NewTable();
  auto picked =
      LuaFunctionHelper::Invoke<lua::LuaTablePtr, lua::LuaTablePtr, lua::LuaTablePtr>(pick, table, other);
  ASSERT_NE(picked, nullptr);
  // Both tables are empty and look alike, so only identity shows that the second argument came
  // back.
  EXPECT_TRUE(picked->RefersTo(*other));
  EXPECT_EQ(
      (LuaFunctionHelper::Invoke<lua::LuaTablePtr, lua::LuaTablePtr, lua::LuaTablePtr>(fails, table, other)),
      nullptr);
}

// The function being called asks its owner to drop it.
lua::LuaFunctionPtr g_disposed;
// A plain C function has no captured state, so the function to drop reaches it through g_disposed.
// Returning 0 tells Lua that there are no results.
int DisposeFromLua(lua_State*) {
  LuaFunctionHelper::Dispose(g_disposed);
  return 0;
}

TEST_F(LuaFunctionHelperTest, DisposeDuringTheCallSkipsTheRelease) {
  state.RegisterGlobal("disposeMe", &DisposeFromLua);
  g_disposed = Function("function() disposeMe() end");
  LuaFunctionHelper::Call(g_disposed);
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
  EXPECT_TRUE(g_disposed->IsAlive());  // it was being called
  // No call is running now, so the same Dispose does release the function.
  LuaFunctionHelper::Dispose(g_disposed);
  EXPECT_TRUE(g_disposed->IsReleased());
  EXPECT_NO_THROW(LuaFunctionHelper::Dispose(g_disposed));  // released before
  EXPECT_NO_THROW(LuaFunctionHelper::Dispose(nullptr));
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
  // The global would otherwise outlive the fixture's Lua state and keep a reference into it.
  g_disposed.reset();
}

}  // namespace
}  // namespace ZuFramework
