// The attribution kit's stand-in: its default answers a frame later, and a
// driver that holds them, reads what was tracked and fires every report.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "kits/attribution/attribution_driver.h"

namespace kits::attribution {
namespace {

// Checks that attribution answers reach the game's delegates at the right moment, on the right
// thread and in a fixed order. The first two tests build a driver, start the kit with the
// fixture's listening configuration and compare heard, to which the delegates append one line per
// report. With default answers one engine tick delivers what is due; with a held kit nothing
// arrives until the driver fires it. The last test needs no driver and checks log level names and
// the configuration's record of its setters.
class AttributionKitTest : public ::testing::Test {
 protected:
  // A configuration whose delegates write what they hear into heard.
  AttributionConfig Listening() {
    AttributionConfig config("token-1", AttributionEnvironment::Sandbox);
    config.SetLogLevel(AttributionLogLevel::Warn);
    // The delegates capture the fixture, which outlives the driver local to each test body. No
    // session-failure delegate is set, and the held test relies on that gap to see
    // FireSessionFailure throw.
    config.SetSessionSuccessDelegate(
        [this](const AttributionResult& r) { heard.push_back("session " + r.adid); });
    config.SetEventSuccessDelegate(
        [this](const AttributionResult& r) { heard.push_back("event " + r.eventToken); });
    config.SetAttributionChangedDelegate(
        [this](const AttributionRecord& r) { heard.push_back("attribution " + r.trackerName); });
    // A missing link still leaves a line, so a call with nullopt differs from no call at all.
    config.SetDeferredDeeplinkDelegate(
        [this](const std::optional<std::string>& url) { heard.push_back("link " + url.value_or("<none>")); });
    return config;
  }
  engine::Engine engine_;
  std::vector<std::string> heard;
};

TEST_F(AttributionKitTest, DefaultAnswersComeAFrameLater) {
  AttributionDriver driver(Answers::Default);
  auto& kit = AttributionKit();
  kit.Start(Listening());
  kit.TrackEvent(AttributionEvent{"ev1"});
  std::optional<std::string> googleId;
  kit.GetGoogleAdId([&](const std::optional<std::string>& id) { googleId = id; });
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(kit.GetAdid());
  engine_.Tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"session " + std::string(kDefaultAdid), "attribution Organic",
                                             "event ev1"}));
  EXPECT_EQ(kit.GetAdid(), kDefaultAdid);
  EXPECT_EQ(kit.GetAttribution()->network, "Organic");
  EXPECT_EQ(googleId, kDefaultGoogleAdId);
  EXPECT_EQ(driver.log().Last("Start")->args, (std::vector<std::string>{"token-1", "sandbox", "Warn"}));
}

TEST_F(AttributionKitTest, HeldKitRecordsAndTheDriverFiresFromAnyThread) {
  AttributionDriver driver;
  EXPECT_THROW(driver.FireSessionSuccess({}), std::logic_error);  // not started
  auto& kit = AttributionKit();
  kit.Start(Listening());
  kit.TrackEvent(AttributionEvent{"ev1"});
  kit.AddSessionPartnerParameter("k", "1");
  // The same key again replaces the value, so one entry with 2 remains.
  kit.AddSessionPartnerParameter("k", "2");
  engine_.RunFrames(2);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(driver.events().size(), 1u);
  EXPECT_EQ(driver.sessionPartnerParameters(), (AttributionParameters{{"k", "2"}}));
  EXPECT_THROW(driver.FireSessionFailure({}), std::logic_error);  // no such delegate

  std::thread::id where;
  AttributionResult result;
  result.adid = "adid-9";
  driver.FireSessionSuccess(result, Delivery::OtherThread);
  // Read without a tick: delivery on the other thread has ended when the call returns, and the
  // fired adid is now the kit's own.
  EXPECT_EQ(kit.GetAdid(), "adid-9");
  driver.FireDeferredDeeplink(std::nullopt, Delivery::NextFrame);
  EXPECT_EQ(heard, (std::vector<std::string>{"session adid-9"}));
  engine_.Tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"session adid-9", "link <none>"}));

  kit.GetGoogleAdId([&](const std::optional<std::string>&) { where = std::this_thread::get_id(); });
  EXPECT_EQ(driver.pendingGoogleAdIdRequests(), 1);
  driver.AnswerGoogleAdId("g", Delivery::OtherThread);
  EXPECT_NE(where, std::this_thread::get_id());
  // The one pending request was used up by the answer above, so a second answer has nobody to go
  // to.
  EXPECT_THROW(driver.AnswerGoogleAdId("g"), std::logic_error);
  EXPECT_THROW(AttributionDriver second, std::logic_error);
}

TEST_F(AttributionKitTest, LogLevelsByExactNameAndTheSetterOrder) {
  for (const char* name : {"Verbose", "Debug", "Info", "Warn", "Error", "Assert", "Suppress"})
    EXPECT_STREQ(LogLevelName(*LogLevelNamed(name)), name);
  // Matching is case-sensitive and takes whole names, so Warning does not pass for Warn.
  for (const char* name : {"info", "WARN", "", "Warning"}) EXPECT_FALSE(LogLevelNamed(name)) << name;
  AttributionConfig config("t", AttributionEnvironment::Production);
  config.SetDelayStart(2.5);
  config.SetEventBufferingEnabled(true);
  EXPECT_EQ(config.settingOrder(), (std::vector<std::string>{"SetDelayStart", "SetEventBufferingEnabled"}));
}

}  // namespace
}  // namespace kits::attribution
