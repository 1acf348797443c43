/*
 * Takes the component that hosts the Lua VM through its life: waking, InitStart, restarts, calls
 * in both directions, and Close. A test writes a package from in-memory files and adds the host,
 * which then has a VM but has run no script; InitStart brings in the base library, the entry
 * script, its main function and the looper. Scripts leave their results in globals, which the
 * fixture reads back from the Lua stack. Script files come through the loader, normally from the
 * package and only if its version list names them. After Close, calls that need the VM throw
 * std::logic_error.
 */
#include "script/lua_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/lua_config.h"
#include "engine/asset_bundle.h"
#include "fixtures/script_host_fixture.h"
#include "lua/lua_exception.h"
#include "lua/stack.h"

namespace ZuFramework {
namespace {

using testing::ScriptFiles;

// The entry script records what it saw; "main" records that it ran.
const char* kZuMain = R"(
ORDER = ORDER or {}
ORDER[#ORDER + 1] = "zu_main:" .. tostring(ZU_VIEW_SCRIPT_LAYOUT_TYPE) .. ":base=" .. tostring(UpdateBeat ~= nil)
function main()
  ORDER[#ORDER + 1] = "main"
  if not BEAT_ADDED then
    BEAT_ADDED = true
    UpdateBeat:Add(function() FRAMES = (FRAMES or 0) + 1 end)
  end
end
)";

// The length is given because the data contains zero bytes; built from the literal alone, the
// string would end at the first zero and hold a single byte.
const std::string kPbBytes("\x0a\x00\x12\x03\x00\xff\x00", 7);

// Maps package paths to contents. The broken module raises an error when it is loaded, and the
// binary file checks that bytes pass through unchanged.
ScriptFiles DefaultFiles() {
  return {{"ZuMain/zu_main.lua", kZuMain},
          {"Game/Util.lua", "return { answer = 42 }"},
          {"Game/Broken.lua", "error('broken module')"},
          {"Proto/game.pb.bytes", kPbBytes}};
}

class LuaManagerTest : public testing::ScriptHostTest {
 protected:
  // Follows the order that the host needs: the package is written, the host is added and wakes,
  // and only then do scripts run. Tests that look at the state between these steps do them by
  // hand.
  LuaManager* Started(const ScriptFiles& files = DefaultFiles()) {
    Package(files);
    LuaManager* host = AddHost();
    host->InitStart();
    return host;
  }
  // The order list the scripts wrote.
  std::vector<std::string> Order(LuaManager* host) {
    // "ORDER or {}" gives an empty text when no script has run yet, so this also works on a host
    // that has only woken.
    host->LuaState()->DoString("ORDER_TEXT = table.concat(ORDER or {}, ',')");
    return Split(Global<std::string>(host, "ORDER_TEXT"));
  }
  // Pushes the global and reads it from the top of the stack. The guard was given the height from
  // before the push, so that the value does not stay on the stack, even if the conversion throws.
  template <class T>
  T Global(LuaManager* host, const char* name) {
    lua_State* L = host->LuaState()->L();
    lua::detail::TopGuard guard{L, lua_gettop(L)};
    host->LuaState()->PushGlobal(name);
    return lua::Stack<T>::Get(L, -1);
  }
  // Leaves the loop through the break after the last part. For "a,b" it takes "a", moves start to
  // 2, finds no further comma, and substr then takes the rest, "b". An empty text never enters the
  // loop and gives an empty list rather than one empty string.
  static std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (!text.empty()) {
      std::size_t comma = text.find(',', start);
      out.push_back(text.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return out;
  }
};

TEST_F(LuaManagerTest, WakeRunsNoScriptAndInitStartRunsBaseThenEntryThenMainThenLooper) {
  Package(DefaultFiles());
  LuaManager* host = AddHost();
  ASSERT_EQ(LuaManager::Instance(), host);
  EXPECT_TRUE(Order(host).empty());  // no script ran at wake
  // UpdateBeat comes with the base library, so its absence shows that waking has not loaded that
  // library.
  host->LuaState()->DoString("BASE_BEFORE = tostring(UpdateBeat ~= nil)");
  EXPECT_EQ(Global<std::string>(host, "BASE_BEFORE"), "false");
  EXPECT_EQ(host->looper(), nullptr);

  host->InitStart();
  // The entry script already saw the layout type and UpdateBeat, so both are in place before it
  // runs.
  EXPECT_EQ(Order(host), (std::vector<std::string>{"zu_main:MODULE_FIRST:base=true", "main"}));
  ASSERT_NE(host->looper(), nullptr);
  // Suspended Lua functions resume on this component's routines.
  host->LuaState()->DoString("coroutine.start(function() coroutine.step(2); STEPPED = true end)");
  // Three frames are enough for coroutine.step(2) to resume, and they give the three beats counted
  // below.
  engine.RunFrames(3);
  EXPECT_EQ(Global<int>(host, "FRAMES"), 3);  // the looper fires UpdateBeat every frame
  EXPECT_TRUE(Global<bool>(host, "STEPPED"));
  host->DoFile("Game/Util");  // files run through the loader too
}

TEST_F(LuaManagerTest, RestartMainRunsEntryAndMainAgainInTheSameVm) {
  LuaManager* host = Started();
  lua::LuaState* vm = host->LuaState();
  lua::LuaLooper* looper = host->looper();
  // Both globals are set between the runs. The second run of the entry script has to see CHANGED,
  // which shows that RestartMain neither makes a new VM nor sets the value again.
  host->LuaState()->DoString("ZU_VIEW_SCRIPT_LAYOUT_TYPE = 'CHANGED'; KEPT = 'yes'");
  engine.RunFrames(1);

  host->RestartMain();
  EXPECT_EQ(Order(host), (std::vector<std::string>{"zu_main:MODULE_FIRST:base=true", "main",
                                                   "zu_main:CHANGED:base=true", "main"}));
  EXPECT_EQ(host->LuaState(), vm);
  EXPECT_EQ(Global<std::string>(host, "KEPT"), "yes");
  EXPECT_EQ(host->looper(), looper);
  EXPECT_EQ(launch->GetComponents<lua::LuaLooper>().size(), 1u);
  engine.RunFrames(2);
  // One frame before the restart and two after it. A second looper would beat twice in each later
  // frame and give 1 + 2 * 2 = 5. The BEAT_ADDED check in main keeps the listener itself from
  // being added twice.
  EXPECT_EQ(Global<int>(host, "FRAMES"), 3);  // still one looper: one beat a frame
}

TEST_F(LuaManagerTest, ModulesOfTheHostRequireInTheStartedState) {
  LuaManager* host = Started();
  EXPECT_TRUE(LuaConfig::Instance()->openLuaSocket);  // the settings leave it false
  // A failed assert leaves DoString as an exception, and REQUIRED is set only after the last
  // check. cjson.safe returns nil for bad input where cjson raises an error, and lpeg's match
  // returns the position after the match, so 2 for one letter. mime.core is only looked up in
  // package.preload and is not loaded here.
  host->LuaState()->DoString(R"(
    local cjson = require("cjson")
    assert(cjson == package.loaded["cjson"] and cjson.encode({1, 2}) == "[1,2]")
    local safe = require("cjson.safe")
    assert(safe ~= cjson and safe.decode("{") == nil)
    assert(require("lpeg").match(require("lpeg").P("a"), "a") == 2)
    assert(require("struct").unpack("<i", require("struct").pack("<i", 7)) == 7)
    assert(type(require("pb").encode) == "function")
    assert(type(package.preload["mime.core"]) == "function")
    local socket = require("socket.core")
    assert(type(socket.gettime) == "function")
    REQUIRED = "all"
  )");
  EXPECT_EQ(Global<std::string>(host, "REQUIRED"), "all");
}

TEST_F(LuaManagerTest, LoaderNameRulesAndTheVersionList) {
  Package(DefaultFiles());
  // A file in the package folder that no manifest lists.
  fixtures::WriteFile(builtIn.path() / "files" / "Game" / "Unlisted.lua", "return 1");
  LuaManager* host = AddHost();
  LuaLoader* loader = host->loader();
  // An empty optional stands for a name that the loader cannot serve; ReadFile reports this by its
  // result and not by an exception.
  struct Case {
    const char* name;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"Game/Util", "return { answer = 42 }"},      // ".lua" appended
      {"Game/Util.lua", "return { answer = 42 }"},  // left as it is
      {"Proto/game.pb", kPbBytes},                  // read from ".pb.bytes"
      {"Proto/game.pb.bytes", std::nullopt},        // ".lua" appended: no such asset
      {"Game/Unlisted", std::nullopt},              // not in the version list
      {"Game/Missing", std::nullopt},
      {"../escape", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(loader->ReadFile(c.name), c.bytes) << c.name;
  EXPECT_TRUE(loader->beZip());

  // The same unlisted file, asked for through the VM, does become an error: a LuaException from
  // DoFile, and Lua's usual "not found" message from require.
  EXPECT_THROW(host->DoFile("Game/Unlisted"), lua::LuaException);
  host->LuaState()->DoString("OK, ERR = pcall(require, 'Game.Unlisted')");
  EXPECT_FALSE(Global<bool>(host, "OK"));
  EXPECT_NE(Global<std::string>(host, "ERR").find("module 'Game.Unlisted' not found"), std::string::npos);
}

TEST_F(LuaManagerTest, LoaderReadsThroughThePackagePathHook) {
  // Renames one file on its way into the package: what was given as Game/Util.lua is then read as
  // Alias/Util, with ".lua" appended by the loader as for other names.
  assetpkg::AssetPackage::AddManifestPathHook([](const std::string& path) -> std::optional<std::string> {
    if (path == "Game/Util.lua") return std::string("Alias/Util.lua");
    return std::nullopt;
  });
  Package(DefaultFiles());
  LuaManager* host = AddHost();
  EXPECT_EQ(host->loader()->ReadFile("Alias/Util"), "return { answer = 42 }");
  EXPECT_EQ(host->loader()->ReadFile("Alias/Other"), std::nullopt);
}

TEST_F(LuaManagerTest, ReadLuaStringChecksItsArgumentsAndReturnsExactBytes) {
  LuaManager* host = Started();
  // One failure each: an argument too many, none at all, a file that does not exist, and a table
  // where a string belongs. pcall keeps the errors in Lua, so that the text of each can be
  // compared.
  host->LuaState()->DoString(R"(
    OK2, ERR2 = pcall(__zu_readLuaString, "Game/Util", "extra")
    OK0, ERR0 = pcall(__zu_readLuaString)
    OKM, ERRM = pcall(__zu_readLuaString, "Game/Missing")
    OKT, ERRT = pcall(__zu_readLuaString, {})
    function readPb() return __zu_readLuaString("Proto/game.pb") end
  )");
  EXPECT_FALSE(Global<bool>(host, "OK2"));
  EXPECT_EQ(Global<std::string>(host, "ERR2"), "invalid arguments to method: __zu_readLuaString");
  EXPECT_EQ(Global<std::string>(host, "ERR0"), "invalid arguments to method: __zu_readLuaString");
  EXPECT_FALSE(Global<bool>(host, "OKM"));
  EXPECT_NE(Global<std::string>(host, "ERRM").find("Game/Missing"), std::string::npos);
  EXPECT_FALSE(Global<bool>(host, "OKT"));
  EXPECT_NE(Global<std::string>(host, "ERRT").find("string expected"), std::string::npos);

  // The missing file and the bad argument were logged; the argument count was not.
  int errors = 0;
  for (const auto& line : capture->lines()) {
    if (line.level != ZuLogLevel::ERROR) continue;
    ++errors;
    EXPECT_NE(line.text.find("[Zu][LuaManager]"), std::string::npos) << line.text;
  }
  EXPECT_EQ(errors, 2);

  auto readPb = host->GetFunction("readPb");
  ASSERT_NE(readPb, nullptr);
  // The seven bytes travel from the loader into a Lua string and back into C++. Handling them as a
  // C string at any point would cut them off after the first byte.
  std::string bytes = readPb->Invoke<std::string>();
  EXPECT_EQ(bytes, kPbBytes);
  EXPECT_EQ(bytes.size(), 7u);
}

TEST_F(LuaManagerTest, SearchBundlesLoseThePrefixAndReplaceEachOther) {
  LuaManager* host = Started();
  // Builds a bundle in memory with a single script in it, under the given name.
  auto make = [](const std::string& name) {
    engine::AssetBundleWriter writer;
    writer.Add("a.lua.bytes", engine::AssetType::TextAsset, "return 1");
    return engine::AssetBundle::LoadFromMemory(writer.Build(), name);
  };
  auto first = make("lua_game");
  auto second = make("lua_game");
  host->AddSearchBundle("lua_game", first);
  // Has the same name as the first, so it takes that one's place instead of standing beside it.
  host->AddSearchBundle("lua_game", second);
  host->AddSearchBundle("lua_ui_lua_x", make("lua_ui_lua_x"));
  const auto& bundles = host->loader()->searchBundles();
  // Two entries from three calls: "lua_game" is stored as "game", and "lua_ui_lua_x" loses "lua_"
  // in both places.
  ASSERT_EQ(bundles.size(), 2u);
  EXPECT_EQ(bundles.at("game"), second);
  EXPECT_EQ(bundles.count("ui_x"), 1u);                    // every occurrence of the prefix goes
  EXPECT_EQ(host->loader()->ReadFile("a"), std::nullopt);  // scripts never come from bundles
  host->ClearSearchBundle();
  EXPECT_TRUE(host->loader()->searchBundles().empty());

  // Added again after the clearing, so that the empty list below can only come from Restart.
  host->AddSearchBundle("lua_game", first);
  host->Restart();
  EXPECT_TRUE(host->loader()->searchBundles().empty());
}

TEST_F(LuaManagerTest, ErrorsOfDirectCallsReachTheCaller) {
  LuaManager* host = Started();
  host->LuaState()->DoString(R"(
    function fails() error("call failed") end
    function restartGame() RESTARTED = (RESTARTED or 0) + 1 end
  )");
  EXPECT_THROW(host->CallFunction("fails"), lua::LuaException);
  {
    engine::ConsoleCapture console(false);
    // A name without a function is only a warning here, whereas an error inside an existing
    // function reaches the caller as an exception.
    EXPECT_NO_THROW(host->CallFunction("noSuchFunction"));
    EXPECT_TRUE(console.Contains(engine::LogType::Warning, "noSuchFunction"));
  }
  EXPECT_EQ(host->GetFunction("noSuchFunction"), nullptr);
  try {
    host->DoLuaRequire("Game.Broken");
    FAIL() << "require of a failing module returned";
  } catch (const lua::LuaException& e) {
    EXPECT_NE(e.message().find("broken module"), std::string::npos);
  }
  EXPECT_THROW(host->DoLuaRequire("Game.Nowhere"), lua::LuaException);
  EXPECT_NO_THROW(host->DoLuaRequire("Game.Util"));

  // Hands over to the script's global restartGame. Unlike CallFunction with an unknown name, it
  // throws when that global is missing.
  host->RestartLua();
  EXPECT_EQ(Global<int>(host, "RESTARTED"), 1);
  host->LuaState()->DoString("restartGame = nil");
  EXPECT_THROW(host->RestartLua(), std::runtime_error);
}

TEST_F(LuaManagerTest, TablesTracebackAndGarbageCollection) {
  LuaManager* host = Started();
  auto table = host->NewTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Length(), 0u);
  table->Set("k", 1);
  EXPECT_EQ(table->Get<int>("k"), 1);
  auto trace = host->TraceBack();
  ASSERT_TRUE(trace.has_value());
  // rfind with position 0 can match only at the very start, so this tests that the text begins
  // with the phrase.
  EXPECT_EQ(trace->rfind("stack traceback:", 0), 0u);
  EXPECT_NO_THROW(host->LuaGC());
}

TEST_F(LuaManagerTest, FindFileSearchesTheSearchPathsWithDotsAsFolders) {
  LuaManager* host = Started();
  fixtures::TempFolder scripts;
  // The same name as a packaged script but with other contents, so the text read back later tells
  // which of the two sources was used.
  fixtures::WriteFile(scripts.path() / "Game" / "Util.lua", "return 1");
  host->loader()->AddSearchPath(scripts.path());
  // The dot becomes a folder separator and ".lua" is appended, so "Game.Util" is found as
  // Game/Util.lua below the search path.
  EXPECT_EQ(host->FindFile("Game.Util"), (scripts.path() / "Game/Util.lua").string());
  EXPECT_EQ(host->FindFile(""), std::nullopt);
  EXPECT_EQ(host->FindFile("Game.Nothing"), std::nullopt);

  // Read from the search paths instead of the package (the editor's simulation).
  host->loader()->SetBeZip(false);
  EXPECT_EQ(host->loader()->ReadFile("Game/Util"), "return 1");
  // The package does hold this file, so the empty result shows that the loader does not fall back
  // to the package in this mode.
  EXPECT_EQ(host->loader()->ReadFile("Proto/game.pb"), std::nullopt);
}

TEST_F(LuaManagerTest, ProfilerAttachDetachAttachRequiresTheModuleAgain) {
  LuaManager* host = Started();
  // Replaces the global require with one that counts requests for the profiler. It counts calls
  // and not loads, so a module that Lua already has in package.loaded is counted again.
  host->LuaState()->DoString(R"(
    REQUIRES = 0
    local plainRequire = require
    require = function(name)
      if name == "ZuLua.profiler" then REQUIRES = REQUIRES + 1 end
      return plainRequire(name)
    end
  )");
  host->DetachProfiler();  // none attached: nothing happens
  EXPECT_EQ(Global<int>(host, "REQUIRES"), 0);

  host->AttachProfiler();
  host->AttachProfiler();  // already attached
  EXPECT_EQ(Global<int>(host, "REQUIRES"), 1);
  EXPECT_TRUE(host->profilerAttached());
  // Takes the module from package.loaded instead of requiring it, because a require here would
  // raise the count under test. next(p.records) is not nil as soon as there is one record.
  host->LuaState()->DoString(R"(
    local function work() return 1 end
    for i = 1, 10 do work() end
    local p = package.loaded["ZuLua.profiler"]
    RUNNING = p.running
    RECORDED = next(p.records) ~= nil
  )");
  EXPECT_TRUE(Global<bool>(host, "RUNNING"));
  EXPECT_TRUE(Global<bool>(host, "RECORDED"));

  host->DetachProfiler();
  EXPECT_FALSE(host->profilerAttached());
  // The module is still in package.loaded after the detach; it has stopped and its records are
  // empty.
  host->LuaState()->DoString(R"(
    local p = package.loaded["ZuLua.profiler"]
    RUNNING = p.running
    RECORDED = next(p.records) ~= nil
  )");
  EXPECT_FALSE(Global<bool>(host, "RUNNING"));
  EXPECT_FALSE(Global<bool>(host, "RECORDED"));

  host->AttachProfiler();
  // Detaching made the host forget the module, so this attach requires it again, unlike the second
  // attach in a row above, which added nothing to the count.
  EXPECT_EQ(Global<int>(host, "REQUIRES"), 2);
  host->DetachProfiler();
}

TEST_F(LuaManagerTest, EveryOperationFailsCleanlyAfterClose) {
  LuaManager* host = Started();
  host->Close();
  // The plain accessors answer null on a closed host, while the operations below throw.
  EXPECT_EQ(host->LuaState(), nullptr);
  EXPECT_EQ(host->loader(), nullptr);
  EXPECT_EQ(host->looper(), nullptr);
  EXPECT_TRUE(launch->GetComponents<lua::LuaLooper>().empty());
  EXPECT_THROW(host->InitStart(), std::logic_error);
  EXPECT_THROW(host->RestartMain(), std::logic_error);
  EXPECT_THROW(host->RestartLua(), std::logic_error);
  // main existed until the close, so the exception comes from the missing VM and not from an
  // unknown name.
  EXPECT_THROW(host->GetFunction("main"), std::logic_error);
  EXPECT_THROW(host->CallFunction("main"), std::logic_error);
  EXPECT_THROW(host->NewTable(), std::logic_error);
  EXPECT_THROW(host->DoLuaRequire("Game.Util"), std::logic_error);
  EXPECT_THROW(host->DoFile("Game/Util"), std::logic_error);
  EXPECT_THROW(host->FindFile("Game.Util"), std::logic_error);
  EXPECT_THROW(host->AddSearchBundle("lua_game", nullptr), std::logic_error);
  EXPECT_THROW(host->ClearSearchBundle(), std::logic_error);
  EXPECT_THROW(host->LuaGC(), std::logic_error);
  EXPECT_THROW(host->TraceBack(), std::logic_error);
  EXPECT_THROW(host->AttachProfiler(), std::logic_error);
  // Detaching and Restart are the exceptions among these calls: they accept a closed host without
  // throwing.
  EXPECT_NO_THROW(host->DetachProfiler());
  EXPECT_NO_THROW(host->Restart());
  engine.RunFrames(2);  // nothing of the closed VM runs any more
}

TEST_F(LuaManagerTest, ScriptsReachTheHostThroughItsRegisteredClass) {
  LuaManager* host = Started();
  // Runs the host's methods from inside its own VM, so lm:CallFunction enters Lua again while this
  // script is still running. An assert that fails, or an error in one of the calls, leaves
  // DoString and fails the test; PINGS shows that the call reached a function of the same VM.
  host->LuaState()->DoString(R"(
    local M = ZuFramework.LuaManager
    local lm = M.Instance
    assert(lm == M.Instance and tostring(lm):find("ZuFramework.LuaManager"))
    function ping() PINGS = (PINGS or 0) + 1 end
    lm:CallFunction("ping")
    assert(lm:GetFunction("ping") ~= nil)
    local t = lm:NewTable()
    assert(type(t) == "table" and next(t) == nil)
    lm:DoLuaRequire("Game.Util")
    assert(lm:FindFile("") == nil)
    assert(type(lm:TraceBack()) == "string")
    lm:LuaGC()
    lm:AttachProfiler()
    lm:DetachProfiler()
    lm:ClearSearchBundle()
    assert(lm.LuaState ~= nil)
  )");
  EXPECT_EQ(Global<int>(host, "PINGS"), 1);
}

TEST_F(LuaManagerTest, CloseFromAScriptForgetsTheVmAtOnceAndClosesItNextFrame) {
  LuaManager* host = Started();
  // The script asking for the close is running in that very VM, and control still has to return
  // through it. So the host drops its pointer at once, and the VM itself must stay until the
  // script has ended.
  host->LuaState()->DoString("ZuFramework.LuaManager.Instance:Close()");
  EXPECT_EQ(host->LuaState(), nullptr);
  EXPECT_THROW(host->CallFunction("main"), std::logic_error);
  engine.RunFrames(3);
  // Checked only after some frames, since the looper need not be gone at the moment Close returns
  // to the script.
  EXPECT_TRUE(launch->GetComponents<lua::LuaLooper>().empty());
}

}  // namespace
}  // namespace ZuFramework
