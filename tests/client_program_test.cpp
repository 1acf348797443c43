// The built programs as a user runs them: zu-content builds a content source,
// zu-client runs it from a working folder with relative paths (the default
// data folder included), against a loopback configuration server, and is
// stopped by signals. Exit statuses and the lines a user reads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/client_source.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ChildOptions;
using fixtures::ChildProcess;
using fixtures::WriteFile;

// Loads the built-in "Items", then, when the test names a server, the
// server's manifest and "Items" from it. Other switches come from the
// environment too, so one content serves every test.
constexpr const char* kMainScript = R"(
local function say(text) ZuFramework.ZuLoggerInterface.Log(2, "[probe] " .. text) end
function OnApplicationQuit() say("quit") end
function main()
  local loader = ZuFramework.ConfigFileLoader.Instance
  loader:LoadLocalConfig("Items", function(name, data) say("built-in " .. name .. " " .. tostring(data)) end)
  local root = os.getenv("ZU_TEST_CONFIG_ROOT")
  if root then
    loader:InitializeParams(root, "ConfigManifest_r1.json", { "Items" }, 10)
    loader:LoadManifest(function(ok)
      say("manifest " .. tostring(ok))
      loader:LoadConfigs({ "Items" }, false,
        function(all) say("batch " .. tostring(all)) end,
        function(name, data, fromRemote)
          say("config " .. name .. " " .. tostring(data) .. " remote " .. tostring(fromRemote))
        end, true)
    end)
  end
  if os.getenv("ZU_TEST_LOOP") then
    say("looping")
    while true do end
  end
  if os.getenv("ZU_TEST_FIFO") then
    -- Opening a pipe that nobody writes blocks inside C, where no hook runs.
    say("blocking")
    io.open(os.getenv("ZU_TEST_FIFO"), "r")
  end
end
if os.getenv("ZU_TEST_NO_MAIN") then main = nil end
)";

const std::string kSettings = fixtures::ClientSettings();

class ClientProgramTest : public ::testing::Test {
 protected:
  // One content for the suite, built into a working folder of each test as
  // "content", so the client is given the relative path.
  static void SetUpTestSuite() {
    s_source = std::make_unique<fixtures::TempFolder>();
    const fs::path source = s_source->path();
    fixtures::WriteClientSource(source, kMainScript, kSettings, {.appId = "programs"});
    WriteFile(source / "config/Items.json", "[1, 2, 3]");
  }
  static void TearDownTestSuite() { s_source.reset(); }

  void SetUp() override {
    auto [status, output] =
        ChildProcess::Run(ZU_CONTENT_TOOL, {"build", s_source->path().string(), "content"}, Here());
    ASSERT_EQ(status, 0) << output;
  }

  ChildOptions Here(std::map<std::string, std::string> environment = {}) const {
    return ChildOptions{work_.path(), std::move(environment)};
  }

  static inline std::unique_ptr<fixtures::TempFolder> s_source;
  fixtures::TempFolder work_;
};

TEST_F(ClientProgramTest, RelativeFoldersLoadBuiltInAndSavedConfigurationAcrossTwoRuns) {
  fixtures::TempFolder serverRoot;
  WriteFile(serverRoot.path() / "Config/ConfigManifest_r1.json", R"({"Items.bytes": "Items_r1.bytes"})");
  WriteFile(serverRoot.path() / "Config/Items_r1.bytes", "[4, 5]");
  fixtures::ContentServer server(serverRoot.path());
  const ChildOptions options = Here({{"ZU_TEST_CONFIG_ROOT", server.Url("/Config")}});

  // Each run ends on SIGINT once its batch is done: a clean stop.
  for (const char* fromServer : {"true", "false"}) {
    SCOPED_TRACE(std::string("configuration from the server: ") + fromServer);
    ChildProcess client(ZU_CLIENT_PROGRAM, {"--content", "content"}, options);
    ASSERT_TRUE(client.WaitForOutput("[probe] batch")) << client.output();
    client.Signal(SIGINT);
    EXPECT_EQ(client.Wait(), 0) << client.output();
    const std::string output = client.output();
    EXPECT_NE(output.find("[probe] built-in Items [1, 2, 3]"), std::string::npos) << output;
    EXPECT_NE(output.find("[probe] manifest true"), std::string::npos) << output;
    EXPECT_NE(output.find(std::string("[probe] config Items [4, 5] remote ") + fromServer), std::string::npos)
        << output;
    EXPECT_NE(output.find("[probe] batch true"), std::string::npos) << output;
    EXPECT_EQ(output.find("remote host"), std::string::npos) << output;
    EXPECT_NE(output.find("clean exit"), std::string::npos) << output;
  }
  // The second run read the copies the first one saved in ./zu-data.
  EXPECT_EQ(server.Hits("/Config/Items_r1.bytes"), 1);
  EXPECT_EQ(server.Hits("/Config/ConfigManifest_r1.json"), 1);
  EXPECT_TRUE(fs::is_regular_file(work_.path() / "zu-data/Config/Items_r1.bytes"));
}

TEST_F(ClientProgramTest, ScriptStuckInALoopIsInterruptedBySigint) {
  ChildProcess client(ZU_CLIENT_PROGRAM, {"--content", "content"}, Here({{"ZU_TEST_LOOP", "1"}}));
  ASSERT_TRUE(client.WaitForOutput("[probe] looping")) << client.output();
  client.Signal(SIGINT);
  // The script raised "interrupted", the quit reached the scripts, and the
  // status says a signal had to stop them.
  EXPECT_EQ(client.Wait(), 128 + SIGINT) << client.output();
  const std::string output = client.output();
  EXPECT_NE(output.find("LuaException: interrupted"), std::string::npos) << output;
  EXPECT_NE(output.find("[probe] quit"), std::string::npos) << output;
  EXPECT_NE(output.find("the scripts were interrupted"), std::string::npos) << output;
}

// A main thread blocked in C code cannot be interrupted: a second signal ends
// the process, and without one the watchdog does once its last wait is over.
TEST_F(ClientProgramTest, BlockedClientEndsAtTheSecondSignalOrAfterTheInterruptFailed) {
  const fs::path fifo = work_.path() / "never-written";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (bool secondSignal : {true, false}) {
    SCOPED_TRACE(secondSignal ? "second signal" : "one signal");
    ChildProcess client(ZU_CLIENT_PROGRAM, {"--content", "content"}, Here({{"ZU_TEST_FIFO", fifo.string()}}));
    ASSERT_TRUE(client.WaitForOutput("[probe] blocking")) << client.output();
    client.Signal(SIGTERM);
    ASSERT_TRUE(client.WaitForOutput("interrupting them")) << client.output();
    if (secondSignal) client.Signal(SIGINT);
    EXPECT_EQ(client.Wait(), secondSignal ? 128 + SIGINT : 128 + SIGTERM) << client.output();
    const bool watchdogEnded = client.output().find("still does not end") != std::string::npos;
    EXPECT_EQ(watchdogEnded, !secondSignal) << client.output();
    EXPECT_EQ(client.output().find("[probe] quit"), std::string::npos);
  }
}

TEST_F(ClientProgramTest, ExitStatusAndMessageForEachWayARunCannotGoOn) {
  fs::create_directories(work_.path() / "empty");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    int status;
    const char* says;
    const char* neverSays;
  };
  const Case cases[] = {
      {"no content", {}, {}, 2, "no content was given", nullptr},
      {"frame rate out of range",
       {"--content", "content", "--fps", "20000"},
       {},
       2,
       "at most 10000",
       nullptr},
      {"missing content folder", {"--content", "missing"}, {}, 1, "does not exist", nullptr},
      {"data folder that cannot be written",
       {"--content", "content", "--data", "/proc"},
       {},
       1,
       "the data folder /proc cannot be written",
       "filesystem_error"},
      {"content without main",
       {"--content", "content", "--seconds", "2", "--fail-on-error"},
       {{"ZU_TEST_NO_MAIN", "1"}},
       1,
       "Lua function not found: main",
       nullptr},
      {"content the scripts never start in",
       {"--content", "empty", "--seconds", "1", "--fail-on-error"},
       {},
       1,
       "not a clean exit",
       "Lua function not found: OnApplicationQuit"},
  };
  for (const auto& c : cases) {
    auto [status, output] = ChildProcess::Run(ZU_CLIENT_PROGRAM, c.args, Here(c.environment));
    EXPECT_EQ(status, c.status) << c.name << "\n" << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.name << "\n" << output;
    if (c.neverSays != nullptr) {
      EXPECT_EQ(output.find(c.neverSays), std::string::npos) << c.name << "\n" << output;
    }
  }
}

TEST_F(ClientProgramTest, ContentToolRefusesWhatCannotRunWithStatusAndReason) {
  fs::create_directories(work_.path() / "empty-source");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"build", "empty-source", "out"}, 1, "is empty"},
      {{"build", s_source->path().string(), (s_source->path() / "out").string()},
       1,
       "lies inside the source"},
      {{"build", s_source->path().string(), "out", "--timestamp", ""}, 2, "--timestamp needs a text"},
      {{"build", s_source->path().string(), "out", "--lua-scripts", "nowhere"}, 1, "nowhere does not exist"},
  };
  for (const auto& c : cases) {
    auto [status, output] = ChildProcess::Run(ZU_CONTENT_TOOL, c.args, Here());
    EXPECT_EQ(status, c.status) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
  }
  EXPECT_FALSE(fs::exists(work_.path() / "out"));
}

}  // namespace
