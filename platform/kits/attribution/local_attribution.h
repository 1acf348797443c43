// The local stand-in of the attribution kit, the process-wide kit of this
// build. Without a driver a start answers a frame later with a session
// success for the device id kDefaultAdid and an "Organic" attribution, an
// event with an event success, a Google advertising id request with
// kDefaultGoogleAdId and an authorisation request with the current status
// (0); no deferred deep link ever comes.
//
//   kits::attribution::LocalAttribution::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kits/attribution/attribution_kit.h"
#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"

namespace kits::attribution {

class AttributionDriver;

inline constexpr const char* kDefaultAdid = "7c1e4b9a20d35f86e4a1c09b7d2f3e58";
inline constexpr const char* kDefaultGoogleAdId = "6f1c2e3d-4b5a-4978-8a9b-0c1d2e3f4a5b";
inline constexpr const char* kLocalSdkVersion = "local-attribution-1.0";

class LocalAttribution final : public IAttributionKit {
 public:
  static LocalAttribution& Instance();

  void Start(AttributionConfig config) override;
  void TrackEvent(const AttributionEvent& event) override;
  void TrackAdRevenue(const AttributionAdRevenue& adRevenue) override;
  void TrackAppStoreSubscription(const AppStoreSubscription& subscription) override;
  void TrackPlayStoreSubscription(const PlayStoreSubscription& subscription) override;
  void TrackThirdPartySharing(const ThirdPartySharing& sharing) override;
  void TrackMeasurementConsent(bool consent) override;
  void UpdateConversionValue(int value) override;
  void AddSessionCallbackParameter(const std::string& key, const std::string& value) override;
  void RemoveSessionCallbackParameter(const std::string& key) override;
  void ResetSessionCallbackParameters() override;
  void AddSessionPartnerParameter(const std::string& key, const std::string& value) override;
  void RemoveSessionPartnerParameter(const std::string& key) override;
  void ResetSessionPartnerParameters() override;
  void SendFirstPackages() override;
  int GetAppTrackingAuthorizationStatus() override;
  void RequestTrackingAuthorization(std::function<void(int status)> completion) override;
  void GdprForgetMe() override;
  void DisableThirdPartySharing() override;
  void AppWillOpenUrl(const std::string& url) override;
  void SetDeviceToken(const std::string& pushToken) override;
  void SetOfflineMode(bool enabled) override;
  void SetEnabled(bool enabled) override;
  bool IsEnabled() override;
  std::string GetSdkVersion() override;
  std::string GetAmazonAdId() override;
  void GetGoogleAdId(std::function<void(const std::optional<std::string>& id)> reply) override;
  std::optional<std::string> GetIdfa() override;
  std::optional<std::string> GetAdid() override;
  std::optional<AttributionRecord> GetAttribution() override;

  // What it was asked, in order (the driver's header lists the call names).
  // The app token is kept only here and in the configuration.
  KitCallLog& log() { return log_; }

  // Not started, no ids, no attribution, nothing tracked, empty log, default
  // answers.
  void ResetForTests();

 private:
  friend class AttributionDriver;
  using GoogleAdIdReply = std::function<void(const std::optional<std::string>&)>;

  std::shared_ptr<const AttributionConfig> config() const;
  // The id without counting a read.
  std::optional<std::string> AdidNow() const;
  // Sets what a report of the service carries, then runs the delegate.
  void ReportSessionSuccess(const AttributionResult& result);
  void ReportAttribution(const AttributionRecord& record);
  // Posts fn to the next frame, dropped when a reset came in between.
  void AnswerNextFrame(std::function<void()> fn);

  Answers answers_ = Answers::Default;
  std::atomic<std::uint64_t> generation_{0};
  KitCallLog log_;
  mutable std::mutex stateMutex_;
  // All guarded by stateMutex_.
  std::shared_ptr<const AttributionConfig> config_;
  int starts_ = 0;
  int adidReads_ = 0;  // GetAdid calls, for the driver
  std::optional<std::string> adid_;
  std::optional<std::string> idfa_;
  std::string amazonAdId_;
  std::optional<AttributionRecord> attribution_;
  int authorizationStatus_ = 0;
  bool enabled_ = true;
  bool offline_ = false;
  std::vector<AttributionEvent> events_;
  std::vector<AttributionAdRevenue> adRevenues_;
  std::vector<AppStoreSubscription> appStoreSubscriptions_;
  std::vector<PlayStoreSubscription> playStoreSubscriptions_;
  std::vector<ThirdPartySharing> sharings_;
  AttributionParameters sessionCallbackParameters_;
  AttributionParameters sessionPartnerParameters_;
  std::deque<GoogleAdIdReply> googleAdIdReplies_;
  std::deque<std::function<void(int)>> authorizationCompletions_;
};

}  // namespace kits::attribution
