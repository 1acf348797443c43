// The session worker against the log-service stub on the virtual clock:
// login retries and their waits, what a login takes and leaves behind, the
// pull loop and its query, the end of the worker, shared sends, a failed
// identification, and one start from a real Lua script.
#include "tessel/tessel_session_mgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/game_object.h"
#include "lua/file_source.h"
#include "lua/lua.h"
#include "proto/message_helpers.h"
#include "tessel_service_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

namespace pb = zuvanti::tessel::proto;
using fixtures::Fault;
using fixtures::StubReply;

// Nothing listens on port 1 of the loopback: every connection is refused.
constexpr const char* kUnreachableRoot = "https://127.0.0.1:1/logsrv/api";

// A head is set even for code 0, because a reply without one counts as a failed login. The cfg
// message comes into being only when an interval is passed, so LoginReply(0, "t1") yields a
// success that carries no cfg at all, which is not the same as an interval of zero.
pb::LogSrvLoginRsp LoginReply(int code, const std::string& token = "",
                              std::optional<std::int64_t> interval = {}) {
  pb::LogSrvLoginRsp rsp;
  rsp.mutable_head()->set_code(code);
  rsp.set_accesstoken(token);
  if (interval) rsp.mutable_cfg()->set_pullinterval(*interval);
  return rsp;
}

pb::LogSrvPullRsp PullReply(int code) {
  pb::LogSrvPullRsp rsp;
  rsp.mutable_head()->set_code(code);
  rsp.mutable_head()->set_msg("pull " + std::to_string(code));
  return rsp;
}

// Stamps the request hooks with the virtual time (main thread) and keeps
// the replies (pool threads); fills the pull request as the logger plugin
// does; may stop the context after some pulls.
class SessionPlugin : public ZuPlugin {
 public:
  // Runs once for each login attempt, before anything is sent, so it counts attempts that never
  // reach the stub. The vector needs no lock because this hook runs on the main thread, as the
  // tests do.
  tasks::Task<void> OnTesselLoginParam(pb::LogSrvLoginReq&) override {
    loginParamTimes.push_back(engine::Engine::Current()->realtimeSinceStartup());
    co_return;
  }
  tasks::Task<void> OnTesselLoginRsp(const pb::LogSrvLoginRsp& rsp) override {
    std::lock_guard lock(mutex);
    loginReplies.push_back(rsp);
    co_return;
  }
  tasks::Task<void> OnTesselPullParam(pb::LogSrvPullReq& req) override {
    req.set_uid("player-9");
    req.set_platform("android");
    co_return;
  }
  // Replies are kept whatever their code, so tests can check that plugins see failures too. The
  // size is cast to int so that the comparison is signed: the default of -1 then matches no count
  // and the context is left running. The test is for equality, so the cancellation is requested
  // once, at exactly that pull.
  tasks::Task<void> OnTesselPullRsp(const pb::LogSrvPullRsp& rsp) override {
    std::lock_guard lock(mutex);
    pullReplies.push_back(rsp);
    if (static_cast<int>(pullReplies.size()) == stopAfterPulls) {
      if (auto context = ctx()) context->MainCancellationTokenSource->Cancel();
    }
    co_return;
  }
  // Returns a copy made under the lock, since a pool thread may append while the test is still
  // looking at the result.
  std::vector<pb::LogSrvLoginRsp> LoginReplies() {
    std::lock_guard lock(mutex);
    return loginReplies;
  }
  std::vector<pb::LogSrvPullRsp> PullReplies() {
    std::lock_guard lock(mutex);
    return pullReplies;
  }

  std::vector<double> loginParamTimes;
  int stopAfterPulls = -1;

 private:
  std::mutex mutex;
  std::vector<pb::LogSrvLoginRsp> loginReplies;  // guarded by mutex
  std::vector<pb::LogSrvPullRsp> pullReplies;    // guarded by mutex
};

StubReply Verified(const std::string& id) {
  pb::LogSrvVerifyDeviceIDRsp rsp;
  rsp.set_verifyresult(pb::DeviceVerifyResultNew);
  rsp.set_deviceid(id);
  return StubReply::Message(rsp);
}

// The base constructor has already booted the kit, so a context exists by the time the plugin is
// added. The scripted verification lets a worker get the id "dev-1" without waiting; tests that
// need another course script the route again or install a device id provider.
class SessionTest : public testing::ServiceTest {
 protected:
  SessionTest() {
    stub.Script("/verify_device", {Verified("dev-1")});
    plugin = ctx().AddPlugin<SessionPlugin>();
  }

  // Looked up on each call, so after TesselContext::ResetForTests() it reaches the new context.
  // The plugin member does not follow: it still points to the old context's plugin until a test
  // assigns it again.
  TesselContext& ctx() { return *TesselContext::Instance(); }
  std::shared_ptr<TesselSessionMgr> session() { return ctx().sessionMgr(); }
  std::vector<pb::LogSrvLoginReq> Logins() const {
    std::vector<pb::LogSrvLoginReq> out;
    for (const auto& r : stub.Received("/login")) out.push_back(Decoded<pb::LogSrvLoginReq>(r));
    return out;
  }

  std::shared_ptr<SessionPlugin> plugin;
};

// The wait after attempt n is 10 s times n, capped at 120 s: attempt 2 comes at 10, attempt 3 at
// 10 + 20 = 30, attempt 4 at 60. The twelfth wait reaches the cap (660 to 780) and the thirteenth
// stays there (780 to 900). A fifteenth attempt would be due at 1020, after the 1000 s that pass
// here.
TEST_F(SessionTest, AnUnreachableServiceGetsAttemptsAfterGrowingWaitsUpToTwoMinutes) {
  TesselCoreConfig::SetServiceRoots(kUnreachableRoot, kUnreachableRoot);
  TesselCoreConfig::Initialize();
  // The id must come from the provider: a verification would go to the same unreachable root, and
  // the worker logs in only once it has an id.
  ZuDeviceInfo::SetDeviceIDProvider([] { return std::string("dev-1"); });
  ctx().StartUp();
  Pass(1000);
  EXPECT_EQ(plugin->loginParamTimes,
            (std::vector<double>{0, 10, 30, 60, 100, 150, 210, 280, 360, 450, 550, 660, 780, 900}));
  EXPECT_EQ(CountContaining("TesselLogin response is null"), 14u);
  EXPECT_FALSE(session()->isLoggedIn());
  EXPECT_FALSE(session()->accessToken());
  EXPECT_TRUE(plugin->LoginReplies().empty()) << "no reply, nothing for the plugins";
}

// The failed reply carries a token on purpose, and the interval is preset to 45000, so that
// anything wrongly taken from that reply would show. The first check at 5 s falls inside the 10 s
// wait, which leaves room to change the device before the second attempt.
TEST_F(SessionTest, AFailedLoginChangesNothingAndTheNextAttemptReadsFreshFacts) {
  TesselCoreConfig::pullInterval.store(45000);
  stub.Script("/login", {StubReply::Message(LoginReply(5, "not-this")),
                         StubReply::Message(LoginReply(0, "tok", 60000))});
  ctx().StartUp();
  Pass(5);
  EXPECT_EQ(Times("/login"), std::vector<double>{0});
  EXPECT_FALSE(session()->isLoggedIn());
  EXPECT_FALSE(session()->accessToken());
  EXPECT_EQ(TesselCoreConfig::pullInterval.load(), 45000);
  ASSERT_EQ(plugin->LoginReplies().size(), 1u);
  EXPECT_EQ(plugin->LoginReplies()[0].head().code(), 5) << "the plugins see the failed reply";

  // The device changes between the attempts.
  engine::SystemInfoValues values = engine::SystemInfo::Values();
  values.deviceModel = "Second Model";
  engine::SystemInfo::Set(values);
  engine::Screen::SetResolution(720, 1600);
  Host([](engine::AndroidHostState& s) { s.metaData["zu_channel"] = "late-channel"; });
  Pass(10);
  EXPECT_EQ(Times("/login"), (std::vector<double>{0, 10}));
  EXPECT_TRUE(session()->isLoggedIn());
  EXPECT_EQ(session()->accessToken(), "tok");
  EXPECT_EQ(TesselCoreConfig::pullInterval.load(), 60000);

  const auto logins = Logins();
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0].appinfo().channelid(), "unknown");
  // The channel is read anew for each attempt, which is why the metadata is read twice below while
  // the fixed facts are read once.
  EXPECT_EQ(logins[1].appinfo().channelid(), "late-channel");
  EXPECT_EQ(logins[1].deviceinfo().model(), "Second Model");
  EXPECT_EQ(logins[1].deviceinfo().screeninfo().reswidth(), 720);
  // Version, API level, architecture and navigation bar were read once.
  EXPECT_EQ(JavaCalls("SDK_INT"), 1);
  EXPECT_EQ(JavaCalls("getApplicationVersionCode"), 1);
  EXPECT_EQ(JavaCalls("getApplicationVersionName"), 1);
  EXPECT_EQ(JavaCalls("hasNavigationBar"), 1);
  EXPECT_EQ(JavaCalls("readApplicationMetaData"), 2);
}

// The first pull comes 10 s after the login and the later ones follow at the interval from the
// reply, 30000 ms, hence 10, 40 and 70 within 75 s. The first pull is answered with code 7 to show
// that the loop carries on after an error.
TEST_F(SessionTest, ALoginThenPullsAtTheServiceIntervalWithTheEncodedToken) {
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  pb::LogSrvLoginRsp ok = LoginReply(0, "tok+en/9==", 30000);
  ok.set_svrtimestamp(1700000000123);
  stub.Script("/login", {StubReply::Message(ok)});
  stub.Script("/pull", {StubReply::Message(PullReply(7)), StubReply::Message(PullReply(0))});
  ctx().StartUp();
  Pass(75);

  EXPECT_EQ(Times("/login"), std::vector<double>{0});
  EXPECT_EQ(Times("/pull"), (std::vector<double>{10, 40, 70})) << "an error reply does not end the session";
  const auto logins = Logins();
  ASSERT_EQ(logins.size(), 1u);
  const pb::LogSrvLoginReq& login = logins[0];
  EXPECT_EQ(login.appid(), kAppId);
  EXPECT_EQ(login.appsecret(), kAppSecret);
  EXPECT_EQ(login.deviceid(), "dev-1");
  EXPECT_EQ(login.deviceinfo().ostype(), pb::OSTypeAndroid);
  EXPECT_EQ(login.deviceinfo().idfv(), "N/A");
  EXPECT_EQ(login.appinfo().versionname(), "0.0.1");
  EXPECT_EQ(login.appinfo().versioncode(), 1);
  EXPECT_EQ(login.appinfo().channelid(), "Editor");
  EXPECT_FALSE(login.has_runtimeinfo());
  EXPECT_EQ(login.taskid(), 0);
  EXPECT_EQ(stub.Received("/login")[0].query, "");

  for (const auto& pull : stub.Received("/pull")) {
    // The token is percent-encoded in the query: + becomes %2B, / becomes %2F and = becomes %3D.
    // Sent raw, a plus sign could be read as a space by the receiver. The session itself keeps the
    // token unencoded, as checked below.
    EXPECT_EQ(pull.query, "AccessToken=tok%2Ben%2F9%3D%3D");
    const auto req = Decoded<pb::LogSrvPullReq>(pull);
    EXPECT_EQ(req.uid(), "player-9");
    EXPECT_EQ(req.platform(), "android");
    EXPECT_EQ(req.taskid(), 0);
  }
  EXPECT_EQ(session()->accessToken(), "tok+en/9==");
  EXPECT_EQ(ZuTimeUtils::ServerTime().s_serverTime, 1700000000123);
  ASSERT_EQ(plugin->PullReplies().size(), 3u);
  EXPECT_EQ(plugin->PullReplies()[0].head().code(), 7);
  // The secret travels in the login request but must not appear in any console line, even with the
  // logger at DEBUG level as it is here.
  for (const auto& line : console.lines())
    EXPECT_EQ(line.message.find(kAppSecret), std::string::npos) << line.message;
}

// The headless reply has a token and an interval of 5000, and neither may be taken. The second
// login at 10 succeeds without cfg, so the preset 20000 ms stays in force: first pull at 10 + 10 =
// 20, the next at 20 + 20 = 40, both inside the 41 s that pass in total.
TEST_F(SessionTest, AReplyWithoutHeadFailsAndASuccessWithoutCfgKeepsTheInterval) {
  TesselCoreConfig::pullInterval.store(20000);
  pb::LogSrvLoginRsp headless;
  headless.set_accesstoken("t0");
  headless.mutable_cfg()->set_pullinterval(5000);
  stub.Script("/login", {StubReply::Message(headless), StubReply::Message(LoginReply(0, "t1"))});
  ctx().StartUp();
  Pass(5);
  EXPECT_FALSE(session()->isLoggedIn());
  EXPECT_FALSE(session()->accessToken());
  EXPECT_EQ(TesselCoreConfig::pullInterval.load(), 20000);
  EXPECT_EQ(plugin->LoginReplies().size(), 1u);
  Pass(36);
  EXPECT_EQ(Times("/login"), (std::vector<double>{0, 10}));
  EXPECT_EQ(session()->accessToken(), "t1");
  EXPECT_EQ(TesselCoreConfig::pullInterval.load(), 20000);
  EXPECT_EQ(Times("/pull"), (std::vector<double>{20, 40}));
}

TEST_F(SessionTest, PullIntervalsOutsideAThirtyTwoBitCountAreClamped) {
  // Below zero: the next pull follows the end of the last one at once (the
  // plugin stops the context after three). Past 2^31-1 ms: about 24 days,
  // not the low 32 bits (5 s).
  stub.Script("/login", {StubReply::Message(LoginReply(0, "t", -5))});
  // Without this stop the pulls would follow one another with no virtual time between them, so a
  // request would keep being in flight and Settle could not finish.
  plugin->stopAfterPulls = 3;
  ctx().StartUp();
  Pass(12);
  EXPECT_EQ(Times("/pull"), (std::vector<double>{10, 10, 10}));
  EXPECT_EQ(CountContaining("worker stopped"), 1u);

  TesselContext::ResetForTests();
  // The new plugin starts with stopAfterPulls at -1, so this second context is not stopped by its
  // pulls.
  plugin = ctx().AddPlugin<SessionPlugin>();
  Settle();  // the new context's first frame loads its configuration
  stub.Script("/login", {StubReply::Message(LoginReply(0, "t", (std::int64_t{1} << 32) + 5000))});
  ctx().StartUp();
  // The second context starts at 12 s and makes its first pull at 22. The interval of 4294972296
  // ms is clamped to 2147483647, so no further pull falls within these 100 s; an interval of 5 s
  // would have added one at 27.
  Pass(100);
  EXPECT_EQ(Times("/pull"), (std::vector<double>{10, 10, 10, 22}));
}

// At 5 s the worker is logged in and waiting for its first pull, due at 10. Settle passes no
// virtual time, so finding the stop line right after it shows that the wait is cut short rather
// than run to its end. The following 100 s cover the times at which pulls would have been sent.
TEST_F(SessionTest, DestroyedDuringAWaitTheWorkerStopsAndSendsNothingMore) {
  stub.Script("/login", {StubReply::Message(LoginReply(0, "t", 30000))});
  ctx().StartUp();
  Pass(5);
  ASSERT_TRUE(session()->isLoggedIn());
  TesselContext::ResetForTests();
  Settle();
  EXPECT_EQ(CountContaining("[TesselSessionMgr] worker stopped"), 1u);
  Pass(100);
  EXPECT_EQ(stub.Hits("/pull"), 0);
  EXPECT_EQ(stub.Hits("/login"), 1);
}

TEST_F(SessionTest, DestroyedDuringAPullThePullEndsFirst) {
  stub.Script("/login", {StubReply::Message(LoginReply(0, "t", 30000))});
  stub.Script("/pull", {StubReply::Message(PullReply(0)).With(Fault::GateAfter(0))});
  ctx().StartUp();
  // Pass ends with a Settle, which would wait on the held pull until its limit. So time is passed
  // only up to 9 s, and the last second is ticked by hand.
  Pass(9);
  engine.Tick(1.0);  // the first pull goes out and is held
  ASSERT_TRUE(stub.WaitUntilHeld("/pull"));
  TesselContext::ResetForTests();
  // One zero-time frame gives the worker a chance to react to the cancellation. Settle cannot be
  // used yet, because the gated pull is still in flight.
  engine.Tick(0);
  EXPECT_EQ(CountContaining("worker stopped"), 0u) << "the pull under way is not aborted";
  stub.OpenGate("/pull");
  Settle();
  EXPECT_EQ(CountContaining("worker stopped"), 1u);
  Pass(100);
  EXPECT_EQ(stub.Hits("/pull"), 1);
}

// Each StartUp call starts a worker of its own on the same session. They join one login, so the
// parameter hook runs once, and they join each pull, so 10 and 40 appear once each instead of
// twice.
TEST_F(SessionTest, TwoWorkersShareTheirSends) {
  stub.Script("/login", {StubReply::Message(LoginReply(0, "t", 30000))});
  ctx().StartUp();
  ctx().StartUp();
  Pass(41);
  EXPECT_EQ(Times("/login"), std::vector<double>{0});
  EXPECT_EQ(plugin->loginParamTimes.size(), 1u);
  EXPECT_EQ(Times("/pull"), (std::vector<double>{10, 40}));
}

TEST_F(SessionTest, AFailedIdentificationEndsTheWorkerWithoutAnyLogin) {
  // A JSON array where the hardware facts are expected makes identification fail before any
  // request, so not even /verify_device is hit. The worker then ends through the logged error and
  // not through cancellation, which is why the "worker stopped" line must be absent.
  Host([](engine::AndroidHostState& s) { s.hardwareInfo = "[1, 2]"; });
  ctx().StartUp();
  Pass(60);
  EXPECT_EQ(stub.TotalHits(), 0);
  EXPECT_TRUE(plugin->loginParamTimes.empty());
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "ZuTypeError"));
  EXPECT_EQ(CountContaining("worker stopped"), 0u);
}

TEST_F(SessionTest, AContextDestroyedDuringTheVerificationLeavesItToTheNextContext) {
  // The first reply holds no device id, so the verification is tried again after 10 s. This keeps
  // it pending at 5 s, when the context is replaced.
  stub.Script("/verify_device", {StubReply::Message(pb::LogSrvVerifyDeviceIDRsp()), Verified("dev-7")});
  stub.Script("/login", {StubReply::Message(LoginReply(0, "t", 30000))});
  ctx().StartUp();
  Pass(5);
  EXPECT_EQ(Times("/verify_device"), std::vector<double>{0});
  TesselContext::ResetForTests();
  plugin = ctx().AddPlugin<SessionPlugin>();
  // The verification does not belong to the context: the new worker joins the one begun at 0 and
  // sends none of its own at 5. Both workers wake when the id arrives at 10. The old one finds
  // itself cancelled and stops, while the new one logs in and pulls 10 s later, at 20.
  ctx().StartUp();
  Pass(16);
  EXPECT_EQ(Times("/verify_device"), (std::vector<double>{0, 10})) << "the same verification goes on";
  EXPECT_EQ(Times("/login"), std::vector<double>{10}) << "only the new context logs in";
  EXPECT_EQ(Logins().at(0).deviceid(), "dev-7");
  EXPECT_EQ(CountContaining("worker stopped"), 1u) << "the old worker stops when the id arrives";
  Pass(5);
  EXPECT_EQ(Times("/pull"), std::vector<double>{20});
}

TEST_F(SessionTest, WaitForTesselLoggedInJoinsTheAttemptUnderWay) {
  stub.Script("/login", {StubReply::Message(LoginReply(0, "t", 30000)).With(Fault::GateAfter(0))});
  // With the id supplied here no verification comes first, so StartUp gets as far as sending the
  // login without a frame being run.
  ZuDeviceInfo::SetDeviceIDProvider([] { return std::string("dev-1"); });
  ctx().StartUp();  // the first attempt goes out at once
  ASSERT_TRUE(stub.WaitUntilHeld("/login"));
  // Called while the reply is held, so this task cannot start from a finished login: it has to
  // share the attempt under way, and the hit count of 1 proves it did. Once logged in, a further
  // call returns a task that is already completed.
  const tasks::Task<bool> joined = session()->WaitForTesselLoggedIn({});
  stub.OpenGate("/login");
  Settle();
  ASSERT_TRUE(joined.IsCompleted());
  EXPECT_TRUE(joined.Result());
  EXPECT_EQ(stub.Hits("/login"), 1);
  const tasks::Task<bool> atOnce = session()->WaitForTesselLoggedIn({});
  EXPECT_TRUE(atOnce.IsCompleted() && atOnce.Result());
}

// ---- From a script

TEST_F(SessionTest, AScriptStartsTheKitAndTheServiceSeesVerificationLoginAndPull) {
  auto source = std::make_shared<lua::FileSource>();
  source->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
  lua::FileSource::SetCurrent(source);
  {
    // The inner scope ends the Lua state before the current file source is cleared, and time
    // passes inside it so that the state is alive while the kit it started is working. Eleven
    // seconds are enough for a login at 0 and the first pull at 10.
    lua::LuaState state;
    RegisterLuaApi(state);
    state.Start();
    state.DoString("Zuvanti.Tessel.Core.TesselContext.Instance:StartUp()");
    Pass(11);
  }
  lua::FileSource::SetCurrent(nullptr);
  EXPECT_EQ(Times("/verify_device"), std::vector<double>{0});
  EXPECT_EQ(Times("/login"), std::vector<double>{0});
  EXPECT_EQ(Times("/pull"), std::vector<double>{10});
  EXPECT_EQ(Logins().at(0).deviceid(), "dev-1");
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
