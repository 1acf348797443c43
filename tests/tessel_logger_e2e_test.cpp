// The service-platform kit end to end on the virtual clock: real LuaJIT
// scripts add the logger plugin and start the kit against the log-service
// stub; the device is verified and the session logs in; a player login moves
// the open ownerless file into the player's folder; the pull reply's window
// uploads the finished file (refused once, then accepted); the application's
// quit ends the session worker, the writer and the uploader, and nothing more
// is sent. No line and no
// file shows the application secret or the access token.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "lua/file_source.h"
#include "lua/lua.h"
#include "proto/logsrv_api.pb.h"
#include "tessel/logger/register.h"
#include "tessel/logger/tests/logger_service_test_support.h"

namespace Zuvanti::Tessel::Logger {
namespace {

namespace fs = std::filesystem;
namespace pb = zuvanti::tessel::proto;
using fixtures::StubReply;
using testing::kUploadRoute;

constexpr std::int64_t kHalfPastEight = 1710491400000;  // 2024-03-15 08:30:00 UTC
constexpr std::int64_t kEight = 1710489600000;
constexpr const char* kToken = "tok+en/9==";

struct ConsoleProbe {};

StubReply Message(const google::protobuf::MessageLite& message) {
  return StubReply::Message(message);
}

class KitEndToEnd : public testing::UploadServiceTest {
 protected:
  KitEndToEnd() {
    pb::LogSrvVerifyDeviceIDRsp verified;
    verified.set_verifyresult(pb::DeviceVerifyResultNew);
    verified.set_deviceid("dev-1");
    stub.Script("/verify_device", {Message(verified)});
    pb::LogSrvLoginRsp login;
    login.mutable_head()->set_code(0);
    login.set_accesstoken(kToken);
    stub.Script("/login", {Message(login)});
    pb::LogSrvPullRsp pull;
    pull.mutable_head()->set_code(0);
    pull.mutable_clientlogcfg()->set_enabled(true);
    pull.mutable_clientlogcfg()->set_logtimestart(kEight);
    pull.mutable_clientlogcfg()->set_logtimeend(kEight + 3599999);
    stub.Script("/pull", {Message(pull)});
    pb::LogSrvClientLogReportRsp refused, accepted;
    refused.mutable_head()->set_code(1);
    accepted.mutable_head()->set_code(0);
    stub.Script(kUploadRoute, {Message(refused), Message(accepted)});

    Core::RegisterTypes(registry);
    RegisterTypes(registry);
    Core::TesselPluginMgr::SetTypeRegistry(&registry);
    source->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
    lua::FileSource::SetCurrent(source);
    BootService(kHalfPastEight);
    state = std::make_unique<lua::LuaState>();
    Core::RegisterLuaApi(*state);
    RegisterLuaApi(*state);
    lua::ClassBuilder<ConsoleProbe>(*state, "Tests.Console")
        .StaticMethod("Log", [](const std::string& text) { engine::Console::Log(text); })
        .StaticMethod("Error", [](const std::string& text, const std::string& stack) {
          engine::Console::Write(engine::LogType::Error, text, stack);
        });
    state->Start();
  }
  ~KitEndToEnd() override {
    state.reset();
    lua::FileSource::SetCurrent(nullptr);
  }

  void Lua(const std::string& chunk) {
    try {
      state->DoString(chunk);
    } catch (const lua::LuaException& e) {
      ADD_FAILURE() << e.message();
    }
  }
  // Every log file under the root, descrambled.
  std::string AllLogText() const {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(Logs()))
      if (entry.is_regular_file()) all += testing::ReadDescrambled(entry.path());
    return all;
  }

  di::TypeRegistry registry;
  std::shared_ptr<lua::FileSource> source = std::make_shared<lua::FileSource>();
  std::unique_ptr<lua::LuaState> state;
};

TEST_F(KitEndToEnd, ScriptsStartTheKitAndTheWindowUploadsThePlayersFinishedFile) {
  Lua(R"(
    local ctx = Zuvanti.Tessel.Core.TesselContext.Instance
    ctx:AddPlugin(Zuvanti.Tessel.Logger.ZuLoggerPlugin)
    ctx:StartUp()
  )");
  manager = ctx().GetPlugin<ZuLoggerPlugin>()->logManager();
  ASSERT_NE(manager, nullptr);
  Pass(2);
  ASSERT_EQ(stub.Hits("/verify_device"), 1);
  ASSERT_EQ(stub.Hits("/login"), 1) << "after the device was verified";
  ASSERT_EQ(manager->writingFileName(), "2024031508_01.qz");
  ASSERT_EQ(testing::LogFileNames(Logs()), std::vector<std::string>{"2024031508_01.qz"}) << "no owner yet";
  Lua("for i = 1, 50 do Tests.Console.Log('early line ' .. i) end");  // fifty make a write due
  Pass(2);

  Lua(R"lua(
    local ctx = Zuvanti.Tessel.Core.TesselContext.Instance
    ctx:OnGamePlayerLogin("u1", { Platform = "android", Environment = "qa" })
    Tests.Console.Log("a console line")
    Tests.Console.Error("it failed", "at Step()\nat Run()")
  )lua");
  Pass(2);
  EXPECT_EQ(testing::LogFileNames(Logs()), std::vector<std::string>{}) << "the root file moved";
  EXPECT_EQ(testing::LogFileNames(Logs() / "u1"),
            (std::vector<std::string>{"2024031508_01.qz", "2024031508_02.qz"}));
  EXPECT_EQ(manager->writingFileName(), "2024031508_02.qz");

  Pass(16);  // the first pull comes 10 s after the login: the refusal, and 3 + 1 s later the upload
  const auto uploads = Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_NEAR(UploadTimes()[1] - UploadTimes()[0], 4.0, 1e-6);
  for (const auto& upload : uploads) {
    EXPECT_EQ(testing::Part(upload, "LogFile")->fileName, "2024031508_01.qz") << "the open file is not sent";
    EXPECT_EQ(testing::PartText(upload, "UID"), "u1");
    EXPECT_EQ(testing::PartText(upload, "Platform"), "android");
    EXPECT_EQ(testing::PartText(upload, "Env"), "qa");
    EXPECT_EQ(upload.query, "AccessToken=tok%2Ben%2F9%3D%3D");
  }
  EXPECT_EQ(CountContaining("session retried 1, waitting 3s"), 1u);
  EXPECT_EQ(testing::LogFileNames(Logs() / "u1"), std::vector<std::string>{"2024031508_02.qz"})
      << "accepted: deleted, with its count";
  EXPECT_FALSE(engine::Preferences::HasKey(FailedCountKey("2024031508_01.qz")));

  // The application's quit as the engine delivers it to the kit, with frames
  // after it, so that tasks still waiting get every chance to send.
  std::shared_ptr<ZuLogManager> held = manager;
  ctx().lifecycleObserver()->OnApplicationQuit();
  Pass(60);
  EXPECT_TRUE(held->hasUploaderEnded());
  EXPECT_TRUE(held->hasWriterEnded());
  EXPECT_EQ(CountContaining("worker stopped"), 1u);
  EXPECT_EQ(CountContaining("worker end"), 1u);
  EXPECT_EQ(stub.TotalHits(), 1 + 1 + 1 + 2) << "verify, login, a pull, two uploads; nothing after quit";

  const std::string text = AllLogText();
  EXPECT_NE(testing::Scramble(testing::PartText(uploads[1], "LogFile")).find("early line 50\n"), std::string::npos);
  EXPECT_NE(text.find("a console line\n"), std::string::npos);
  EXPECT_NE(text.find("it failed\nat Step()\nat Run()\n"), std::string::npos) << "errors with their stack";
  for (const std::string& secret :
       {std::string(testing::kAppSecret), std::string(kToken), std::string("tok%2Ben")}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << "a log file shows " << secret;
    EXPECT_EQ(CountContaining(secret), 0u) << "a console line shows " << secret;
  }
}

}  // namespace
}  // namespace Zuvanti::Tessel::Logger
