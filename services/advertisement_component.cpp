/*
 * Connects the ad mediation kit to the Lua scripts and keeps a rewarded ad loaded. Awake starts
 * the set-up, which subscribes to the kit's events and requests the first ad. From then on the
 * events drive the flow: a failed load is retried after a growing delay, and a closed or
 * undisplayable ad is replaced by a new request. Most rewarded events are also passed to Lua
 * through Dispatch. Each subscription leaves a remover in removeHandlers_, which OnDestroy runs.
 */
#include "services/advertisement_component.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/game_settings.h"
#include "script/lua_func_manager.h"
#include "script/lua_function_helper.h"
#include "services/zu_services_setting.h"

namespace ZuFramework {

namespace ads = kits::admediation;

namespace {

// Adds fn to the event and keeps how to take it off again.
template <class... A, class F>
void Attach(engine::Event<A...>& event, F fn, std::vector<std::function<void()>>& removers) {
  // The remover holds the event by reference, so the event must still exist when OnDestroy runs
  // it. The token is copied, as it is local to this call.
  const auto token = event.Add(std::move(fn));
  removers.push_back([&event, token] { event.Remove(token); });
}

}  // namespace

// The ad unit is read once here, so a later change of the setting does not reach this component.
AdvertisementComponent::AdvertisementComponent()
    : AD_UNIT_ID(ZuServicesSetting::ValueOf(&ZuServicesSetting::AD_UNIT_ID)) {}

IZuLogger& AdvertisementComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AdvertisementComponent");
  return *logger;
}

void AdvertisementComponent::Awake() {
  // Set before the set-up starts, so code reached from InitAdvertisementSDK already finds the
  // instance.
  s_instance = this;
  InitAdvertisementSDK();
  ads::IAdMediation& sdk = ads::AdMediation();
  sdk.SetIsAgeRestrictedUser(false);
  sdk.SetDoNotSell(false);
  sdk.SetHasUserConsent(false);
}

// The kit lives on after this component; its events must not reach it then.
void AdvertisementComponent::OnDestroy() {
  for (auto& remove : removeHandlers_) remove();
  removeHandlers_.clear();
  // Another component may have taken over in its own Awake; its registration must survive the
  // destruction of this one.
  if (s_instance == this) s_instance = nullptr;
}

// The callback a new one replaces is released, so it does not stay pinned in
// the Lua registry.
void AdvertisementComponent::SetInitCompleteCallback(lua::LuaFunctionPtr callback) {
  // The comparison matters when the same callback is set again: without it, the function about to
  // be stored would be disposed first.
  if (_initCallback != callback) LuaFunctionHelper::Dispose(_initCallback);
  _initCallback = std::move(callback);
}

// Once initialised, the callback is called at once and its error goes on to
// the calling script. Before the SDK's report a repeated call joins the
// pending set-up, so the handlers are added once.
void AdvertisementComponent::InitAdvertisementSDK() {
  if (isInited) {
    // The local copy keeps the handle object valid if the callback replaces _initCallback while it
    // runs.
    lua::LuaFunctionPtr callback = _initCallback;
    if (callback && callback->IsAlive()) callback->Call();
    return;
  }
  if (setUpPending_) return;
  setUpPending_ = true;
  s_logger().Info("InitAppLovinAdSDK");
  ads::IAdMediation& sdk = ads::AdMediation();
  // Subscribed before InitializeSdk, so the report is not lost even if the kit sends it during
  // that call.
  Attach(
      sdk.events().sdkInitialized, [this](const ads::SdkConfiguration& c) { OnSdkInitializedEvent(c); },
      removeHandlers_);
  sdk.SetSdkKey(ZuServicesSetting::ValueOf(&ZuServicesSetting::SDK_KEY));
  sdk.InitializeSdk();
  sdk.SetVerboseLogging(true);
  // The handlers must be in place before the request below, or the result of the first load could
  // go unnoticed and no retry would be planned.
  AddHandlers();
  RequestRewardedVideo();
}

// The lambdas capture this, so they are valid only until OnDestroy has run the removers. A new
// subscription should go through Attach for the same reason.
void AdvertisementComponent::AddHandlers() {
  auto& r = ads::AdMediation().events().rewarded;
  using S = const std::string&;
  Attach(
      r.loaded, [this](S u, const AdInfo& i) { OnRewardedAdLoadedEvent(u, i); }, removeHandlers_);
  Attach(
      r.loadFailed, [this](S u, const ErrorInfo& e) { OnRewardedAdLoadFailedEvent(u, e); }, removeHandlers_);
  Attach(
      r.displayed, [this](S u, const AdInfo& i) { OnRewardedAdDisplayedEvent(u, i); }, removeHandlers_);
  Attach(
      r.clicked, [this](S u, const AdInfo& i) { OnRewardedAdClickedEvent(u, i); }, removeHandlers_);
  Attach(
      r.revenuePaid, [this](S u, const AdInfo& i) { OnRewardedAdRevenuePaidEvent(u, i); }, removeHandlers_);
  Attach(
      r.hidden, [this](S u, const AdInfo& i) { OnRewardedAdHiddenEvent(u, i); }, removeHandlers_);
  Attach(
      r.failedToDisplay,
      [this](S u, const ErrorInfo& e, const AdInfo& i) { OnRewardedAdFailedToDisplayEvent(u, e, i); },
      removeHandlers_);
  Attach(
      r.rewardReceived,
      [this](S u, const ads::Reward& w, const AdInfo& i) { OnRewardedAdReceivedRewardEvent(u, w, i); },
      removeHandlers_);
}

// The callback is called directly: its error goes on to whoever reported the
// initialisation. isInited is set even then, so a later InitAdvertisementSDK
// does not set the SDK up a second time.
void AdvertisementComponent::OnSdkInitializedEvent(const ads::SdkConfiguration&) {
  s_logger().Info("AppLovin SDK is initialized, start loading ads");
  // The destructor runs on a normal return and when the callback throws. During the callback
  // isInited is still false and setUpPending_ true, so a script that calls InitAdvertisementSDK
  // from inside it returns at once and does not start the callback again.
  struct MarkInited {
    AdvertisementComponent* self;
    ~MarkInited() {
      self->isInited = true;
      self->setUpPending_ = false;
    }
  } mark{this};
  lua::LuaFunctionPtr callback = _initCallback;
  if (callback && callback->IsAlive()) callback->Call();
}

void AdvertisementComponent::SetIsAgeRestrictedUser(bool param) {
  ads::AdMediation().SetIsAgeRestrictedUser(param);
}

void AdvertisementComponent::SetDoNotSell(bool param) {
  ads::AdMediation().SetDoNotSell(param);
}

void AdvertisementComponent::SetHasUserConsent(bool param) {
  ads::AdMediation().SetHasUserConsent(param);
}

void AdvertisementComponent::SetUserId(const std::string& userId) {
  ads::AdMediation().SetUserId(userId);
}

void AdvertisementComponent::ShowMediationTestSuite() {
  // In a release build the call does nothing.
  if (!GameSettings::IsRelease()) ads::AdMediation().ShowMediationDebugger();
}

void AdvertisementComponent::CreateAndLoadRewardedAd() {
  s_logger().Info("Create And Load Rewarded Ad UnitId : " + AD_UNIT_ID);
  RequestRewardedVideo();
}

// The delayed retry refers to this method by its name in a string, so a rename has to be made
// there too.
void AdvertisementComponent::RequestRewardedVideo() {
  ads::AdMediation().LoadRewardedAd(AD_UNIT_ID);
}

bool AdvertisementComponent::IsRewardedVideoReady() {
  const bool ready = ads::AdMediation().IsRewardedAdReady(AD_UNIT_ID);
  s_logger().Info(std::string("IsRewardedVideoReady : ") + (ready ? "True" : "False"));
  return ready;
}

void AdvertisementComponent::ShowRewardedVideo() {
  // When no ad is ready this returns without an event to Lua. A script that needs to know must ask
  // IsRewardedVideoReady itself.
  if (!IsRewardedVideoReady()) return;
  s_logger().Info("ShowRewardedVideo");
  ads::AdMediation().ShowRewardedAd(AD_UNIT_ID);
}

void AdvertisementComponent::Dispatch(const char* eventName, std::string payload) {
  // Lua listeners see the module prefix joined to the event name, so both parts belong to the
  // contract with the scripts.
  LuaFuncManager::dispatchCustomEvent(std::string(LUA_ADMOB_MODULE) + eventName, std::move(payload));
}

void AdvertisementComponent::OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  // Stored before Dispatch, so a script handler that reads it gets the network of this ad.
  NetWorkName = adInfo.networkName;
  s_logger().Info("OnRewardedAdLoadedEvent adUnitId is : " + adUnitId + ", adInfo : " + adInfo.ToString());
  Dispatch("OnRewardedAdLoadedEvent", "");
  // A success ends the run of failures, so the next failed load waits only 2 seconds again.
  retryAttempt = 0;
}

// Retries after 2^min(6, failures in a row) seconds of game time.
void AdvertisementComponent::OnRewardedAdLoadFailedEvent(const std::string& adUnitId,
                                                         const ErrorInfo& errorInfo) {
  s_logger().Info("OnRewardedAdLoadFailedEvent adUnitId is : " + adUnitId +
                  ", errorInfo : " + errorInfo.message);
  Dispatch("OnRewardedAdLoadFailedEvent", errorInfo.message);
  // Counted before the delay is computed: the first failure waits 2 seconds, the second 4, the
  // sixth 64, and later ones stay at 64. The cap applies to the exponent, while the counter keeps
  // rising.
  ++retryAttempt;
  Invoke("RequestRewardedVideo", std::pow(2.0, std::min(6, retryAttempt)));
}

void AdvertisementComponent::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {
  s_logger().Info("OnRewardedAdDisplayedEvent received");
  Dispatch("OnRewardedAdDisplayedEvent", "");
}

void AdvertisementComponent::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void AdvertisementComponent::OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo) {
  // The fields are filled before Dispatch so that a handler reading them sees this payment and not
  // the one before.
  AdRevenue = adInfo.revenue;
  CurrencyCode = ads::AdMediation().GetSdkConfiguration().countryCode;
  NetWorkName = adInfo.networkName;
  s_logger().Info("OnRewardedAdRevenuePaidEvent adUnitId is : " + adUnitId +
                  ", adInfo : " + adInfo.ToString());
  Dispatch("OnRewardedAdRevenuePaidEvent", "");
}

void AdvertisementComponent::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
  s_logger().Info("OnRewardedAdHiddenEvent received");
  Dispatch("OnRewardedAdHiddenEvent", "");
  // A shown ad is used up, so the next one is requested as soon as this one closes.
  RequestRewardedVideo();
}

void AdvertisementComponent::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo& errorInfo,
                                                              const AdInfo&) {
  s_logger().Info("OnRewardedAdFailedToDisplayEvent received with message: " + errorInfo.message);
  Dispatch("OnRewardedAdFailedToDisplayEvent", errorInfo.message);
  // Asks for a new ad without delay; only failed loads go through the growing wait.
  RequestRewardedVideo();
}

void AdvertisementComponent::OnRewardedAdReceivedRewardEvent(const std::string&, const ads::Reward& reward,
                                                             const AdInfo&) {
  // Amount and label go to the log only; Lua learns just that a reward was earned. No ad is
  // requested here, as the hidden event does that.
  s_logger().Info("OnRewardedAdReceivedRewardEvent received for  " + std::to_string(reward.amount) + " " +
                  reward.label);
  Dispatch("OnRewardedAdReceivedRewardEvent", "");
}

}  // namespace ZuFramework
