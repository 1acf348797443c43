// Rewarded advertising from real Lua through the binding, with the
// ad-mediation kit driven by the test on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kits/admediation/ad_mediation_driver.h"
#include "services/advertisement_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

using kits::Delivery;
using kits::admediation::AdInfo;
using kits::admediation::ErrorInfo;
using kits::admediation::Reward;

// Common ground of the tests below: kit records the calls made to the SDK and fires its events,
// and after Wake the Lua global ads is the component. Results are read from the kit's log, from
// the console and from Trace, which hands out the notes made since its last call, joined by "|".
class AdvertisementTest : public testing::ServicesFixture {
 protected:
  // Each test calls this itself, so it can prepare the kit first, as the revenue test does with
  // the country code.
  AdvertisementComponent* Wake() {
    component = launch->AddComponent<AdvertisementComponent>();
    Lua("ads = ZuFramework.AdvertisementComponent.Instance");
    return component;
  }
  int Loads() const { return kit.log().Count("LoadRewardedAd"); }
  // Runs frames until a load is asked for; the game seconds that took.
  double SecondsUntilLoad() {
    // Loads already in the log do not end the loop; only a new one does. The cap keeps a missing
    // load from hanging the test: at 60 frames a second it allows about 166 s, well above the
    // longest expected wait of 64 s.
    const int before = Loads();
    const double start = engine_.time();
    for (int frame = 0; frame < 10000 && Loads() == before; ++frame) engine_.Tick();
    return engine_.time() - start;
  }
  // Call SecondsUntilLoad directly afterwards: a frame ticked in between would be missing from the
  // measured delay.
  void FailLoad() { kit.FireRewardedLoadFailed(testing::kAdUnitId, {-1, "no fill"}); }
  // The revenue test expects this network name and the 0.25 back through the component's getters.
  const AdInfo info{testing::kAdUnitId, "NetA", 0.25};

  kits::admediation::AdMediationDriver kit;
  AdvertisementComponent* component = nullptr;
};

// Compares the whole list of call names, so an added, dropped or moved kit call fails here.
TEST_F(AdvertisementTest, WakeSetsTheSdkUpInOrder) {
  Wake();
  EXPECT_EQ(kit.log().names(),
            (std::vector<std::string>{"SetSdkKey", "InitializeSdk", "SetVerboseLogging", "LoadRewardedAd",
                                      "SetIsAgeRestrictedUser", "SetDoNotSell", "SetHasUserConsent"}));
  EXPECT_EQ(kit.log().Last("SetSdkKey")->args[0], std::string(86, 'k'));
  EXPECT_TRUE(kit.log().Last("InitializeSdk")->args.empty());
  EXPECT_EQ(kit.log().Last("LoadRewardedAd")->args[0], testing::kAdUnitId);
  EXPECT_EQ(kit.verboseLogging(), true);
  EXPECT_FALSE(console.Contains(std::string(86, 'k')));  // the key is never logged
  auto& events = kits::admediation::AdMediation().events();
  // One handler per event after the wake. The click has one as well, although no Lua event follows
  // from it.
  EXPECT_EQ(events.sdkInitialized.Count(), 1u);
  EXPECT_EQ(events.rewarded.clicked.Count(), 1u);

  // Before the SDK's report a second set-up joins the first.
  Lua("ads:InitAdvertisementSDK()");
  EXPECT_EQ(kit.log().Count("InitializeSdk"), 1);
  // Still one handler after the second set-up; with two, each loaded event would be handled twice.
  EXPECT_EQ(events.rewarded.loaded.Count(), 1u);
  Lua("note(ads.AD_UNIT_ID, ads:GetAdUnitId(), ads.isInited, ads:GetAdPrecision())");
  EXPECT_EQ(Trace(), std::string(testing::kAdUnitId) + " " + testing::kAdUnitId + " false 0");
}

// The delay after the nth failure in a row is 2 to the power n seconds, with n held at 6: the
// third failure waits 8 s, the sixth and the seventh both 64 s.
TEST_F(AdvertisementTest, FailedLoadsRetryWithGrowingDelays) {
  Wake();
  std::vector<double> delays;
  for (int i = 0; i < 7; ++i) {
    FailLoad();
    delays.push_back(SecondsUntilLoad());
  }
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  ASSERT_EQ(delays.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    // The lower bound leaves room only for rounding in the clock. The upper one adds one and a
    // half frames at 60 a second, 0.025 s, because the retry can start only on a frame.
    EXPECT_GE(delays[i], expected[i] - 1e-6) << i;
    EXPECT_LE(delays[i], expected[i] + 1.5 / 60) << i;
  }
  // A success starts the series again.
  kit.FireRewardedLoaded(testing::kAdUnitId, info);
  // This is the eighth failure of the test but the first since a success, so it waits 2 s; without
  // the reset it would wait 64 s.
  FailLoad();
  EXPECT_NEAR(SecondsUntilLoad(), 2.0, 1.5 / 60);
}

// A reload after a hidden ad or a failed display is separate from the retry series: it neither
// cancels the pending retry nor counts as a failure.
TEST_F(AdvertisementTest, HiddenAndFailedDisplaysReloadAtOnceAndKeepTheCounter) {
  Wake();
  FailLoad();
  SecondsUntilLoad();  // 2 s
  FailLoad();          // retry 2 pending, 4 s away
  // Both events below ask for their load inside the fire call. No frame passes, so the pending
  // retry still has its full 4 s to run when it is measured.
  const int before = Loads();
  kit.FireRewardedHidden(testing::kAdUnitId, info);
  EXPECT_EQ(Loads(), before + 1);
  kit.FireRewardedFailedToDisplay(testing::kAdUnitId, {-5, "expired"}, info);
  EXPECT_EQ(Loads(), before + 2);
  EXPECT_NEAR(SecondsUntilLoad(), 4.0, 1.5 / 60);  // the pending retry
  FailLoad();
  EXPECT_NEAR(SecondsUntilLoad(), 8.0, 1.5 / 60);  // the third failure in a row
}

// Each case fires one kit event, finds the trace still empty, then ticks once and expects the
// listener's note. Listeners thus run in the engine's frame and not inside the kit's callback.
TEST_F(AdvertisementTest, EverySdkEventReachesItsLuaListenerTheNextFrame) {
  Wake();
  // The brackets make an empty payload visible, as in "OnRewardedAdHiddenEvent []". Only the two
  // failure events carry text, which is the error's message.
  Lua(R"(
    for _, name in ipairs({ "OnRewardedAdLoadedEvent", "OnRewardedAdLoadFailedEvent", "OnRewardedAdDisplayedEvent",
                            "OnRewardedAdFailedToDisplayEvent", "OnRewardedAdHiddenEvent",
                            "OnRewardedAdReceivedRewardEvent", "OnRewardedAdRevenuePaidEvent" }) do
      ZuFramework.LuaFuncManager.Instance:addCustomListener("AppLovinAdSDK:" .. name, function(payload)
        note(name, "[" .. payload .. "]")
      end)
    end
  )");
  const std::string unit = testing::kAdUnitId;
  struct Case {
    std::function<void()> fire;
    std::string event;
    std::string log;  // the Info line, after the class tag
  };
  const Case cases[] = {
      {[&] { kit.FireRewardedLoaded(unit, info); }, "OnRewardedAdLoadedEvent []",
       "OnRewardedAdLoadedEvent adUnitId is : " + unit + ", adInfo : " + info.ToString()},
      {[&] {
         kit.FireRewardedLoadFailed(unit, {-1, "no fill"});
       },
       "OnRewardedAdLoadFailedEvent [no fill]",
       "OnRewardedAdLoadFailedEvent adUnitId is : " + unit + ", errorInfo : no fill"},
      {[&] { kit.FireRewardedDisplayed(unit, info); }, "OnRewardedAdDisplayedEvent []",
       "OnRewardedAdDisplayedEvent received"},
      {[&] {
         kit.FireRewardedFailedToDisplay(unit, {-5, "expired"}, info);
       },
       "OnRewardedAdFailedToDisplayEvent [expired]",
       "OnRewardedAdFailedToDisplayEvent received with message: expired"},
      {[&] { kit.FireRewardedHidden(unit, info); }, "OnRewardedAdHiddenEvent []",
       "OnRewardedAdHiddenEvent received"},
      {[&] {
         kit.FireRewardReceived(unit, Reward{"coin", 5}, info);
       },
       "OnRewardedAdReceivedRewardEvent []", "OnRewardedAdReceivedRewardEvent received for  5 coin"},
      {[&] { kit.FireRewardedRevenuePaid(unit, info); }, "OnRewardedAdRevenuePaidEvent []",
       "OnRewardedAdRevenuePaidEvent adUnitId is : " + unit + ", adInfo : " + info.ToString()},
      {[&] { kit.FireRewardedClicked(unit, info); }, "", ""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a line logged for an earlier event cannot satisfy this one's
    // check.
    console.Clear();
    c.fire();
    EXPECT_EQ(Trace(), "");
    engine_.Tick();
    EXPECT_EQ(Trace(), c.event);
    // The click is the case with empty strings: its trace has to stay empty after the frame, and
    // its log goes unchecked.
    if (!c.log.empty()) {
      EXPECT_TRUE(console.Contains(engine::LogType::Log, "[Zu][AdvertisementComponent] " + c.log)) << c.log;
    }
  }
}

TEST_F(AdvertisementTest, RevenueFieldsFollowThePaidImpressions) {
  kit.SetCountryCode("DE");
  Wake();
  Lua("note(ads:GetCurrencyCode() == '', ads:GetAdPaidRevenue(), ads:GetAdapterClassName() == '')");
  EXPECT_EQ(Trace(), "true 0 true");
  // A load alone already sets the adapter name, while the currency stays empty until an impression
  // is paid. The paid event then replaces "NetLoaded" with "NetA".
  kit.FireRewardedLoaded(testing::kAdUnitId, {testing::kAdUnitId, "NetLoaded", 0});
  Lua("note(ads:GetAdapterClassName(), ads:GetCurrencyCode() == '')");
  EXPECT_EQ(Trace(), "NetLoaded true");
  kit.FireRewardedRevenuePaid(testing::kAdUnitId, info);
  Lua("note(ads:GetCurrencyCode(), ads:GetAdPaidRevenue(), ads:GetAdapterClassName(), ads:GetAdPrecision())");
  EXPECT_EQ(Trace(), "DE 0.25 NetA 0");
}

TEST_F(AdvertisementTest, InitCallbackSetBeforeTheReportIsCalledByIt) {
  Wake();
  Lua("ads:SetInitCompleteCallback(function() note('inited', ads.isInited) end)");
  kit.FireSdkInitialized();
  EXPECT_EQ(Trace(), "inited false");  // called before the flag is set
  EXPECT_TRUE(component->isInited);
  EXPECT_TRUE(
      console.Contains("[Zu][AdvertisementComponent] AppLovin SDK is initialized, start loading ads"));
  // Set later, a script's InitAdvertisementSDK calls it at once.
  Lua("ads:SetInitCompleteCallback(function() note('later') end); ads:InitAdvertisementSDK()");
  // With the SDK up, the callback runs inside InitAdvertisementSDK, so its note is there without a
  // tick and no second InitializeSdk goes out.
  EXPECT_EQ(Trace(), "later");
  EXPECT_EQ(kit.log().Count("InitializeSdk"), 1);
}

// The same failing callback is run on two paths: from the SDK's report, where the error ends up in
// the console, and from a script's own call, where it goes back to that script.
TEST_F(AdvertisementTest, InitCallbackErrorsGoOnToTheReporterAndTheCallingScript) {
  Wake();
  Lua("ads:SetInitCompleteCallback(function() error('callback broke') end)");
  // Delivery in the next frame makes the callback fail inside the tick, where the engine logs the
  // error as an exception and the test goes on.
  kit.FireSdkInitialized(Delivery::NextFrame);
  engine_.Tick();
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "callback broke"));
  EXPECT_TRUE(component->isInited);  // the SDK is up all the same

  // The pcall catches the error that InitAdvertisementSDK passes on. The last argument of
  // string.find switches patterns off, so the message is searched as plain text.
  Lua(R"(local ok, message = pcall(function() ads:InitAdvertisementSDK() end)
         note(ok, string.find(message, "callback broke", 1, true) ~= nil))");
  EXPECT_EQ(Trace(), "false true");
  EXPECT_EQ(kit.log().Count("InitializeSdk"), 1);
}

// A weak table does not keep its values alive, and the local first ends with its chunk. After the
// collection weak[1] is therefore nil only if the component has let go of the replaced callback; a
// reference still held would show up as a function.
TEST_F(AdvertisementTest, ReplacedInitCallbackIsReleased) {
  Wake();
  Lua(R"(local first = function() note("first") end
         weak = setmetatable({ first }, { __mode = "v" })
         ads:SetInitCompleteCallback(first)
         ads:SetInitCompleteCallback(function() note("second") end))");
  lua.Collect();
  Lua("note(weak[1])");
  EXPECT_EQ(Trace(), "nil");
  kit.FireSdkInitialized();
  EXPECT_EQ(Trace(), "second");
  Lua("ads:SetInitCompleteCallback(nil); ads:InitAdvertisementSDK()");  // no callback: nothing
  EXPECT_EQ(Trace(), "");
}

// The wake has already sent the three flags once, so the test reads the kit's current values and
// does not count calls.
TEST_F(AdvertisementTest, PrivacyFlagsAndUserIdReachTheSdk) {
  Wake();
  Lua("ads:SetIsAgeRestrictedUser(true); ads:SetDoNotSell(true); ads:SetHasUserConsent(true); "
      "ads:SetUserId('p-7')");
  EXPECT_EQ(kit.ageRestrictedUser(), true);
  EXPECT_EQ(kit.doNotSell(), true);
  EXPECT_EQ(kit.hasUserConsent(), true);
  EXPECT_EQ(kit.userId(), "p-7");
}

TEST_F(AdvertisementTest, DebuggerOnlyOutsideReleaseBuilds) {
  Wake();
  Lua("ads:ShowMediationTestSuite()");
  EXPECT_EQ(kit.log().Count("ShowMediationDebugger"), 1);
  engine::Preferences::SetString("GameSettings.EnvironmentName", "Release");
  // After the reset the settings take up the stored "Release". The count staying at 1 shows that
  // the second request never reached the kit.
  GameSettings::ResetForTests();
  Lua("ads:ShowMediationTestSuite()");
  EXPECT_EQ(kit.log().Count("ShowMediationDebugger"), 1);
}

TEST_F(AdvertisementTest, ShowNeedsAReadyAd) {
  Wake();
  Lua("note(ads:IsRewardedVideoReady()); ads:ShowRewardedVideo()");
  EXPECT_EQ(kit.log().Count("ShowRewardedAd"), 0);
  EXPECT_TRUE(console.Contains("[Zu][AdvertisementComponent] IsRewardedVideoReady : False"));
  EXPECT_FALSE(console.Contains("ShowRewardedVideo"));
  engine_.Tick();
  EXPECT_EQ(LuaFuncManager::PendingCount(), 0u);  // and no event

  kit.FireRewardedLoaded(testing::kAdUnitId, info);
  Lua("note(ads:IsRewardedVideoReady()); ads:ShowRewardedVideo()");
  // The first part is the note made before the load, which had not been fetched yet; the second is
  // the answer after it.
  EXPECT_EQ(Trace(), "false|true");
  EXPECT_EQ(kit.log().Last("ShowRewardedAd")->args, (std::vector<std::string>{testing::kAdUnitId, "", ""}));
  EXPECT_TRUE(console.Contains("[Zu][AdvertisementComponent] ShowRewardedVideo"));
}

TEST_F(AdvertisementTest, CreateAndLoadLogsTheUnit) {
  Wake();
  Lua("ads:CreateAndLoadRewardedAd()");
  // One load comes from the wake and one from this call, which does not wait for the first to be
  // answered.
  EXPECT_EQ(Loads(), 2);
  EXPECT_TRUE(
      console.Contains(std::string("[Zu][AdvertisementComponent] Create And Load Rewarded Ad UnitId : ") +
                       testing::kAdUnitId));
}

}  // namespace
}  // namespace ZuFramework
