// The logger plugin from real LuaJIT scripts: added by its class table,
// started, a player logged in, lines logged, and those lines descrambled
// from the player's folder; without a key, the error and no file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/console.h"
#include "engine/game_object.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/wait.h"
#include "logger_test_support.h"
#include "lua/coroutines.h"
#include "lua/lua.h"
#include "tessel/logger/register.h"
#include "tessel/logger/zu_logger_plugin.h"

namespace Zuvanti::Tessel::Logger {
namespace {

namespace fs = std::filesystem;

// An empty type that only gives ClassBuilder a class to bind, so that scripts get
// Tests.Console.Log and can write to the engine's console.
struct ConsoleProbe {};

// Each test calls Start first, choosing whether a key exists, then drives the plugin through Lua
// chunks and engine frames.
class LoggerLuaTest : public testing::LoggerTest {
 protected:
  // The kit's types and Lua classes are registered before the logger's, which derive from them.
  // The key, if wanted, is written before the kit boots.
  void Start(bool withKey) {
    Core::RegisterTypes(registry);
    RegisterTypes(registry);
    Core::TesselPluginMgr::SetTypeRegistry(&registry);
    if (withKey) WriteKey();
    BootKit();
    engine.Tick(0.1);
    state = std::make_unique<lua::LuaState>();
    Core::RegisterLuaApi(*state);
    RegisterLuaApi(*state);
    lua::ClassBuilder<ConsoleProbe>(*state, "Tests.Console").StaticMethod("Log", [](const std::string& text) {
      engine::Console::Log(text);
    });
    state->Start();
  }
  // Closes the Lua state first, while the registry, the scripts and the base fixture still exist.
  ~LoggerLuaTest() override { state.reset(); }

  // Runs a chunk; false, with the message kept in lastError, when it fails.
  bool Lua(const std::string& chunk) {
    // A successful chunk leaves lastError as it was, so it may still hold an earlier chunk's
    // message.
    std::string error = fixtures::RunChunk(*state, chunk);
    if (!error.empty()) lastError = error;
    return error.empty();
  }
  // Frames until the writer has ended the file it writes now and opened
  // the next.
  void StepUntilWriting(const std::string& name, ZuLogManager& manager) {
    // Gives up after 50 frames, and the final assertion then reports the name reached. Waiting for
    // the idle writer after each tick lets it finish that frame's work before the name is read
    // again. A failed ASSERT leaves only this helper, not the calling test.
    for (int i = 0; i < 50 && manager.writingFileName() != name; ++i) {
      engine.Tick(0.1);
      ASSERT_TRUE(fixtures::WaitFor([&] { return manager.isWriterWaiting(); }));
    }
    ASSERT_EQ(manager.writingFileName(), name);
  }

  di::TypeRegistry registry;
  fixtures::BindingScripts scripts;
  std::unique_ptr<lua::LuaState> state;
  std::string lastError;
};

// The clock is fixed before the script runs, so both files carry the hour 2024031508 and only the
// suffix moves from _01 to _02.
TEST_F(LoggerLuaTest, AScriptsLinesReachThePlayersFolder) {
  Start(true);
  Core::ZuTimeUtils::SetUtcClock([] { return std::int64_t{1710491400000}; });  // 2024-03-15 08:30 UTC
  // The chunk leaves plugin global on purpose of reuse: the later ForceUploadAllLogs chunk finds
  // it by that name.
  ASSERT_TRUE(Lua(R"(
    local ctx = Zuvanti.Tessel.Core.TesselContext.Instance
    plugin = ctx:AddPlugin(Zuvanti.Tessel.Logger.ZuLoggerPlugin)
    assert(getmetatable(plugin) == Zuvanti.Tessel.Logger.ZuLoggerPlugin, "the plugin shows its own class")
    assert(rawequal(ctx:GetPlugin(Zuvanti.Tessel.Logger.ZuLoggerPlugin), plugin))
    ctx:StartUp()
    ctx:OnGamePlayerLogin("u1", { Platform = "android" })
    Tests.Console.Log("hello from lua")
    Tests.Console.Log("\u{4E2D}\u{6587} too")
  )")) << lastError;
  auto plugin = Core::TesselContext::Instance()->GetPlugin<ZuLoggerPlugin>();
  ASSERT_NE(plugin, nullptr);
  auto manager = plugin->logManager();
  ASSERT_NE(manager, nullptr);
  StepUntilWriting("2024031508_01.qz", *manager);
  ASSERT_TRUE(Lua("plugin:ForceUploadAllLogs()")) << lastError;  // flushes and ends the file
  StepUntilWriting("2024031508_02.qz", *manager);
  const std::string text = testing::ReadDescrambled(Logs() / "u1" / "2024031508_01.qz");
  // The escaped bytes are the UTF-8 form of U+4E2D and U+6587. Searching for both lines as one
  // string also checks their order and that nothing stands between them.
  EXPECT_NE(text.find("hello from lua\n\xE4\xB8\xAD\xE6\x96\x87 too\n"), std::string::npos) << text;
  EXPECT_EQ(testing::LogFileNames(Logs()), std::vector<std::string>{}) << "nothing without an owner";
  // The window's end equals the fixed clock value, in milliseconds.
  EXPECT_EQ(manager->uploadWindow().uploadTimeEnd, 1710491400000);
}

TEST_F(LoggerLuaTest, WithoutAKeyTheScriptGetsTheErrorAndNoFileIsWritten) {
  Start(false);
  EXPECT_FALSE(Lua(R"(
    local ctx = Zuvanti.Tessel.Core.TesselContext.Instance
    ctx:AddPlugin(Zuvanti.Tessel.Logger.ZuLoggerPlugin)
  )"));
  EXPECT_NE(lastError.find("client-log key is missing"), std::string::npos) << lastError;
  // Although AddPlugin raised an error, GetPlugin still has to return the plugin here, and its
  // start-up, login and upload calls must all succeed without a key.
  ASSERT_TRUE(Lua(R"(
    local ctx = Zuvanti.Tessel.Core.TesselContext.Instance
    local plugin = ctx:GetPlugin(Zuvanti.Tessel.Logger.ZuLoggerPlugin)
    ctx:StartUp()
    ctx:OnGamePlayerLogin("u1")
    plugin:ForceUploadAllLogs()
    Tests.Console.Log("not kept")
  )")) << lastError;
  // Twenty frames of 0.1 seconds give a writer the chance to create the folder before its absence
  // is checked.
  engine.RunFrames(20, 0.1);
  EXPECT_FALSE(fs::exists(Logs()));
}

}  // namespace
}  // namespace Zuvanti::Tessel::Logger
