// The ad-mediation kit's stand-in: its default answers a frame later, the
// readiness of a unit, and a driver that fires the SDK's events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "kits/admediation/ad_mediation_driver.h"

namespace kits::admediation {
namespace {

// Turns the kit's events into text lines in order of arrival, so one comparison checks both
// content and order. The engine supplies the frames: an answer posted for the next frame arrives
// when a test calls Tick().
class AdMediationKitTest : public ::testing::Test {
 protected:
  // Every rewarded event and the initialisation, as lines.
  void Listen() {
    // The handlers capture this, so they must not outlive the fixture; the driver each test makes
    // drops them when it ends.
    auto& e = AdMediation().events();
    e.sdkInitialized.Add(
        [this](const SdkConfiguration& c) { lines.push_back("initialized " + c.countryCode); });
    auto& r = e.rewarded;
    r.loaded.Add([this](const std::string& u, const AdInfo& i) {
      lines.push_back("loaded " + u + " " + i.networkName);
    });
    r.loadFailed.Add([this](const std::string& u, const ErrorInfo& i) {
      lines.push_back("load failed " + u + " " + i.message);
    });
    r.displayed.Add([this](const std::string& u, const AdInfo&) { lines.push_back("displayed " + u); });
    r.failedToDisplay.Add([this](const std::string& u, const ErrorInfo& i, const AdInfo&) {
      lines.push_back("failed to display " + u + " " + i.message);
    });
    r.revenuePaid.Add(
        [this](const std::string&, const AdInfo& i) { lines.push_back("paid " + i.ToString()); });
    r.rewardReceived.Add([this](const std::string&, const Reward& w, const AdInfo&) {
      lines.push_back("reward " + std::to_string(w.amount) + " " + w.label);
    });
    r.hidden.Add([this](const std::string& u, const AdInfo&) { lines.push_back("hidden " + u); });
  }

  engine::Engine engine_;
  std::vector<std::string> lines;
};

TEST_F(AdMediationKitTest, DefaultAnswersComeAFrameLater) {
  AdMediationDriver driver(Answers::Default);
  Listen();
  auto& ads = AdMediation();
  ads.SetSdkKey("key");
  ads.InitializeSdk();
  ads.LoadRewardedAd("unit");
  // Both answers are still queued here, so the single Tick below has to deliver the start and the
  // load together.
  EXPECT_FALSE(ads.IsInitialized());
  EXPECT_FALSE(ads.IsRewardedAdReady("unit"));
  engine_.Tick();
  EXPECT_TRUE(ads.IsInitialized());
  EXPECT_TRUE(ads.IsRewardedAdReady("unit"));
  ads.ShowRewardedAd("unit");
  // Showing uses up the ad at once, though its events wait for the next frame. The second show
  // therefore finds nothing, and its failure arrives after the first show's events.
  EXPECT_FALSE(ads.IsRewardedAdReady("unit"));
  ads.ShowRewardedAd("unit");  // nothing is loaded any more
  engine_.Tick();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "initialized US", "loaded unit LocalNetwork", "displayed unit",
                       "paid [AdInfo adUnitIdentifier: unit, networkName: LocalNetwork, revenue: 0.01]",
                       "reward 1 coin", "hidden unit", "failed to display unit no ad is ready to show"}));
  // Calls are logged as they are made, whatever their outcome, so the failed show is listed too;
  // the readiness queries leave no entry.
  EXPECT_EQ(driver.log().names(), (std::vector<std::string>{"SetSdkKey", "InitializeSdk", "LoadRewardedAd",
                                                            "ShowRewardedAd", "ShowRewardedAd"}));
}

TEST_F(AdMediationKitTest, HeldKitOnlyRecordsAndTheDriverFires) {
  AdMediationDriver driver;
  Listen();
  auto& ads = AdMediation();
  ads.InitializeSdk();
  ads.LoadRewardedAd("unit");
  ads.SetDoNotSell(true);
  ads.SetUserId("player-7");
  // A default answer would come after one frame; running three also catches one that comes late.
  engine_.RunFrames(3);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(driver.doNotSell(), true);
  // Consent was never set, and that must read as no value, not as false.
  EXPECT_FALSE(driver.hasUserConsent().has_value());
  EXPECT_EQ(driver.userId(), "player-7");

  driver.SetCountryCode("DE");
  // Fired first but held for the next frame, so "initialized DE" ends up last in the expected
  // lines, behind both load reports.
  driver.FireSdkInitialized(Delivery::NextFrame);
  driver.FireRewardedLoaded("unit", {"unit", "NetA", 0});
  EXPECT_TRUE(ads.IsRewardedAdReady("unit"));
  // No Tick comes before the next check, so the test relies on the other thread having delivered
  // by the time this returns.
  driver.FireRewardedLoadFailed("unit", {-1, "no fill"}, Delivery::OtherThread);
  EXPECT_FALSE(ads.IsRewardedAdReady("unit"));
  engine_.Tick();
  EXPECT_EQ(lines,
            (std::vector<std::string>{"loaded unit NetA", "load failed unit no fill", "initialized DE"}));
  EXPECT_EQ(ads.GetSdkConfiguration().countryCode, "DE");
}

TEST_F(AdMediationKitTest, DriverEndResetsTheKit) {
  {
    AdMediationDriver driver(Answers::Default);
    Listen();
    // The scope ends the driver with this start's answer still queued, and the Tick below would
    // deliver it if the reset had not dropped it.
    AdMediation().InitializeSdk();
  }
  engine_.Tick();
  EXPECT_TRUE(lines.empty());  // the posted answer and the handlers are gone
  // Empty lines could also come from the handlers being gone; this shows that the queued answer
  // itself had no effect.
  EXPECT_FALSE(AdMediation().IsInitialized());
  EXPECT_EQ(AdMediation().events().rewarded.loaded.Count(), 0u);
}

}  // namespace
}  // namespace kits::admediation
