// The logger plugin's hooks and the log manager's shell on a booted kit:
// player login and logout, the pull hooks and the upload window, the forced
// upload, pause and resume, the scramble key's setting, and Destroy.
#include <gtest/gtest.h>

#include <string>

#include "engine/preferences.h"
#include "fixtures/wait.h"
#include "logger_test_support.h"
#include "proto/logsrv_api.pb.h"
#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_logger_plugin.h"

namespace Zuvanti::Tessel::Logger {
namespace {

namespace proto = zuvanti::tessel::proto;
using engine::Preferences;

// Calls the hooks of the plugin and the context directly and reads back the log manager's window,
// triggers, player and stored preferences. The fixture writes the key, boots the kit, runs one
// frame and then adds the plugin, so a TEST_F begins with an initialised manager but no writer
// until OnStartUp is called. Two plain TESTs need no manager: one runs ZuTrigger waits on the
// engine's clock, the other feeds key resources to ZuLoggerConfig. Effects that leave no state
// behind are checked by counting console lines.
class ManagerTest : public testing::LoggerTest {
 protected:
  ManagerTest() {
    // The key file comes before the boot and the plugin, because the configuration is read during
    // that set-up and Initialize throws when the key is missing.
    WriteKey();
    BootKit();
    engine.Tick();  // plugins are initialised from the first frame on
    ctx = Core::TesselContext::Instance();
    plugin = ctx->AddPlugin<ZuLoggerPlugin>();
    manager = plugin->logManager();
  }
  // The "(absent)" default keeps a key that was never written apart from one stored as empty text.
  std::string Stored(const char* key) { return Preferences::GetString(key, "(absent)"); }
  // Both fields start as "stale", so a hook that leaves one untouched fails the test instead of
  // passing as empty.
  proto::LogSrvPullReq PullRequest() {
    proto::LogSrvPullReq req;
    req.set_uid("stale");
    req.set_platform("stale");
    auto hook = plugin->OnTesselPullParam(req);
    EXPECT_TRUE(hook.IsCompleted());
    return req;
  }

  // Not owned. LoggerTest's destructor resets the kit after the members of this fixture are gone.
  Core::TesselContext* ctx = nullptr;
  std::shared_ptr<ZuLoggerPlugin> plugin;
  std::shared_ptr<ZuLogManager> manager;
};

TEST_F(ManagerTest, ANewUidSetsTheTriggerAndEveryLoginIsStored) {
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->loginStatuesChangeTrigger.IsSet());
  ctx->OnGamePlayerLogin("u1", Core::TesselExtraParams{{"Platform", "android"}, {"Environment", "qa"}});
  EXPECT_TRUE(manager->loginStatuesChangeTrigger.IsSet());
  EXPECT_EQ(Stored(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLAYER_UID), "u1");
  EXPECT_EQ(Stored(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_ENV), "qa");

  // Without a renewal the slot would still hold the trigger set by the first login, and the next
  // check could not tell the two logins apart.
  manager->loginStatuesChangeTrigger.Renew();  // as the writer does
  // "Environment" is left out here, so the stored "qa" has to be overwritten with empty text and
  // not kept.
  ctx->OnGamePlayerLogin("u1", Core::TesselExtraParams{{"Platform", "ios"}});
  EXPECT_FALSE(manager->loginStatuesChangeTrigger.IsSet()) << "the same uid is no change";
  EXPECT_EQ(Stored(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLATFORM), "ios") << "stored again";
  EXPECT_EQ(Stored(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_ENV), "") << "a missing entry is empty";
  EXPECT_EQ(manager->player().gamePlatform, "ios");

  ctx->OnGamePlayerLogout();
  EXPECT_FALSE(manager->player().gamePlayerUID.has_value());
  EXPECT_FALSE(manager->loginStatuesChangeTrigger.IsSet());
  EXPECT_EQ(Stored(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLAYER_UID), "u1")
      << "a logout keeps what is stored";
  // The stored uid is still "u1" at this point, so the change is judged against the current
  // player, which the logout cleared, and not against the preferences.
  ctx->OnGamePlayerLogin("u1");
  EXPECT_TRUE(manager->loginStatuesChangeTrigger.IsSet()) << "after a logout the same uid is a change";
}

TEST_F(ManagerTest, ThePullRequestCarriesThePlayerOrEmptyText) {
  proto::LogSrvPullReq before = PullRequest();
  EXPECT_EQ(before.uid(), "");
  EXPECT_EQ(before.platform(), "");
  ctx->OnGamePlayerLogin("u2");
  proto::LogSrvPullReq after = PullRequest();
  EXPECT_EQ(after.uid(), "u2");
  EXPECT_EQ(after.platform(), "") << "no extras: no platform";
  EXPECT_EQ(manager->player().gameEnvironment, "");
}

TEST_F(ManagerTest, AnEnabledWindowIsStoredWholeAndAnythingElseClosesIt) {
  // The trigger in place now: the uploader renews the slot once it wakes.
  manager->uploadFilesTrigger.Renew();  // the constructor sets it for the first check
  std::shared_ptr<ZuTrigger> trigger = manager->uploadFilesTrigger.Get();
  proto::LogSrvPullRsp open;
  open.mutable_clientlogcfg()->set_enabled(true);
  // Both ends are UTC epoch milliseconds: 06:00 to 08:00 on 2024-03-15, 7200000 ms apart.
  open.mutable_clientlogcfg()->set_logtimestart(1710482400000);
  open.mutable_clientlogcfg()->set_logtimeend(1710489600000);
  // The hook runs off the main thread here, so storing the window and setting the trigger must
  // both work from a pool thread.
  tasks::Task<void> fromPool = tasks::RunOnPool([&] { return plugin->OnTesselPullRsp(open); });
  ASSERT_TRUE(fixtures::WaitFor([&] { return fromPool.IsCompleted(); }));
  EXPECT_EQ(manager->uploadWindow().uploadTimeStart, 1710482400000);
  EXPECT_EQ(manager->uploadWindow().uploadTimeEnd, 1710489600000);
  EXPECT_TRUE(trigger->IsSet());

  manager->uploadFilesTrigger.Renew();
  trigger = manager->uploadFilesTrigger.Get();
  // The copy keeps its start and end times, so the cleared flag alone has to close the window.
  proto::LogSrvPullRsp disabled = open;
  disabled.mutable_clientlogcfg()->set_enabled(false);
  for (const proto::LogSrvPullRsp& closing : {proto::LogSrvPullRsp(), disabled}) {
    // Opens a window first, so the zeros below come from this round's reply and not from the round
    // before.
    manager->SetUploadWindow(1, 2);
    plugin->OnTesselPullRsp(closing);
    EXPECT_EQ(manager->uploadWindow().uploadTimeStart, 0);
    EXPECT_EQ(manager->uploadWindow().uploadTimeEnd, 0);
    EXPECT_FALSE(trigger->IsSet());
  }
}

TEST_F(ManagerTest, AForcedUploadAsksForTheLastDayOnTheKitsClock) {
  Core::ZuTimeUtils::SetUtcClock([] { return std::int64_t{1710493198000}; });
  plugin->ForceUploadAllLogs();
  // A day is 24 * 60 * 60 * 1000 = 86400000 ms, so the window opens at 1710406798000, 08:59:58 on
  // the day before.
  EXPECT_EQ(manager->uploadWindow().uploadTimeStart, 1710493198000 - 86400000);
  EXPECT_EQ(manager->uploadWindow().uploadTimeEnd, 1710493198000);
  EXPECT_TRUE(manager->forceUploadAllLogsTrigger.IsSet());
  // OnStartUp was not called, so no writer is there to take this request and it is still set.
  EXPECT_TRUE(manager->forceWriteToNewFileTrigger.IsSet());
  EXPECT_FALSE(manager->flushToFileTrigger.HasTrigger()) << "no file open: the flush is dropped";
  EXPECT_EQ(CountContaining("[ZuLoggerPlugin] Force upload all logs requested"), 1u);
}

TEST_F(ManagerTest, APauseFlushesAndAResumeDoesNot) {
  // A flush is seen here only by its log line, so the level is opened to DEBUG before the pause.
  Core::ZuLogger::SetLevel(Core::ZuLogLevel::DEBUG);
  engine.SimulatePause(true);
  EXPECT_EQ(CountContaining("[ZuLogManager] Flush"), 1u);
  engine.SimulatePause(false);
  EXPECT_EQ(CountContaining("[ZuLogManager] Flush"), 1u);
}

TEST_F(ManagerTest, DestroyStopsTheUploaderWithoutAWriter) {
  // With no writer started, Destroy still has to cancel the token and stop the receiver, and must
  // not report a worker that did not finish.
  manager->Destroy();
  EXPECT_TRUE(manager->cts()->IsCancellationRequested());
  EXPECT_FALSE(manager->logReceiver()->isReceiving());
  EXPECT_EQ(CountContaining("did not finish"), 0u);
}

TEST_F(ManagerTest, DestroyBetweenFilesDoesNotWaitForTheMainThread) {
  plugin->OnStartUp();
  // The writer now waits for the main thread (the stored uid, then a name);
  // Destroy holds that thread, so the writer must end without it.
  ASSERT_TRUE(fixtures::WaitFor([&] { return manager->isWriterWaiting(); }));
  plugin->Destroy();
  // No frame runs between Destroy and this check, so the writer must have ended by the time
  // Destroy returned.
  EXPECT_TRUE(manager->hasWriterEnded());
  EXPECT_EQ(CountContaining("[ZuLogManager] worker end"), 1u);
  EXPECT_EQ(CountContaining("did not finish"), 0u);
}

TEST(LoggerTrigger, FinishedWaitsLeaveNothingOnTheTriggers) {
  engine::Engine engine;
  auto never = std::make_shared<ZuTrigger>();
  auto later = std::make_shared<ZuTrigger>();
  std::vector<std::shared_ptr<ZuTrigger>> both;
  both.push_back(never);
  both.push_back(later);
  // The rounds share the same two triggers: a timed-out wait that stayed registered would make the
  // count 2 in the second round.
  for (int i = 0; i < 100; ++i) {
    tasks::Task<int> wait = ZuTrigger::WaitAny(both, 0.05);
    EXPECT_EQ(never->waiterCount(), 1u);
    // One frame of 0.1 s outlasts the 0.05 s limit, so the wait ends with -1 and neither trigger
    // is set.
    engine.Tick(0.1);
    ASSERT_TRUE(wait.IsCompleted());
    EXPECT_EQ(wait.Result(), -1) << "the engine's clock ran out";
  }
  EXPECT_EQ(never->waiterCount(), 0u);
  tasks::Task<int> wait = ZuTrigger::WaitAny(both, 10.0);
  // Only the first Set reports a change. It completes the wait without a frame, and the result is
  // the position of `later` in the list, 1.
  EXPECT_TRUE(later->Set());
  EXPECT_FALSE(later->Set());
  ASSERT_TRUE(wait.IsCompleted());
  EXPECT_EQ(wait.Result(), 1);
  EXPECT_EQ(never->waiterCount(), 0u);
  tasks::Task<int> already = ZuTrigger::WaitAny(both);
  EXPECT_TRUE(already.IsCompleted()) << "a set trigger ends a wait at once";
}

TEST(LoggerConfig, TheKeyMustBeThirtyTwoHexadecimalCharacters) {
  struct Case {
    const char* resource;  // null: no resource
    const char* error;
  };
  // The last three rows fail in different ways: 31 characters, 32 characters ending in a "g", and
  // a number instead of text.
  const Case cases[] = {
      {nullptr, "client-log key is missing"},
      {R"({"other": 1})", "client-log key is missing"},
      {"not json", "not readable JSON"},
      {R"({"logSecretKey": "5f3c9a17e2d84b60a1c7f09e3b6d284"})", "must be 32 hexadecimal characters"},
      {R"({"logSecretKey": "5f3c9a17e2d84b60a1c7f09e3b6d284g"})", "must be 32 hexadecimal characters"},
      {R"({"logSecretKey": 5})", "must be 32 hexadecimal characters"},
  };
  for (const Case& c : cases) {
    fixtures::TempFolder temp;
    engine::Engine engine(engine::EngineOptions()
                              .WithPersistentDataPath(temp.path() / "data")
                              .WithContentPath(temp.path() / "content"));
    if (c.resource)
      fixtures::WriteFile(temp.path() / "content" / "Resources" / "ZuLoggerConfig.json", c.resource);
    // Initialize keeps what it has already set up, so each case has to start from a reset
    // configuration.
    ZuLoggerConfig::ResetForTests();
    try {
      ZuLoggerConfig::Initialize();
      ADD_FAILURE() << "accepted " << (c.resource ? c.resource : "(none)");
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.error), std::string::npos) << what;
      // The first eight characters are enough to catch a message that quotes the value, even in
      // part.
      EXPECT_EQ(what.find("5f3c9a17"), std::string::npos) << "the value is never shown: " << what;
    }
    EXPECT_EQ(ZuLoggerConfig::LOG_SECRET_KEY(), "");
  }
  ZuLoggerConfig::ResetForTests();
}

TEST_F(ManagerTest, TheFolderIsSetOnceAndTheKeyReadFromTheBuild) {
  EXPECT_EQ(ZuLoggerConfig::LOG_STORAGE_DIR(), (temp.path() / "data" / "Logs").string());
  EXPECT_EQ(ZuLoggerConfig::LOG_SECRET_KEY(), testing::kTestKey);
  // A second Initialize after the data path has moved must keep the first folder, so the log
  // folder cannot change while the module runs.
  engine::Application::SetPersistentDataPath(temp.path() / "elsewhere");
  ZuLoggerConfig::Initialize();
  EXPECT_EQ(ZuLoggerConfig::LOG_STORAGE_DIR(), (temp.path() / "data" / "Logs").string());
  for (const auto& line : console.lines()) EXPECT_EQ(line.message.find(testing::kTestKey), std::string::npos);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Logger
