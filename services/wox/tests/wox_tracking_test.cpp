// ZuAdjust's tracking and forwarding operations from real Lua, with the
// attribution kit driven by the test: the parameter tables' key rules, the
// default parameters, revenue amounts in any locale, the errors that track
// nothing, the forwards and their log lines, and the Java VM attachment of
// calls from a worker thread.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/zu_android_jni_utils.h"
#include "engine/java_bridge.h"
#include "fixtures/temp_folder.h"
#include "wox_fixture.h"

namespace ZuFramework {
namespace {

using kits::KitCall;
using kits::attribution::AttributionParameters;
using kits::attribution::AttributionRecord;

class WoxTrackingTest : public testing::WoxFixture {
 protected:
  void SetUp() override {
    // The base must be set up first, and the object is resolved only after Start() because the
    // plugin puts the binding into the container.
    WoxFixture::SetUp();
    Start();
    adjust = ZuContext::Resolve<ZuAdjust>();
  }
  // A log line whose message ends with the text.
  bool LoggedEnding(const std::string& end) const {
    // The size test comes first because the subtraction is unsigned and would wrap for a line
    // shorter than the text. Matching the end leaves out whatever the logger puts in front.
    for (const auto& text : capture->texts())
      if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
        return true;
    return false;
  }
  // Runs the chunk in a protected call; "ok" or the error's text.
  std::string Try(const std::string& chunk) {
    // Everything lands on one line of Lua, so a "--" comment in the chunk would swallow the
    // closing end. The outcome goes through the global result, since the chunk's locals are gone
    // when the host reads it.
    Lua("local ok, e = pcall(function() " + chunk + " end) result = ok and 'ok' or tostring(e)");
    return lua().GetTable("_G")->Get<std::string>("result");
  }
  std::shared_ptr<ZuAdjust> adjust;
};

TEST_F(WoxTrackingTest, KeyRulesOfTheParameterTable) {
  // One leading prefix is cut off and decides the list; an ordinary key without one goes to the
  // partners. So Partner_Callback_k becomes the partner parameter Callback_k. Names are
  // case-sensitive, which makes transactionid an ordinary partner parameter, and keys that are not
  // strings, 1 and 2.5 here, are passed over. Values arrive as text: 5 as "5", true as "true".
  struct Case {
    const char* table;
    AttributionParameters callbacks;
    AttributionParameters partners;
    // Rows that leave these out get an empty optional, so they also check that the event carries
    // no such id.
    std::optional<std::string> transactionId, callbackId;
  } cases[] = {
      {"{ Partner_level = 5 }", {}, {{"level", "5"}}},
      {"{ Callback_uid = 'x' }", {{"uid", "x"}}, {}},
      {"{ level = 5 }", {}, {{"level", "5"}}},
      {"{ Partner_Callback_k = 1.5 }", {}, {{"Callback_k", "1.5"}}},
      {"{ Callback_Partner_k = true }", {{"Partner_k", "true"}}, {}},
      {"{ TransactionId = 't-1' }", {}, {}, "t-1"},
      {"{ transactionid = 't-1' }", {}, {{"transactionid", "t-1"}}},
      {"{ CallbackId = 42 }", {}, {}, std::nullopt, "42"},
      {"{ 'skipped', [2.5] = 'too' }", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Lua(std::string("adjust:TrackEvent('tok', ") + c.table + ")");
    const auto event = kit.events().back();
    EXPECT_EQ(event.eventToken, "tok");
    EXPECT_EQ(event.callbackParameters, c.callbacks);
    EXPECT_EQ(event.partnerParameters, c.partners);
    EXPECT_EQ(event.transactionId, c.transactionId);
    EXPECT_EQ(event.callbackId, c.callbackId);
    EXPECT_FALSE(event.revenue);
  }
}

TEST_F(WoxTrackingTest, DefaultsGoFirstIntoEveryRecordButSharing) {
  // Setting a default to nil removes it, so "gone" is not sent. Removing reports whether the key
  // was there: false for "missing" here, true for "p" further down.
  Lua(R"(
    adjust:SetDefaultEventCallbackParameter("cb", "1")
    adjust:SetDefaultEventPartnerParameter("p", "2")
    adjust:SetDefaultEventPartnerParameter("gone", "3")
    adjust:SetDefaultEventPartnerParameter("gone", nil)
    note(adjust:GetDefaultEventPartnerParameter("p"), adjust:GetDefaultEventPartnerParameter("gone"),
         adjust:RemoveDefaultEventCallbackParameter("missing"))
    adjust:TrackEvent("tok", { Callback_x = "a", y = "b" })
    adjust:TrackAdRevenue("src", nil)
    adjust:TrackAppStoreSubscription("0.99", "USD", "tx", "rcpt", nil)
    adjust:TrackPlayStoreSubscription("0.99", "USD", "sku", "ord", "sig", "ptk")
    adjust:TrackThirdPartySharing(true, nil)
  )");
  EXPECT_EQ(Trace(), "2 nil false");
  const AttributionParameters callbacks{{"cb", "1"}};
  const AttributionParameters partners{{"p", "2"}};
  const auto event = kit.events().at(0);
  // The list keeps its order, defaults before the call's own entries: cb, then x from Callback_x.
  EXPECT_EQ(event.callbackParameters, (AttributionParameters{{"cb", "1"}, {"x", "a"}}));
  EXPECT_EQ(event.partnerParameters, (AttributionParameters{{"p", "2"}, {"y", "b"}}));
  EXPECT_EQ(kit.adRevenues().at(0).callbackParameters, callbacks);
  EXPECT_EQ(kit.adRevenues().at(0).partnerParameters, partners);
  EXPECT_EQ(kit.appStoreSubscriptions().at(0).partnerParameters, partners);
  EXPECT_EQ(kit.playStoreSubscriptions().at(0).callbackParameters, callbacks);
  EXPECT_EQ(kit.thirdPartySharings().at(0), (kits::attribution::ThirdPartySharing{true, {}}));
  // One list is cleared whole and the other loses its last key, so the next event, tracked without
  // a table, must carry nothing from either.
  Lua(R"(
    adjust:ClearAllDefaultEventCallbackParameter()
    note(adjust:RemoveDefaultEventPartnerParameter("p"), adjust:GetDefaultEventCallbackParameter("cb"))
    adjust:TrackEvent("tok")
  )");
  EXPECT_EQ(Trace(), "true nil");
  EXPECT_TRUE(kit.events().at(1).callbackParameters.empty());
  EXPECT_TRUE(kit.events().at(1).partnerParameters.empty());
}

TEST_F(WoxTrackingTest, RevenueOfEventsAndAdRevenueAndTheOtherRecordsFields) {
  // Revenue is read by position: the amount as text or number, then an optional currency. Without
  // a second element the currency stays unset instead of becoming empty text.
  struct Case {
    const char* revenue;
    double amount;
    std::optional<std::string> currency;
  } cases[] = {
      {"{ '1.99', 'USD' }", 1.99, "USD"}, {"{ '1.99' }", 1.99, std::nullopt}, {"{ 0.5, 'EUR' }", 0.5, "EUR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revenue);
    Lua(std::string("adjust:TrackEvent('tok', { Revenue = ") + c.revenue + " })");
    EXPECT_EQ(kit.events().back().revenue, c.amount);
    EXPECT_EQ(kit.events().back().currency, c.currency);
    // The key is used up as revenue and is not forwarded a second time as a partner parameter.
    EXPECT_TRUE(kit.events().back().partnerParameters.empty());
  }
  // Spelling depends on the operation: ad revenue reads lower-case revenue, so Revenue falls
  // through to the partner parameters. A sharing entry uses elements 0 and 1, unlike Lua's usual
  // count from 1, and the entry's own key becomes the first of the three values.
  Lua(R"(
    adjust:TrackAdRevenue("max", { revenue = { "0.01", "USD" }, setAdImpressionsCount = "3",
                                   adRevenueNetwork = "net", adRevenueUnit = "unit", adRevenuePlacement = "home",
                                   Revenue = { "1" } })
    adjust:TrackAppStoreSubscription("1.99", "USD", "tx-1", "rcpt", { transactionDate = "1700000000", salesRegion = "US" })
    adjust:TrackPlayStoreSubscription("2.99", "EUR", "sku-1", "ord-1", "sig", "ptk", { purchaseTime = 1700000000 })
    adjust:TrackThirdPartySharing(false, { Partner = { [0] = "K", [1] = "V" } })
  )");
  const auto ad = kit.adRevenues().at(0);
  EXPECT_EQ(ad.source, "max");
  EXPECT_EQ(ad.revenue, 0.01);
  EXPECT_EQ(ad.currency, "USD");
  EXPECT_EQ(ad.adImpressionsCount, 3);
  EXPECT_EQ(ad.adRevenueNetwork, "net");
  EXPECT_EQ(ad.adRevenueUnit, "unit");
  EXPECT_EQ(ad.adRevenuePlacement, "home");
  ASSERT_EQ(ad.partnerParameters.size(), 1u);  // "Revenue" is no key of ad revenue
  EXPECT_EQ(ad.partnerParameters[0].first, "Revenue");
  // A Lua table turned to text ends in an address that can change between runs, so the comparison
  // stops at the prefix.
  EXPECT_EQ(ad.partnerParameters[0].second.rfind("table: ", 0), 0u);
  const auto apple = kit.appStoreSubscriptions().at(0);
  EXPECT_EQ((std::vector<std::string>{apple.price, apple.currency, apple.transactionId, apple.receipt,
                                      *apple.transactionDate, *apple.salesRegion}),
            (std::vector<std::string>{"1.99", "USD", "tx-1", "rcpt", "1700000000", "US"}));
  EXPECT_EQ(kit.playStoreSubscriptions().at(0).purchaseTime, "1700000000");
  EXPECT_EQ(kit.playStoreSubscriptions().at(0).signature, "sig");
  EXPECT_EQ(kit.thirdPartySharings().at(0),
            (kits::attribution::ThirdPartySharing{false, {{"Partner", "K", "V"}}}));
}

// The process's number format set to one with a decimal comma while it lives.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    // The locale is built into a temporary folder, so the test does not need it installed, only
    // the localedef tool and its source definitions.
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + (folder_.path() / "de_DE.UTF-8").string() + " > /dev/null 2>&1";
    built_ = std::system(command.c_str()) == 0;
    // LOCPATH tells the C library where to look for locales and has to be set before setlocale.
    // Only the numeric category is switched, which is enough to turn the decimal point into a
    // comma.
    setenv("LOCPATH", folder_.path().c_str(), 1);
    active_ = built_ && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  // Runs before the folder member is destroyed, so the number format is back to "C" first. Without
  // this, later tests in the process would still read numbers with a decimal comma.
  ~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  fixtures::TempFolder folder_;
  bool built_ = false;
  bool active_ = false;
};

TEST_F(WoxTrackingTest, AmountsAreReadAndWrittenTheSameWayUnderACommaLocale) {
  CommaDecimalLocale comma;
  ASSERT_TRUE(comma.active()) << "the de_DE locale could not be built (Debian package locales)";
  ASSERT_EQ(std::strtod("1.99", nullptr), 1.0);  // the C library now stops at the point
  AttributionRecord record;
  record.costAmount = 2.75;
  kit.SetAttribution(record);
  Lua(R"(
    adjust:TrackEvent("tok", { Revenue = { "1.99", "USD" } })
    adjust:TrackAdRevenue("max", { revenue = { "0.25" }, setAdImpressionsCount = "12" })
    note(adjust:GetAttribution().costAmount)
  )");
  // An amount read by the C library's own rules would come out as 1 here, and "0.25" as 0.
  EXPECT_EQ(kit.events().at(0).revenue, 1.99);
  EXPECT_EQ(kit.adRevenues().at(0).revenue, 0.25);
  EXPECT_EQ(kit.adRevenues().at(0).adImpressionsCount, 12);
  EXPECT_EQ(Trace(), "2.75");
}

TEST_F(WoxTrackingTest, BadEntriesRaiseToTheScriptAndTrackNothing) {
  // Among the less obvious rows, '1,99' has a comma, infinity is no amount, 3000000000 is above
  // 2147483647, the largest signed 32-bit integer, and { 'K', 'V' } fills elements 1 and 2,
  // leaving 0 empty.
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"adjust:TrackEvent('tok', { Revenue = '1.99' })", "'Revenue' must be a table"},
      {"adjust:TrackEvent('tok', { Revenue = { '1,99' } })", "decimal amount"},
      {"adjust:TrackEvent('tok', { Revenue = { nil, 'USD' } })", "decimal amount"},
      {"adjust:TrackEvent('tok', { Revenue = { 'inf' } })", "decimal amount"},
      {"adjust:TrackAdRevenue('max', { revenue = 5 })", "'revenue' must be a table"},
      {"adjust:TrackAdRevenue('max', { setAdImpressionsCount = 'x' })", "must be an integer"},
      {"adjust:TrackAdRevenue('max', { setAdImpressionsCount = '3000000000' })", "must be an integer"},
      {"adjust:TrackThirdPartySharing(true, { P = { 'K', 'V' } })", "elements 0 and 1"},
      {"adjust:TrackThirdPartySharing(true, { P = 'K' })", "must be a table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string error = Try(c.call);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Checked after the whole loop, so a record sent by a row before its error would show here.
  EXPECT_TRUE(kit.events().empty());
  EXPECT_TRUE(kit.adRevenues().empty());
  EXPECT_TRUE(kit.thirdPartySharings().empty());

  // Called by the host, the walk over the table is closed when the error leaves.
  Lua("bad = { a = 1, Revenue = 'x', b = 2 }");
  // An unfinished table walk leaves its key, and perhaps a value, on the Lua stack, so an equal
  // height before and after shows that the exception cleaned up. The table wrapper is a temporary
  // that is gone before the second reading.
  lua_State* L = lua().L();
  const int top = lua_gettop(L);
  EXPECT_THROW(adjust->TrackEvent("tok", lua().GetTable("bad")), std::invalid_argument);
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(WoxTrackingTest, TrackEventLogsItsTokenAndTable) {
  Lua("adjust:TrackEvent('tok1') adjust:TrackEvent('tok2', { Partner_level = 5 })");
  // Without a table the line still ends in the space after the bracket. With one, the log shows
  // the key as the script wrote it, Partner_level, although the kit receives level.
  EXPECT_TRUE(LoggedEnding("TackEvent[tok1] "));
  EXPECT_TRUE(LoggedEnding("TackEvent[tok2] {Partner_level:5}"));
  EXPECT_EQ(kit.log().Count("TrackEvent"), 2);
}

TEST_F(WoxTrackingTest, ForwardsLogAndReachTheKit) {
  // The kit's call and the log line are listed apart because they differ: SetPushToken reaches the
  // kit as SetDeviceToken, and true is "true" in the kit's record but "True" in the log.
  struct Case {
    const char* call;
    KitCall kitCall;
    const char* logged;  // nullptr: the forward logs nothing
  } cases[] = {
      {"adjust:AddSessionCallbackParameter('k', 'v')",
       {"AddSessionCallbackParameter", {"k", "v"}},
       "AddSessionCallbackParameter k -> v"},
      {"adjust:RemoveSessionCallbackParameter('k')",
       {"RemoveSessionCallbackParameter", {"k"}},
       "RemoveSessionCallbackParameter k"},
      {"adjust:ResetSessionCallbackParameters()",
       {"ResetSessionCallbackParameters", {}},
       "ResetSessionCallbackParameters"},
      {"adjust:AddSessionPartnerParameter('k', 'v')",
       {"AddSessionPartnerParameter", {"k", "v"}},
       "AddSessionPartnerParameter k -> v"},
      {"adjust:RemoveSessionPartnerParameter('k')",
       {"RemoveSessionPartnerParameter", {"k"}},
       "RemoveSessionPartnerParameter k"},
      {"adjust:ResetSessionPartnerParameters()",
       {"ResetSessionPartnerParameters", {}},
       "ResetSessionPartnerParameters"},
      {"adjust:SendFirstPackages()", {"SendFirstPackages", {}}, "SendFirstPackages"},
      {"adjust:SetPushToken('pt-1')", {"SetDeviceToken", {"pt-1"}}, "SetPushToken: pt-1"},
      {"adjust:SetOfflineMode(true)", {"SetOfflineMode", {"true"}}, "SetOfflineMode: True"},
      {"adjust:SetEnabled(false)", {"SetEnabled", {"false"}}, "SetEnabled: False"},
      {"adjust:TrackMeasurementConsent(true)", {"TrackMeasurementConsent", {"true"}}, nullptr},
      {"adjust:UpdateConversionValue(7)", {"UpdateConversionValue", {"7"}}, nullptr},
      {"adjust:GdprForgetMe()", {"GdprForgetMe", {}}, nullptr},
      {"adjust:DisableThirdPartySharing()", {"DisableThirdPartySharing", {}}, nullptr},
      {"adjust:AppWillOpenUrl('game://x')", {"AppWillOpenUrl", {"game://x"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Counting lines around the call proves one log line or none; looking for the text alone would
    // miss an extra line.
    const std::size_t linesBefore = capture->texts().size();
    Lua(c.call);
    EXPECT_EQ(kit.log().calls().back(), c.kitCall);
    const auto lines = capture->texts();
    ASSERT_EQ(lines.size() - linesBefore, c.logged ? 1u : 0u);
    if (c.logged) EXPECT_TRUE(LoggedEnding(c.logged));
  }
  kit.SetAmazonAdId("amz-1");
  // Runs after the table, whose SetEnabled(false) has not been undone. An unknown event name gives
  // nil, not an error.
  Lua(R"(note(adjust:isEnabled(), adjust:GetSdkVersion(), adjust:GetAmazonAdId(), adjust:GetAppTrackingAuthorizationStatus(),
              adjust:ToEventToken("level_up"), adjust:ToEventToken("missing")))");
  EXPECT_EQ(Trace(), std::string("false ") + kits::attribution::kLocalSdkVersion + " amz-1 0 ev9x2k nil");
}

TEST_F(WoxTrackingTest, TrackingAuthorizationAnswersWithTheStatusAndItsName) {
  // The raw status is passed through even when it has no name: 7 and -1 both come out as Unknown
  // with their number kept.
  for (int status : {3, 7, -1}) {
    Lua("adjust:RequestTrackingAuthorization(function(s, n) note(s, n) end)");
    kit.AnswerTrackingAuthorization(status, kits::Delivery::NextFrame);
    engine_.Tick();
  }
  EXPECT_EQ(Trace(), "3 Authorized|7 Unknown|-1 Unknown");
  EXPECT_TRUE(LoggedEnding("RequestTrackingAuthorization .."));
}

TEST_F(WoxTrackingTest, AttributionTable) {
  // Before the kit has an attribution the script gets an empty table and not nil, with which pairs
  // would raise.
  Lua("local n = 0 for _ in pairs(adjust:GetAttribution()) do n = n + 1 end note(n)");
  AttributionRecord record;
  record.adid = "adid-1";
  record.network = "net";
  record.trackerName = "tracker";
  kit.SetAttribution(record);
  Lua(R"(
    local t = adjust:GetAttribution()
    note(t.adid, t.network, t.trackerName, "[" .. t.campaign .. "]", t.costAmount, "[" .. t.costCurrency .. "]")
  )");
  // Until now the cost was unset, which the script reads as 0, just as unset texts read as empty.
  record.costAmount = 0.125;
  kit.SetAttribution(record);
  Lua("note(adjust:GetAttribution().costAmount)");
  EXPECT_EQ(Trace(), "0|adid-1 net tracker [] 0 []|0.125");
}

TEST_F(WoxTrackingTest, CallsFromAWorkerAttachOncePerOutermostCall) {
  engine::JavaVm::ResetForTests();
  std::thread::id id;
  std::thread worker([&] {
    id = std::this_thread::get_id();
    // The two separate calls attach once each. The block attaches once itself, and the three calls
    // inside share that attachment, so five calls and a block make 3 attachments, not 5 or 6.
    adjust->TrackMeasurementConsent(true);
    adjust->isEnabled();
    ZuAndroidJniUtils::RunInJNIAttached([&] {
      adjust->SetEnabled(false);
      adjust->GetSdkVersion();
      adjust->AddSessionPartnerParameter("k", "v");
    });
  });
  worker.join();
  const engine::JavaThreadRecord record = engine::JavaVm::Instance().ThreadRecord(id);
  EXPECT_EQ(record.attachCalls, 3);
  EXPECT_EQ(record.detachCalls, 3);
  EXPECT_FALSE(record.attached);
  EXPECT_EQ(engine::JavaVm::Instance().ThreadRecord().attachCalls, 0);  // never on the main thread
  Lua("adjust:SendFirstPackages()");
  EXPECT_EQ(engine::JavaVm::Instance().ThreadRecord().attachCalls, 0);
}

}  // namespace
}  // namespace ZuFramework
