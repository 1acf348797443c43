#include "lua/lua.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/console.h"
#include "engine/engine.h"
#include "lua_test_support.h"
#include "tasks/main_thread_check.h"

namespace {

using lua::testing::ScriptFolder;

TEST(LuaStateTest, OpensStandardLibrariesAndJit) {
  ScriptFolder scripts;
  lua::LuaState state;
  state.DoString("assert(string and table and math and io and os and debug and coroutine and jit and bit)");
  state.DoString("v = jit.version");
  EXPECT_NE(state.GetTable("jit"), nullptr);
}

TEST(LuaStateTest, ClassesRegisterBeforeTheBaseScriptRuns) {
  ScriptFolder scripts;
  lua::LuaState state;
  struct Probe {
    static int Answer() { return 42; }
  };
  lua::ClassBuilder<Probe>(state, "ZuFramework.Probe").StaticMethod("Answer", &Probe::Answer);
  EXPECT_FALSE(state.started());
  state.Start();
  EXPECT_TRUE(state.started());
  state.DoString(
      "assert(ZuFramework.Probe.Answer() == 42); assert(UpdateBeat and LateUpdateBeat and FixedUpdateBeat)");
}

// The state belongs to the thread that ticks the engine; a call from a worker
// stops the process in a build with the main-thread checks.
TEST(LuaStateTest, ACallFromAWorkerFiresTheMainThreadCheck) {
  if (!tasks::kMainThreadChecks) GTEST_SKIP() << "built without ZU_MAIN_THREAD_CHECKS";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScriptFolder scripts;
  engine::Engine engine;  // binds this thread as the main thread
  lua::LuaState state;
  state.DoString("x = 1");
  auto fromWorker = [&state] {
    std::thread worker([&state] { state.DoString("x = 2"); });
    worker.join();
  };
  EXPECT_DEATH(fromWorker(), "main-thread check failed: DoString called on thread");
}

TEST(LuaStateTest, RequireReadsThroughTheFileSource) {
  ScriptFolder scripts;
  scripts.Write("Game/Core/Util.lua", "return { value = 7, name = ... }");
  lua::LuaState state;
  auto module = state.Require("Game.Core.Util");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->Get<int>("value"), 7);
  EXPECT_EQ(module->Get<std::string>("name"), "Game.Core.Util");
}

TEST(LuaStateTest, RequireOfAModuleOnlyOnDiskFails) {
  ScriptFolder scripts;
  // Reachable through Lua's own path and C path, but not through the source.
  ScriptFolder::WriteAt(scripts.root() / "disk" / "onlydisk.lua", "return 1");
  lua::LuaState state;
  state.DoString("package.path = '" + (scripts.root() / "disk" / "?.lua").string() + ";' .. package.path");
  state.DoString("package.cpath = '" + (scripts.root() / "disk" / "?.so").string() + ";' .. package.cpath");
  try {
    state.Require("onlydisk");
    FAIL() << "require found a file behind the source";
  } catch (const lua::LuaException& e) {
    EXPECT_NE(e.message().find("module 'onlydisk' not found"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("no file 'onlydisk.lua' in the script file source"), std::string::npos);
  }
}

TEST(LuaStateTest, ReplacedFileSourceServesEveryRead) {
  struct Memory : lua::FileSource {
    std::optional<std::string> ReadFile(std::string_view name) override {
      reads.emplace_back(name);
      if (name == "Mem/A.lua") return std::string("return 'from memory'");
      return std::nullopt;
    }
    std::vector<std::string> reads;
  };
  auto memory = std::make_shared<Memory>();
  lua::FileSource::SetCurrent(memory);
  {
    lua::LuaState state;
    state.DoString("result = require('Mem.A')");
    EXPECT_EQ(state.GetTable("_G")->Get<std::string>("result"), "from memory");
    EXPECT_THROW(state.DoFile("Missing.lua"), lua::LuaException);
  }
  EXPECT_EQ(memory->reads, (std::vector<std::string>{"Mem/A.lua", "Missing.lua"}));
  lua::FileSource::SetCurrent(nullptr);
}

TEST(LuaStateTest, FileSourceRefusesNamesOutsideItsFolders) {
  ScriptFolder scripts;
  ScriptFolder::WriteAt(scripts.root() / "secret.lua", "return 1");
  EXPECT_FALSE(scripts.source().ReadFile("../secret.lua"));
  EXPECT_FALSE(scripts.source().ReadFile((scripts.root() / "secret.lua").string()));
  scripts.Write("ok.lua", "return 2");
  EXPECT_TRUE(scripts.source().ReadFile("ok.lua"));
  EXPECT_TRUE(scripts.source().FindFile("ok"));  // ".lua" appended
}

TEST(LuaStateTest, FileSourceRecordsScriptBundlesByName) {
  lua::FileSource source;
  source.AddSearchBundle("lua_game", nullptr);
  source.AddSearchBundle("lua_game", nullptr);
  source.AddSearchBundle("lua_ui", nullptr);
  EXPECT_EQ(source.searchBundles().size(), 2u);
  source.ClearSearchBundle();
  EXPECT_TRUE(source.searchBundles().empty());
}

TEST(LuaStateTest, LuaErrorsInHostCallsCarryMessageAndTraceback) {
  ScriptFolder scripts;
  scripts.Write("Bad.lua",
                "local function inner() error('broken here') end\nfunction run() inner() end\nrun()");
  lua::LuaState state;
  try {
    state.DoFile("Bad.lua");
    FAIL();
  } catch (const lua::LuaException& e) {
    EXPECT_NE(e.message().find("Bad.lua:1: broken here"), std::string::npos) << e.message();
    EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
    EXPECT_NE(e.traceback().find("inner"), std::string::npos);
  }
  EXPECT_THROW(state.DoString("this is not lua"), lua::LuaException);
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST(LuaStateTest, GlobalsAndPreloads) {
  ScriptFolder scripts;
  lua::LuaState state;
  state.RegisterGlobal("Host.Util.twice", [](lua_State* L) {
    lua_pushnumber(L, 2 * luaL_checknumber(L, 1));
    return 1;
  });
  state.RegisterPreload("hostmod", [](lua_State* L) {
    lua_newtable(L);
    lua_pushstring(L, "yes");
    lua_setfield(L, -2, "loaded");
    return 1;
  });
  state.DoString("assert(Host.Util.twice(4) == 8); assert(require('hostmod').loaded == 'yes')");
  lua::RegisterFunction(state, "Host.add", [](int a, int b) { return a + b; });
  EXPECT_EQ(state.GetFunction("Host.add")->Invoke<int>(2, 3), 5);
}

// A registered C function may throw: the binding turns the exception into a
// Lua error with its message, and the script's own errors pass unchanged.
TEST(LuaStateTest, RegisteredGlobalsRaiseTheirExceptionsAsLuaErrors) {
  ScriptFolder scripts;
  lua::LuaState state;
  state.RegisterGlobal("fails", [](lua_State* L) -> int {
    if (lua_gettop(L) == 0) return luaL_error(L, "needs an argument");
    throw std::runtime_error(std::string("host refuses ") + lua_tostring(L, 1));
  });
  state.DoString(R"(
    local ok, err = pcall(fails, "x")
    assert(not ok and err == "host refuses x", tostring(err))
    ok, err = pcall(fails)
    assert(not ok and err:find("needs an argument"), tostring(err))
  )");
}

TEST(LuaStateTest, DottedLookupMissIsLoggedNotRaised) {
  ScriptFolder scripts;
  lua::LuaState state;
  engine::ConsoleCapture capture(false);
  state.DoString("A = { B = { f = function() return 1 end, n = 3 } }");
  EXPECT_NE(state.GetFunction("A.B.f"), nullptr);
  EXPECT_EQ(state.GetFunction("A.B.missing"), nullptr);
  EXPECT_EQ(state.GetFunction("A.B.n"), nullptr);  // not a function
  EXPECT_EQ(state.GetFunction("A.B.n.deeper"), nullptr);
  EXPECT_EQ(state.GetFunction("Nope"), nullptr);
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "A.B.missing"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "Nope"));
}

TEST(LuaStateTest, FullCollectionFreesUnreachableObjects) {
  ScriptFolder scripts;
  lua::LuaState state;
  state.DoString("big = {} for i = 1, 100000 do big[i] = { i } end");
  state.DoString("big = nil");
  int before = lua_gc(state.L(), LUA_GCCOUNT, 0);
  state.Collect();
  EXPECT_LT(lua_gc(state.L(), LUA_GCCOUNT, 0), before / 2);
}

TEST(LuaStateTest, DisposeReleasesEveryReference) {
  ScriptFolder scripts;
  auto state = std::make_unique<lua::LuaState>();
  state->DoString("function f() return 1 end");
  auto f = state->GetFunction("f");
  auto t = state->NewTable();
  ASSERT_TRUE(f->IsAlive());
  state->Dispose();
  EXPECT_TRUE(state->disposed());
  EXPECT_FALSE(f->IsAlive());
  EXPECT_FALSE(t->IsAlive());
  EXPECT_THROW(f->Call(), std::logic_error);
  EXPECT_THROW(state->DoString("x = 1"), std::logic_error);
  state.reset();
  f->Release();  // after the state is gone: nothing to do, nothing breaks
}

}  // namespace
