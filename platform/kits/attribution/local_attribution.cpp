/*
 * Plays the attribution service inside the process. Tracking and setting calls are noted in log_,
 * and what they leave behind is kept under stateMutex_. Calls that expect a reply get it through
 * AnswerNextFrame, after the call has returned, unless answers_ is Held. Start stores the
 * configuration whose delegates receive the later reports, so an event is answered only if a
 * configuration with an event success delegate is present when its answer runs. Delegates and
 * replies are called with stateMutex_ released, because they may call straight back into the kit.
 */
#include "kits/attribution/local_attribution.h"

#include <algorithm>
#include <utility>

namespace kits::attribution {

namespace {
// Erases every entry with this key and keeps the order of the others; an unknown key changes
// nothing. The caller holds stateMutex_, since the lists passed in are shared state.
void Remove(AttributionParameters& parameters, const std::string& key) {
  parameters.erase(std::remove_if(parameters.begin(), parameters.end(),
                                  [&](const auto& entry) { return entry.first == key; }),
                   parameters.end());
}
}  // namespace

IAttributionKit& AttributionKit() {
  return LocalAttribution::Instance();
}

LocalAttribution& LocalAttribution::Instance() {
  static LocalAttribution instance;
  return instance;
}

// Event answers use this instead of GetAdid, so that adidReads_ counts only reads made through the
// public interface.
std::optional<std::string> LocalAttribution::AdidNow() const {
  std::lock_guard lock(stateMutex_);
  return adid_;
}

// Hands out shared ownership, so the caller can run a delegate without the lock while another
// Start replaces config_.
std::shared_ptr<const AttributionConfig> LocalAttribution::config() const {
  std::lock_guard lock(stateMutex_);
  return config_;
}

void LocalAttribution::AnswerNextFrame(std::function<void()> fn) {
  // The generation is captured when posting and compared when running. An answer posted at
  // generation 3 is skipped if a reset has made it 4, so one test's answers cannot reach the next
  // test.
  Deliver(Delivery::NextFrame, [this, generation = generation_.load(), fn = std::move(fn)] {
    if (generation == generation_.load()) fn();
  });
}

void LocalAttribution::Start(AttributionConfig config) {
  // Must come before the move below, which leaves config without a reliable token. An unset log
  // level is logged as an empty string.
  log_.Record("Start", {config.appToken(), EnvironmentName(config.environment()),
                        config.logLevel() ? LogLevelName(*config.logLevel()) : ""});
  {
    std::lock_guard lock(stateMutex_);
    // A later Start replaces the whole configuration. Reports look config_ up when they run, so an
    // answer still pending from an earlier Start goes to the newer delegates.
    config_ = std::make_shared<const AttributionConfig>(std::move(config));
    ++starts_;
  }
  // When held, nothing is queued here: the configuration is stored and no report follows from this
  // call.
  if (answers_ == Answers::Held) return;
  AnswerNextFrame([this] {
    AttributionResult result;
    result.message = "Session tracked";
    result.adid = kDefaultAdid;
    // The raw string pieces put the quotes around the id, giving {"adid":"<id>"}.
    result.jsonResponse = R"({"adid":")" + std::string(kDefaultAdid) + R"("})";
    // The session report goes first, so the device id is already set when either delegate runs.
    ReportSessionSuccess(result);
    AttributionRecord record;
    record.trackerToken = "local0";
    record.trackerName = "Organic";
    record.network = "Organic";
    record.adid = kDefaultAdid;
    ReportAttribution(record);
  });
}

// Updates the state and takes a reference to the configuration under one lock, then calls the
// delegate unlocked. stateMutex_ is not recursive, so a delegate calling GetAdid under the lock
// would deadlock.
void LocalAttribution::ReportSessionSuccess(const AttributionResult& result) {
  std::shared_ptr<const AttributionConfig> started;
  {
    std::lock_guard lock(stateMutex_);
    // A report without an id keeps the one already known.
    if (!result.adid.empty()) adid_ = result.adid;
    started = config_;
  }
  if (started && started->sessionSuccessDelegate()) started->sessionSuccessDelegate()(result);
}

// Works like ReportSessionSuccess, but also replaces the stored attribution as a whole; fields
// empty in the new record do not keep their old values.
void LocalAttribution::ReportAttribution(const AttributionRecord& record) {
  std::shared_ptr<const AttributionConfig> started;
  {
    std::lock_guard lock(stateMutex_);
    attribution_ = record;
    if (!record.adid.empty()) adid_ = record.adid;
    started = config_;
  }
  if (started && started->attributionChangedDelegate()) started->attributionChangedDelegate()(record);
}

void LocalAttribution::TrackEvent(const AttributionEvent& event) {
  log_.Record("TrackEvent", {event.eventToken});
  {
    std::lock_guard lock(stateMutex_);
    events_.push_back(event);
  }
  if (answers_ == Answers::Held) return;
  // Copies the token and callback id, because the caller's event may be gone by the next frame. A
  // missing callback id becomes "".
  AnswerNextFrame([this, token = event.eventToken, callbackId = event.callbackId.value_or("")] {
    const auto started = config();
    if (!started || !started->eventSuccessDelegate()) return;
    AttributionResult result;
    result.message = "Event tracked";
    // Read when the answer runs, so an id that arrived after the TrackEvent call is still
    // included.
    result.adid = AdidNow().value_or("");
    result.eventToken = token;
    result.callbackId = callbackId;
    result.jsonResponse = "{}";
    started->eventSuccessDelegate()(result);
  });
}

void LocalAttribution::TrackAdRevenue(const AttributionAdRevenue& adRevenue) {
  log_.Record("TrackAdRevenue", {adRevenue.source});
  std::lock_guard lock(stateMutex_);
  adRevenues_.push_back(adRevenue);
}

void LocalAttribution::TrackAppStoreSubscription(const AppStoreSubscription& subscription) {
  // The log gets only these fields; the receipt, dates, region and parameters are found in the
  // stored copy.
  log_.Record("TrackAppStoreSubscription",
              {subscription.price, subscription.currency, subscription.transactionId});
  std::lock_guard lock(stateMutex_);
  appStoreSubscriptions_.push_back(subscription);
}

void LocalAttribution::TrackPlayStoreSubscription(const PlayStoreSubscription& subscription) {
  log_.Record("TrackPlayStoreSubscription",
              {subscription.price, subscription.currency, subscription.sku, subscription.orderId});
  std::lock_guard lock(stateMutex_);
  playStoreSubscriptions_.push_back(subscription);
}

void LocalAttribution::TrackThirdPartySharing(const ThirdPartySharing& sharing) {
  log_.Record("TrackThirdPartySharing", {FlagText(sharing.isEnabled)});
  std::lock_guard lock(stateMutex_);
  sharings_.push_back(sharing);
}

void LocalAttribution::TrackMeasurementConsent(bool consent) {
  log_.Record("TrackMeasurementConsent", {FlagText(consent)});
}

void LocalAttribution::UpdateConversionValue(int value) {
  log_.Record("UpdateConversionValue", {std::to_string(value)});
}

void LocalAttribution::AddSessionCallbackParameter(const std::string& key, const std::string& value) {
  log_.Record("AddSessionCallbackParameter", {key, value});
  std::lock_guard lock(stateMutex_);
  // Removing first keeps keys unique and moves a repeated key to the end: a=1, b=2 followed by
  // adding a=3 gives b=2, a=3.
  Remove(sessionCallbackParameters_, key);
  sessionCallbackParameters_.emplace_back(key, value);
}

void LocalAttribution::RemoveSessionCallbackParameter(const std::string& key) {
  log_.Record("RemoveSessionCallbackParameter", {key});
  std::lock_guard lock(stateMutex_);
  Remove(sessionCallbackParameters_, key);
}

void LocalAttribution::ResetSessionCallbackParameters() {
  log_.Record("ResetSessionCallbackParameters");
  std::lock_guard lock(stateMutex_);
  sessionCallbackParameters_.clear();
}

void LocalAttribution::AddSessionPartnerParameter(const std::string& key, const std::string& value) {
  log_.Record("AddSessionPartnerParameter", {key, value});
  std::lock_guard lock(stateMutex_);
  // Same rule as for callback parameters: one entry per key, the latest value last. The two lists
  // are independent, so a key may be in both.
  Remove(sessionPartnerParameters_, key);
  sessionPartnerParameters_.emplace_back(key, value);
}

void LocalAttribution::RemoveSessionPartnerParameter(const std::string& key) {
  log_.Record("RemoveSessionPartnerParameter", {key});
  std::lock_guard lock(stateMutex_);
  Remove(sessionPartnerParameters_, key);
}

void LocalAttribution::ResetSessionPartnerParameters() {
  log_.Record("ResetSessionPartnerParameters");
  std::lock_guard lock(stateMutex_);
  sessionPartnerParameters_.clear();
}

void LocalAttribution::SendFirstPackages() {
  log_.Record("SendFirstPackages");
}

int LocalAttribution::GetAppTrackingAuthorizationStatus() {
  std::lock_guard lock(stateMutex_);
  return authorizationStatus_;
}

void LocalAttribution::RequestTrackingAuthorization(std::function<void(int status)> completion) {
  log_.Record("RequestTrackingAuthorization");
  if (answers_ == Answers::Held) {
    // Held completions wait in arrival order, and an empty one is queued too. A reset discards
    // them without calling them.
    std::lock_guard lock(stateMutex_);
    authorizationCompletions_.push_back(std::move(completion));
    return;
  }
  AnswerNextFrame([this, completion = std::move(completion)] {
    // The status is read when answering, not when asked, so a change made in between is what the
    // completion sees. The getter has released the lock before the completion starts.
    if (completion) completion(GetAppTrackingAuthorizationStatus());
  });
}

void LocalAttribution::GdprForgetMe() {
  log_.Record("GdprForgetMe");
}

void LocalAttribution::DisableThirdPartySharing() {
  log_.Record("DisableThirdPartySharing");
}

void LocalAttribution::AppWillOpenUrl(const std::string& url) {
  log_.Record("AppWillOpenUrl", {url});
}

void LocalAttribution::SetDeviceToken(const std::string& pushToken) {
  log_.Record("SetDeviceToken", {pushToken});
}

void LocalAttribution::SetOfflineMode(bool enabled) {
  log_.Record("SetOfflineMode", {FlagText(enabled)});
  std::lock_guard lock(stateMutex_);
  offline_ = enabled;
}

void LocalAttribution::SetEnabled(bool enabled) {
  log_.Record("SetEnabled", {FlagText(enabled)});
  std::lock_guard lock(stateMutex_);
  enabled_ = enabled;
}

bool LocalAttribution::IsEnabled() {
  std::lock_guard lock(stateMutex_);
  return enabled_;
}

std::string LocalAttribution::GetSdkVersion() {
  return kLocalSdkVersion;
}

std::string LocalAttribution::GetAmazonAdId() {
  std::lock_guard lock(stateMutex_);
  return amazonAdId_;
}

void LocalAttribution::GetGoogleAdId(std::function<void(const std::optional<std::string>& id)> reply) {
  log_.Record("GetGoogleAdId");
  if (answers_ == Answers::Held) {
    std::lock_guard lock(stateMutex_);
    // Kept in arrival order like the held authorisation completions, and likewise dropped uncalled
    // by a reset.
    googleAdIdReplies_.push_back(std::move(reply));
    return;
  }
  AnswerNextFrame([reply = std::move(reply)] {
    if (reply) reply(std::string(kDefaultGoogleAdId));
  });
}

std::optional<std::string> LocalAttribution::GetIdfa() {
  std::lock_guard lock(stateMutex_);
  return idfa_;
}

std::optional<std::string> LocalAttribution::GetAdid() {
  std::lock_guard lock(stateMutex_);
  // Counts every call, including those made before an id exists.
  ++adidReads_;
  return adid_;
}

std::optional<AttributionRecord> LocalAttribution::GetAttribution() {
  std::lock_guard lock(stateMutex_);
  return attribution_;
}

void LocalAttribution::ResetForTests() {
  // Raised first, so answers already posted count as stale before the state they would touch is
  // cleared.
  ++generation_;
  answers_ = Answers::Default;
  log_.Clear();
  std::lock_guard lock(stateMutex_);
  config_.reset();
  starts_ = 0;
  adidReads_ = 0;
  adid_.reset();
  idfa_.reset();
  amazonAdId_.clear();
  attribution_.reset();
  authorizationStatus_ = 0;
  // Enabled is the starting state, so this returns to true while the other flag returns to false.
  enabled_ = true;
  offline_ = false;
  events_.clear();
  adRevenues_.clear();
  appStoreSubscriptions_.clear();
  playStoreSubscriptions_.clear();
  sharings_.clear();
  sessionCallbackParameters_.clear();
  sessionPartnerParameters_.clear();
  googleAdIdReplies_.clear();
  authorizationCompletions_.clear();
}

}  // namespace kits::attribution
