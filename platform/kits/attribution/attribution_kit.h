// The attribution kit: install attribution, in-app event, revenue and
// subscription tracking, sharing with outside parties, session parameters,
// the advertising identifiers and deferred deep links.
//
//   kits::attribution::AttributionConfig config(appToken,
//   kits::attribution::AttributionEnvironment::Sandbox); config.SetSessionSuccessDelegate([](const
//   kits::attribution::AttributionResult& r) { ... });
//   kits::attribution::AttributionKit().Start(std::move(config));
//   kits::attribution::AttributionKit().TrackEvent(kits::attribution::AttributionEvent{"abc123"});
//
// Calls from any thread. The configuration's delegates run on the main thread
// (a real kit hands them over through the engine); the Google advertising id
// reply of GetGoogleAdId may come on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kits::attribution {

enum class AttributionEnvironment { Sandbox, Production };
// "sandbox" / "production".
const char* EnvironmentName(AttributionEnvironment environment);

enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
// The level of that exact name ("Verbose" ... "Suppress"), none otherwise.
std::optional<AttributionLogLevel> LogLevelNamed(std::string_view name);
const char* LogLevelName(AttributionLogLevel level);

// The app secret: its id and its four parts.
struct AppSecret {
  std::int64_t secretId = 0;
  std::int64_t info1 = 0, info2 = 0, info3 = 0, info4 = 0;

  bool operator==(const AppSecret&) const = default;
};

// What the kit reports of a session or an event it sent (or failed to send).
struct AttributionResult {
  std::string message;
  std::string timestamp;
  std::string adid;          // the attribution device id; "" when none yet
  std::string eventToken;    // events only
  std::string callbackId;    // events only
  bool willRetry = false;    // failures only
  std::string jsonResponse;  // the service's answer as JSON text

  bool operator==(const AttributionResult&) const = default;
};

// The install's attribution; "" for what the service did not say.
struct AttributionRecord {
  std::string trackerToken;
  std::string trackerName;
  std::string network;
  std::string campaign;
  std::string adgroup;
  std::string creative;
  std::string clickLabel;
  std::string adid;
  std::string costType;
  std::optional<double> costAmount;
  std::string costCurrency;

  bool operator==(const AttributionRecord&) const = default;
};

using ResultDelegate = std::function<void(const AttributionResult&)>;
using AttributionDelegate = std::function<void(const AttributionRecord&)>;
// The deferred deep link; none when the service sent an empty one.
using DeeplinkDelegate = std::function<void(const std::optional<std::string>& url)>;

// The start's configuration. Each setter notes its name in settingOrder(), so
// a driver can tell in which order a client configured the kit.
class AttributionConfig {
 public:
  AttributionConfig(std::string appToken, AttributionEnvironment environment)
      : appToken_(std::move(appToken)), environment_(environment) {}

  void SetEventBufferingEnabled(bool enabled);
  void SetLogLevel(AttributionLogLevel level);
  void SetAppSecret(AppSecret secret);
  void SetLaunchDeferredDeeplink(bool launch);
  void SetDeferredDeeplinkDelegate(DeeplinkDelegate delegate);
  void SetDelayStart(double seconds);
  void DeactivateSKAdNetworkHandling();
  void SetSessionSuccessDelegate(ResultDelegate delegate);
  void SetSessionFailureDelegate(ResultDelegate delegate);
  void SetEventSuccessDelegate(ResultDelegate delegate);
  void SetEventFailureDelegate(ResultDelegate delegate);
  void SetAttributionChangedDelegate(AttributionDelegate delegate);

  const std::string& appToken() const { return appToken_; }
  AttributionEnvironment environment() const { return environment_; }
  std::optional<bool> eventBufferingEnabled() const { return eventBuffering_; }
  std::optional<AttributionLogLevel> logLevel() const { return logLevel_; }
  const std::optional<AppSecret>& appSecret() const { return appSecret_; }
  std::optional<bool> launchDeferredDeeplink() const { return launchDeferredDeeplink_; }
  std::optional<double> delayStart() const { return delayStart_; }
  bool skAdNetworkHandlingDeactivated() const { return skAdNetworkDeactivated_; }
  const DeeplinkDelegate& deferredDeeplinkDelegate() const { return deeplinkDelegate_; }
  const ResultDelegate& sessionSuccessDelegate() const { return sessionSuccess_; }
  const ResultDelegate& sessionFailureDelegate() const { return sessionFailure_; }
  const ResultDelegate& eventSuccessDelegate() const { return eventSuccess_; }
  const ResultDelegate& eventFailureDelegate() const { return eventFailure_; }
  const AttributionDelegate& attributionChangedDelegate() const { return attributionChanged_; }
  // The setters' names in the order they were called.
  const std::vector<std::string>& settingOrder() const { return settingOrder_; }

 private:
  std::string appToken_;
  AttributionEnvironment environment_;
  std::optional<bool> eventBuffering_;
  std::optional<AttributionLogLevel> logLevel_;
  std::optional<AppSecret> appSecret_;
  std::optional<bool> launchDeferredDeeplink_;
  std::optional<double> delayStart_;
  bool skAdNetworkDeactivated_ = false;
  DeeplinkDelegate deeplinkDelegate_;
  ResultDelegate sessionSuccess_, sessionFailure_, eventSuccess_, eventFailure_;
  AttributionDelegate attributionChanged_;
  std::vector<std::string> settingOrder_;
};

// Name and value pairs in the order they were added.
using AttributionParameters = std::vector<std::pair<std::string, std::string>>;

struct AttributionEvent {
  std::string eventToken;
  std::optional<double> revenue;
  std::optional<std::string> currency;
  std::optional<std::string> transactionId;
  std::optional<std::string> callbackId;
  AttributionParameters callbackParameters;
  AttributionParameters partnerParameters;

  bool operator==(const AttributionEvent&) const = default;
};

struct AttributionAdRevenue {
  std::string source;
  std::optional<double> revenue;
  std::optional<std::string> currency;
  std::optional<std::int32_t> adImpressionsCount;
  std::optional<std::string> adRevenueNetwork;
  std::optional<std::string> adRevenueUnit;
  std::optional<std::string> adRevenuePlacement;
  AttributionParameters callbackParameters;
  AttributionParameters partnerParameters;

  bool operator==(const AttributionAdRevenue&) const = default;
};

struct AppStoreSubscription {
  std::string price, currency, transactionId, receipt;
  std::optional<std::string> transactionDate;
  std::optional<std::string> salesRegion;
  AttributionParameters callbackParameters;
  AttributionParameters partnerParameters;

  bool operator==(const AppStoreSubscription&) const = default;
};

struct PlayStoreSubscription {
  std::string price, currency, sku, orderId, signature, purchaseToken;
  std::optional<std::string> purchaseTime;
  AttributionParameters callbackParameters;
  AttributionParameters partnerParameters;

  bool operator==(const PlayStoreSubscription&) const = default;
};

struct GranularOption {
  std::string partnerName, key, value;

  bool operator==(const GranularOption&) const = default;
};

struct ThirdPartySharing {
  bool isEnabled = false;
  std::vector<GranularOption> granularOptions;

  bool operator==(const ThirdPartySharing&) const = default;
};

class IAttributionKit {
 public:
  virtual ~IAttributionKit() = default;

  virtual void Start(AttributionConfig config) = 0;

  virtual void TrackEvent(const AttributionEvent& event) = 0;
  virtual void TrackAdRevenue(const AttributionAdRevenue& adRevenue) = 0;
  virtual void TrackAppStoreSubscription(const AppStoreSubscription& subscription) = 0;
  virtual void TrackPlayStoreSubscription(const PlayStoreSubscription& subscription) = 0;
  virtual void TrackThirdPartySharing(const ThirdPartySharing& sharing) = 0;
  virtual void TrackMeasurementConsent(bool consent) = 0;
  virtual void UpdateConversionValue(int value) = 0;

  virtual void AddSessionCallbackParameter(const std::string& key, const std::string& value) = 0;
  virtual void RemoveSessionCallbackParameter(const std::string& key) = 0;
  virtual void ResetSessionCallbackParameters() = 0;
  virtual void AddSessionPartnerParameter(const std::string& key, const std::string& value) = 0;
  virtual void RemoveSessionPartnerParameter(const std::string& key) = 0;
  virtual void ResetSessionPartnerParameters() = 0;
  // Sends what a delayed start held back.
  virtual void SendFirstPackages() = 0;

  virtual int GetAppTrackingAuthorizationStatus() = 0;
  // The completion gets the status number; on the main thread.
  virtual void RequestTrackingAuthorization(std::function<void(int status)> completion) = 0;

  virtual void GdprForgetMe() = 0;
  virtual void DisableThirdPartySharing() = 0;
  virtual void AppWillOpenUrl(const std::string& url) = 0;
  virtual void SetDeviceToken(const std::string& pushToken) = 0;
  virtual void SetOfflineMode(bool enabled) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() = 0;

  virtual std::string GetSdkVersion() = 0;
  virtual std::string GetAmazonAdId() = 0;
  // The reply (none when the device has no id) may come on any thread.
  virtual void GetGoogleAdId(std::function<void(const std::optional<std::string>& id)> reply) = 0;
  // The iOS advertising id; none elsewhere or when it is not known.
  virtual std::optional<std::string> GetIdfa() = 0;
  // The attribution device id; none before the service gave one.
  virtual std::optional<std::string> GetAdid() = 0;
  // The current attribution; none before the service sent one.
  virtual std::optional<AttributionRecord> GetAttribution() = 0;
};

// The process-wide kit: the local stand-in (kits/attribution/local_attribution.h).
IAttributionKit& AttributionKit();

}  // namespace kits::attribution
