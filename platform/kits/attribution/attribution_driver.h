// AttributionDriver: a test's hold on the attribution kit: the configuration
// it was started with, every record tracked, the answers of its queries, and
// the reports it delivers (results, attribution changes, the deferred link,
// the Google advertising id, the authorisation status).
//
//   kits::attribution::AttributionDriver kit;   // held answers; resets the stand-in
//   kit.SetAdid("adid-1");
//   kit.FireSessionSuccess({.adid = "adid-1"}, kits::Delivery::OtherThread);
//   EXPECT_EQ(kit.events().at(0).eventToken, "abc123");
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kits/attribution/local_attribution.h"

namespace kits::attribution {

// One driver at a time; made and ended, it resets the stand-in (its
// configuration and delegates too: make the driver before the clients).
// While it lives the stand-in answers nothing by itself unless made with
// Answers::Default.
class AttributionDriver {
 public:
  explicit AttributionDriver(Answers answers = Answers::Held);
  ~AttributionDriver();
  AttributionDriver(const AttributionDriver&) = delete;
  AttributionDriver& operator=(const AttributionDriver&) = delete;

  // Call names: "Start" (app token, "sandbox"/"production", log level name),
  // "TrackEvent" (token), "TrackAdRevenue" (source), "TrackAppStoreSubscription"
  // (price, currency, transaction id), "TrackPlayStoreSubscription" (price,
  // currency, sku, order id), "TrackThirdPartySharing" ("true"/"false"),
  // "TrackMeasurementConsent", "UpdateConversionValue", "AddSessionCallbackParameter"
  // (key, value), "RemoveSessionCallbackParameter" (key),
  // "ResetSessionCallbackParameters", the three partner ones alike,
  // "SendFirstPackages", "RequestTrackingAuthorization", "GdprForgetMe",
  // "DisableThirdPartySharing", "AppWillOpenUrl" (url), "SetDeviceToken"
  // (token), "SetOfflineMode", "SetEnabled" (flag), "GetGoogleAdId".
  const KitCallLog& log() const { return kit().log(); }

  // The latest start's configuration (null before a start) and the count.
  std::shared_ptr<const AttributionConfig> config() const { return kit().config(); }
  int starts() const;
  // How many times a client read the device id (GetAdid).
  int adidReads() const;

  // Every record tracked, in order.
  std::vector<AttributionEvent> events() const;
  std::vector<AttributionAdRevenue> adRevenues() const;
  std::vector<AppStoreSubscription> appStoreSubscriptions() const;
  std::vector<PlayStoreSubscription> playStoreSubscriptions() const;
  std::vector<ThirdPartySharing> thirdPartySharings() const;
  AttributionParameters sessionCallbackParameters() const;
  AttributionParameters sessionPartnerParameters() const;
  bool offline() const;

  // What the queries answer from now on.
  void SetAdid(std::optional<std::string> adid);
  void SetIdfa(std::optional<std::string> idfa);
  void SetAmazonAdId(std::string id);
  void SetAttribution(std::optional<AttributionRecord> record);
  void SetAuthorizationStatus(int status);

  // The start's delegates; std::logic_error before a start or when the
  // delegate is not set. A session success with an adid and an attribution
  // change also set the id (and the record) the queries answer.
  void FireSessionSuccess(AttributionResult result, Delivery delivery = Delivery::Now);
  void FireSessionFailure(AttributionResult result, Delivery delivery = Delivery::Now);
  void FireEventSuccess(AttributionResult result, Delivery delivery = Delivery::Now);
  void FireEventFailure(AttributionResult result, Delivery delivery = Delivery::Now);
  void FireAttributionChanged(AttributionRecord record, Delivery delivery = Delivery::Now);
  void FireDeferredDeeplink(std::optional<std::string> url, Delivery delivery = Delivery::Now);

  // Answers the oldest waiting request; std::logic_error when none waits.
  int pendingGoogleAdIdRequests() const;
  void AnswerGoogleAdId(std::optional<std::string> id, Delivery delivery = Delivery::Now);
  int pendingAuthorizationRequests() const;
  void AnswerTrackingAuthorization(int status, Delivery delivery = Delivery::Now);

 private:
  static LocalAttribution& kit() { return LocalAttribution::Instance(); }
  // The started configuration, or std::logic_error.
  static std::shared_ptr<const AttributionConfig> Started();
  static inline bool s_live = false;
};

}  // namespace kits::attribution
