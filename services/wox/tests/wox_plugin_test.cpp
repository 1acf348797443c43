// The attribution plugin from real Lua over the real start-up, with the
// attribution kit driven by the test on the virtual clock: installation, the
// kit's configuration, the identifiers, the wait for the device id, the
// deferred deep link and the device-identity hook.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/zu_plugin.h"
#include "engine/console.h"
#include "wox_fixture.h"

namespace ZuFramework {
namespace {

using kits::Delivery;
using kits::attribution::AppSecret;
using kits::attribution::AttributionRecord;
using kits::attribution::AttributionResult;

// Adds one report builder to the shared fixture. In these tests note() gathers text and Trace()
// returns and empties it: arguments are joined by a space and separate note() calls by a bar, so
// note(1, 2) note(3) reads "1 2|3".
class WoxPluginTest : public testing::WoxFixture {
 protected:
  static AttributionResult WithAdid(std::string adid) {
    AttributionResult result;
    result.adid = std::move(adid);
    // Reads the id back from the result because the parameter has just been moved from. The text
    // is spliced in unescaped, so the id must hold no quote or backslash; "adid-second" gives
    // {"adid":"adid-second"}, which a later test looks for in the log.
    result.jsonResponse = R"({"adid":")" + result.adid + R"("})";
    return result;
  }
};

struct BindCase {
  const char* plugins;
  bool bound;
};
class WoxBindingTest : public WoxPluginTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(WoxBindingTest, BoundOnlyWhenThePluginListNamesWox) {
  const BindCase& c = GetParam();
  Start(testing::WoxDocument(c.plugins));
  Lua("note(wox == nil, adjust == nil)");
  // Both globals are present or absent together. The entry must match in case: "wox" next to
  // another plugin leaves both nil, while "Wox" in the same place binds them, starts the kit once
  // and registers ZuAdjust in the container.
  EXPECT_EQ(Trace(), c.bound ? "false false" : "true true");
  EXPECT_EQ(kit.starts(), c.bound ? 1 : 0);
  EXPECT_EQ(container_->HasBinding<ZuAdjust>(), c.bound);
}

INSTANTIATE_TEST_SUITE_P(PluginLists, WoxBindingTest,
                         ::testing::Values(BindCase{"", false}, BindCase{"plugins: []", false},
                                           BindCase{"plugins: [Other, wox]", false},
                                           BindCase{"plugins: [Other, Wox]", true}));

TEST_F(WoxPluginTest, StartsTheKitOnceInTheBuildsEnvironmentAndLogsNoSecret) {
  engine::ConsoleCapture console(false);
  Start();
  Lua(R"(note(wox.Id, ZuFramework.ZuWoxPlugin.ID, wox:GetConfigJson()))");
  EXPECT_EQ(Trace(), std::string("Wox Wox {\"ServerCGI\":\"https://login.test/cgi\",\"APIToken\":\"") +
                         testing::kLoginToken + "\",\"AppId\":\"app-1\",\"AppSecret\":\"" +
                         testing::kLoginSecret +
                         "\",\"Platform\":\"android\",\"Channel\":null,\"ProtocolType\":null,"
                         "\"WlsApiUrl\":{\"Test\":\"https://wls.test/wls/api/v1/\"},\"ReportURL\":null}");
  EXPECT_EQ(kit.starts(), 1);
  EXPECT_EQ(kit.config()->environment(), kits::attribution::AttributionEnvironment::Sandbox);
  EXPECT_EQ(kit.config()->appToken(), testing::kAppToken);
  EXPECT_TRUE(Logged("Initialize"));
  EXPECT_TRUE(Logged("Start Adjust.."));
  EXPECT_TRUE(Logged("AdjustID: "));
  kit.AnswerGoogleAdId("gaid-0");  // the start's own request only logs
  EXPECT_TRUE(Logged("GoogleADID: gaid-0"));
  // wox:GetConfigJson() above did hand two of these values to the script, so the rule covers
  // output alone: neither the framework's log nor the console may show them.
  for (const char* secret : {testing::kAppToken, testing::kLoginToken, testing::kLoginSecret}) {
    EXPECT_FALSE(Logged(secret)) << secret;
    EXPECT_FALSE(console.Contains(secret)) << secret;
  }
}

TEST_F(WoxPluginTest, ReleaseBuildStartsInProduction) {
  // The name must be set before the start-up, since Initialize reads it while building the kit's
  // configuration.
  GameSettings::Instance()->SetEnvironmentName("Release");
  Startup(testing::WoxDocument());
  EXPECT_EQ(kit.config()->environment(), kits::attribution::AttributionEnvironment::Production);
}

struct ConfigCase {
  const char* lines;
  std::optional<AppSecret> secret;
  std::optional<double> delay;
  bool skAdNetworkOff;
};
class WoxConfigTest : public WoxPluginTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(WoxConfigTest, ConfigurationFollowsTheSection) {
  const ConfigCase& c = GetParam();
  Startup(testing::WoxDocument("plugins: [Wox]", c.lines));
  const auto config = kit.config();
  ASSERT_TRUE(config);
  // The order mirrors Initialize, with optional settings between fixed ones. The case with a delay
  // of 2.5 and the SKAdNetwork switch makes 11 calls: two first, two for the deep link, the two
  // options, then five handlers. The accepted secret makes 10.
  std::vector<std::string> order = {"SetEventBufferingEnabled", "SetLogLevel"};
  if (c.secret) order.push_back("SetAppSecret");
  order.push_back("SetLaunchDeferredDeeplink");
  order.push_back("SetDeferredDeeplinkDelegate");
  if (c.delay) order.push_back("SetDelayStart");
  if (c.skAdNetworkOff) order.push_back("DeactivateSKAdNetworkHandling");
  for (const char* handler :
       {"SetSessionSuccessDelegate", "SetSessionFailureDelegate", "SetEventSuccessDelegate",
        "SetEventFailureDelegate", "SetAttributionChangedDelegate"})
    order.push_back(handler);
  EXPECT_EQ(config->settingOrder(), order);
  EXPECT_EQ(config->appSecret(), c.secret);
  EXPECT_EQ(config->delayStart(), c.delay);
  EXPECT_EQ(config->launchDeferredDeeplink(), true);
}

// Just five numbers make a secret: lists of four and six are dropped without an error, and -2
// keeps its sign. A delay counts from above zero, so 0 and -1 are not passed to the kit.
INSTANTIATE_TEST_SUITE_P(
    Sections, WoxConfigTest,
    ::testing::Values(
        ConfigCase{"LogLevel: Warn\n    AppSecret: [1, 2, 3, 4]", std::nullopt, std::nullopt, false},
        ConfigCase{"LogLevel: Warn\n    AppSecret: [9, -2, 3, 4, 5]", AppSecret{9, -2, 3, 4, 5}, std::nullopt,
                   false},
        ConfigCase{"LogLevel: Warn\n    AppSecret: [1, 2, 3, 4, 5, 6]", std::nullopt, std::nullopt, false},
        ConfigCase{"LogLevel: Warn\n    DelayStart: 0", std::nullopt, std::nullopt, false},
        ConfigCase{"LogLevel: Warn\n    DelayStart: -1", std::nullopt, std::nullopt, false},
        ConfigCase{"LogLevel: Suppress\n    DelayStart: 2.5\n    DeactivateSKAdNetworkHandling: true",
                   std::nullopt, 2.5, true}));

class WoxBadSectionTest : public WoxPluginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WoxBadSectionTest, UnknownLogLevelOrNoKitSectionFailsThePluginStepWithTheKitUnstarted) {
  EXPECT_THROW(Startup(testing::WoxDocument("plugins: [Wox]", GetParam())), std::invalid_argument);
  // Initialize looks up the level before it creates the configuration or calls the kit, so a bad
  // section leaves no half-started kit behind and the call log stays empty.
  EXPECT_EQ(kit.starts(), 0);
  EXPECT_TRUE(kit.log().calls().empty());
  EXPECT_TRUE(ZuContext::Resolve<ZuPluginManager>());  // the start-up got as far as its plugin step
}

// Level names match exactly: "info" and "Warning" are refused where "Warn" is accepted. The third
// section has no LogLevel, and that fails as a wrong name does, even though its secret has the
// right length.
INSTANTIATE_TEST_SUITE_P(Sections, WoxBadSectionTest,
                         ::testing::Values("LogLevel: info", "LogLevel: Warning",
                                           "AppSecret: [1, 2, 3, 4, 5]"));

TEST_F(WoxPluginTest, UuidAndDeviceTokenLiveInTheStore) {
  Start();
  Lua(R"(
    local a, b = wox:GetUUID(), wox:GetUUID()
    note(a == b, #a, a:match("^[0-9a-f]+$") ~= nil, ZuFramework.ZuPlayerPrefs.GetString("Wox.UUID") == a)
    note("[" .. wox:GetDeviceToken() .. "]")
    wox:UpdateDeviceToken("push-1") wox:UpdateDeviceToken("") wox:UpdateDeviceToken(nil)
    note(wox:GetDeviceToken())
  )");
  // An empty or nil token is ignored rather than clearing the stored one, so push-1 survives the
  // two later updates. Before the first update the token reads as empty text, not nil, or the
  // concatenation would have raised.
  EXPECT_EQ(Trace(), "true 32 true true|[]|push-1");
}

TEST_F(WoxPluginTest, FirstAdjustIdStaysAndIsWrittenOnTheMainThread) {
  Start();
  Lua("note(adjust:GetAdjustId())");
  EXPECT_EQ(Trace(), "nil");
  kit.FireSessionSuccess(WithAdid("adid-first"), Delivery::OtherThread);
  EXPECT_FALSE(ZuPlayerPrefs::HasKey("Wox.ADJUST_ID"));  // queued for the main thread
  engine_.Tick();
  EXPECT_EQ(ZuPlayerPrefs::GetString("Wox.ADJUST_ID"), "adid-first");
  // The key exists by now, so the ids that follow are logged but not stored.
  kit.FireSessionSuccess(WithAdid("adid-second"));
  AttributionRecord record;
  record.trackerName = "Organic";
  record.adid = "adid-third";
  kit.FireAttributionChanged(record);
  kit.FireEventFailure(WithAdid(""));
  Lua("note(adjust:GetAdjustId())");
  EXPECT_EQ(Trace(), "adid-first");
  EXPECT_TRUE(Logged("OnSessionSuccess:{\"adid\":\"adid-second\"}"));
  EXPECT_TRUE(
      Logged("OnAttributionChanged: {trackerName:Organic, trackerToken:, network:, campaign:, creative:, "
             "clickLabel:, adid:adid-third }"));
  EXPECT_TRUE(Logged("OnEventFailed:{\"adid\":\"\"}"));
}

TEST_F(WoxPluginTest, AdvertisingIdsAreStoredOnTheMainThreadAndEmptyOnesNever) {
  Start();
  kit.AnswerGoogleAdId("gaid-0");  // the start's request
  Lua(R"(adjust:GetGoogleAdId(function(id) note(id, ZuFramework.ZuPlayerPrefs.GetString("Wox.GOOGLE_ADID")) end))");
  kit.AnswerGoogleAdId("", Delivery::OtherThread);
  EXPECT_EQ(Trace(), "");
  engine_.Tick();
  // The single space is two empty texts joined: the empty id and the value of the missing key. The
  // callback still runs on an empty reply, so a script waiting for it is not left hanging.
  EXPECT_EQ(Trace(), " ");
  EXPECT_FALSE(ZuPlayerPrefs::HasKey("Wox.GOOGLE_ADID"));
  Lua(R"(adjust:GetGoogleAdId(function(id) note(id, ZuFramework.ZuPlayerPrefs.GetString("Wox.GOOGLE_ADID")) end))");
  kit.AnswerGoogleAdId("gaid-1", Delivery::OtherThread);
  engine_.Tick();
  EXPECT_EQ(Trace(), "gaid-1 gaid-1");  // stored before the callback ran
  Lua(R"(adjust:GetGoogleAdId(function(id) note(id) end))");
  EXPECT_EQ(Trace(), "gaid-1");
  EXPECT_EQ(kit.pendingGoogleAdIdRequests(), 0);

  // An empty reply is not stored, so the next call asks the kit again. The first real id is then
  // kept, which is why idfa-2 does not show.
  kit.SetIdfa("");
  Lua("note(adjust:GetIDFA())");
  kit.SetIdfa("idfa-1");
  Lua("note(adjust:GetIDFA())");
  kit.SetIdfa("idfa-2");
  Lua("note(adjust:GetIDFA())");
  EXPECT_EQ(Trace(), "nil|idfa-1|idfa-1");
}

TEST_F(WoxPluginTest, WaitForTheAdjustIdPollsEveryHundredMilliseconds) {
  Start();
  const int readsAtStart = kit.adidReads();
  Lua(R"(adjust:GetOrWaitAdjustId(function(id) note("id=" .. id) end, 0))");
  EXPECT_EQ(kit.adidReads() - readsAtStart, 2);  // the call's own look, then the wait's first poll
  // 0.09 s falls short of the 0.1 s poll delay; 0.02 s more passes it. The time-out then delivers
  // empty text and not nil, with which the script's concatenation would raise.
  engine_.RunFor(0.09);
  EXPECT_EQ(Trace(), "");
  engine_.RunFor(0.02);
  EXPECT_EQ(Trace(), "id=");
  EXPECT_EQ(kit.adidReads() - readsAtStart, 2);  // a time-out of 0 ends after the first wait

  Lua(R"(adjust:GetOrWaitAdjustId(function(id) note("id=" .. id) end, 60000))");
  // The polls at about 0, 0.1, 0.2 and 0.3 s find nothing. The id set at 0.35 s is picked up by
  // the poll at about 0.4 s, well inside the 60 s limit.
  engine_.RunFor(0.35);
  EXPECT_EQ(Trace(), "");
  kit.SetAdid("adid-late");
  engine_.RunFor(0.1);
  EXPECT_EQ(Trace(), "id=adid-late");
  EXPECT_EQ(ZuPlayerPrefs::GetString("Wox.ADJUST_ID"), "adid-late");
  Lua(R"(adjust:GetOrWaitAdjustId(function(id) note("now " .. id) end, 0))");
  EXPECT_EQ(Trace(), "now adid-late");
}

TEST_F(WoxPluginTest, WaitReleasesItsCallbackAlsoWhenItRaises) {
  Start();
  // The weak table lets the test see whether the function still exists without keeping it alive. f
  // is local to this chunk, so afterwards the waiting call holds the remaining reference.
  Lua(R"(
    held = setmetatable({}, { __mode = "v" })
    local f = function(id) note("called") error("boom") end
    held[1] = f
    adjust:GetOrWaitAdjustId(f, 0)
  )");
  Lua("collectgarbage() collectgarbage() note(held[1] ~= nil)");
  EXPECT_EQ(Trace(), "true");  // kept while it waits
  // With a time-out of 0 the wait ends after its first 0.1 s delay, so 0.2 s covers it. The raised
  // error goes to the log, and the release that follows the call still happens.
  engine_.RunFor(0.2);
  Lua("collectgarbage() collectgarbage() note(held[1] == nil)");
  EXPECT_EQ(Trace(), "called|true");
  EXPECT_TRUE(Logged("boom"));
}

TEST_F(WoxPluginTest, IdentityHookAnswersTheKitsDeviceId) {
  using Zuvanti::Tessel::Core::ZuDeviceInfo;
  EXPECT_FALSE(ZuDeviceInfo::GetAttributionDeviceIdSource());
  Startup(testing::WoxDocument());
  const auto source = ZuDeviceInfo::GetAttributionDeviceIdSource();
  ASSERT_TRUE(source);
  EXPECT_EQ(source(), "");
  kit.SetAdid("adid-7");
  std::optional<std::string> fromWorker;
  std::thread::id workerId;
  // Thread ids can be reused once a thread has ended, so older records are cleared before the
  // worker's attachments are counted.
  engine::JavaVm::ResetForTests();
  std::thread worker([&] {
    workerId = std::this_thread::get_id();
    fromWorker = source();
  });
  worker.join();
  EXPECT_EQ(fromWorker, "adid-7");
  EXPECT_EQ(engine::JavaVm::Instance().ThreadRecord(workerId).attachCalls, 1);
}

struct LinkCase {
  std::optional<std::string> url;
  const char* delivered;  // what the waiting callback hears
  const char* later;      // what a call after delivery hears
};
class WoxDeeplinkTest : public WoxPluginTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(WoxDeeplinkTest, DeferredLinkServesOnlyTheLatestWaiterThenAnswersAtOnce) {
  const LinkCase& c = GetParam();
  Start();
  // One callback can wait at a time: the second request replaces the first, which is released
  // without being called, so "first" is absent from the trace.
  Lua(R"(
    adjust:GetDeeplinkURL(function(url) note("first", url) end)
    adjust:GetDeeplinkURL(function(url) note("second", url) end)
  )");
  kit.FireDeferredDeeplink(c.url);
  kit.FireDeferredDeeplink(c.url);  // a second delivery finds nobody waiting
  Lua(R"(adjust:GetDeeplinkURL(function(url) note("late", url) end))");
  // A missing link differs between the two: the waiter gets nil, but empty text is what is
  // remembered, so the late caller hears "late " with nothing after the space.
  EXPECT_EQ(Trace(), std::string(c.delivered) + "|" + c.later);
  EXPECT_TRUE(Logged("DeferredDeeplinkCallback: " + c.url.value_or("")));
}

INSTANTIATE_TEST_SUITE_P(Links, WoxDeeplinkTest,
                         ::testing::Values(LinkCase{std::string("game://invite/7"), "second game://invite/7",
                                                    "late game://invite/7"},
                                           LinkCase{std::nullopt, "second nil", "late "}));

}  // namespace
}  // namespace ZuFramework
