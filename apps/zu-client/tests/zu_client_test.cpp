// zu-client: option parsing and the run from boot to quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client_app.h"
#include "client_options.h"
#include "engine/console.h"
#include "launch/zu_launch_manager.h"

namespace {

using client::ClientOptions;
using client::ParseClientOptions;

TEST(ZuClientOptions, ParsesEveryFlag) {
  ClientOptions o;
  std::string error;
  ASSERT_TRUE(ParseClientOptions({"--data", "/tmp/d", "--content", "/tmp/c", "--virtual-clock", "--fps", "30",
                                  "--frames", "300", "--seconds", "2.5"},
                                 o, error))
      << error;
  EXPECT_EQ(o.dataPath, "/tmp/d");
  EXPECT_EQ(o.contentPath, "/tmp/c");
  EXPECT_TRUE(o.virtualClock);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.frames, 300);
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.failOnError);
  ASSERT_TRUE(ParseClientOptions({"--fail-on-error", "--frame-pace", "0.005"}, o, error)) << error;
  EXPECT_TRUE(o.failOnError);
  EXPECT_EQ(o.framePace, 0.005);
}

TEST(ZuClientOptions, RefusesBadInputWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--fps", "0"}, "--fps needs"},
      {{"--fps", "fast"}, "--fps needs"},
      {{"--frames", "-1"}, "--frames needs"},
      {{"--frames", "1.5"}, "--frames needs"},
      {{"--seconds", "x"}, "--seconds needs"},
      {{"--data"}, "--data needs a value"},
      {{"--data", ""}, "--data needs a folder"},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--frame-pace", "-1"}, "--frame-pace needs"},
  };
  for (const auto& c : cases) {
    ClientOptions o;
    std::string error;
    EXPECT_FALSE(ParseClientOptions(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(ZuClientOptions, HelpNamesEveryFlag) {
  ClientOptions o;
  std::string error;
  ASSERT_TRUE(ParseClientOptions({"--help"}, o, error));
  EXPECT_TRUE(o.help);
  std::string help = client::ClientHelpText();
  for (const char* flag : {"--data", "--content", "--virtual-clock", "--fps", "--frames", "--seconds",
                           "--fail-on-error", "--frame-pace", "--help"}) {
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
  }
}

std::vector<std::string> g_log;

struct QuitWatcher : engine::Component {
  void OnApplicationQuit() override { g_log.push_back("quit"); }
  void OnDestroy() override { g_log.push_back("destroy"); }
};

class ZuClientRun : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    dir_ = std::filesystem::temp_directory_path() / ("zu-client-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ZuClientRun, RunsTheFramesThenQuitsTheWayTheEngineDoes) {
  ClientOptions o;
  o.dataPath = dir_ / "data";
  o.virtualClock = true;
  o.frames = 300;
  std::string scene;
  auto summary = client::RunClient(o, nullptr, [&](engine::Engine& e) {
    e.AddLoadHook(engine::LoadTiming::AfterFirstScene, [&] {
      scene = engine::Engine::Current()->activeSceneName();
      engine::GameObject::Create("Watcher")->AddComponent<QuitWatcher>();
    });
  });
  EXPECT_EQ(summary.frames, 300);
  EXPECT_NEAR(summary.gameSeconds, 5.0, 1e-9);
  EXPECT_FALSE(summary.quitByApplication);
  EXPECT_EQ(scene, client::kFirstScene);
  EXPECT_EQ(g_log, (std::vector<std::string>{"quit", "destroy"}));
  EXPECT_TRUE(std::filesystem::is_directory(o.dataPath));
  EXPECT_EQ(engine::Engine::Current(), nullptr);
}

TEST_F(ZuClientRun, StopsAtTheTimeLimitOrWhenTheApplicationQuits) {
  ClientOptions o;
  o.dataPath = dir_ / "data";
  o.virtualClock = true;
  o.fps = 60;
  o.seconds = 1.0;
  auto summary = client::RunClient(o);
  EXPECT_EQ(summary.frames, 60);

  o.seconds.reset();  // no limit: only the application's quit ends it
  summary = client::RunClient(o, nullptr, [](engine::Engine& e) {
    e.AddLoadHook(engine::LoadTiming::AfterFirstScene, [] {
      struct QuitLater : engine::Component {
        void Update() override {
          if (engine::Time::frameCount() == 9) engine::Engine::Current()->Quit();
        }
      };
      engine::GameObject::Create("Q")->AddComponent<QuitLater>();
    });
  });
  EXPECT_TRUE(summary.quitByApplication);
  EXPECT_EQ(summary.frames, 10);
}

TEST_F(ZuClientRun, MissingContentFolderIsAnError) {
  ClientOptions o;
  o.dataPath = dir_ / "data";
  o.contentPath = dir_ / "no-such-content";
  o.virtualClock = true;
  o.frames = 1;
  EXPECT_THROW(client::RunClient(o), std::runtime_error);
}

TEST_F(ZuClientRun, CountsTheErrorsLoggedAndSaysSoInTheSummary) {
  ClientOptions o;
  o.dataPath = dir_ / "data";
  o.virtualClock = true;
  o.frames = 3;
  // Without content the launch's scripts cannot start: that is logged.
  auto summary = client::RunClient(o, nullptr, [](engine::Engine& e) {
    e.AddLoadHook(engine::LoadTiming::AfterFirstScene, [] { engine::Console::Error("one more"); });
  });
  EXPECT_GE(summary.errorsLogged, 1);
  const std::string line = client::SummaryLine(summary);
  EXPECT_NE(line.find("3 frames"), std::string::npos) << line;
  EXPECT_NE(line.find(std::to_string(summary.errorsLogged) + " errors logged"), std::string::npos) << line;
}

TEST_F(ZuClientRun, FirstSceneHoldsTheLaunchObject) {
  ClientOptions o;
  o.dataPath = dir_ / "data";
  o.virtualClock = true;
  o.frames = 1;
  bool found = false;
  client::RunClient(o, nullptr, [&](engine::Engine& e) {
    e.AddLoadHook(engine::LoadTiming::AfterFirstScene, [&] {
      auto* launch = engine::GameObject::Find(client::kLaunchObject);
      found = launch != nullptr && launch->GetComponent<ZuFramework::ZuLaunchManager>() != nullptr &&
              launch->persistent();
    });
  });
  EXPECT_TRUE(found);
}

}  // namespace
