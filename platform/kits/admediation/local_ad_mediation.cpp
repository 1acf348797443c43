/*
 * Imitates the ad SDK in memory: calls are logged, flags kept, and ready units held in a set. With
 * default answers, initialising, loading and showing queue a closure through Later, which updates
 * the state and invokes the events a frame later. With held answers those calls queue nothing, and
 * the driver makes the reports itself. A reset raises the generation, which cancels the closures
 * still waiting in Later.
 */
#include "kits/admediation/local_ad_mediation.h"

#include <sstream>
#include <utility>

namespace kits::admediation {

std::string AdInfo::ToString() const {
  std::ostringstream out;
  // The stream's default format keeps six significant digits: 0.01 prints as 0.01, but 0.0000123
  // as 1.23e-05.
  out << "[AdInfo adUnitIdentifier: " << adUnitIdentifier << ", networkName: " << networkName
      << ", revenue: " << revenue << "]";
  return out.str();
}

IAdMediation& AdMediation() {
  return LocalAdMediation::Instance();
}

LocalAdMediation& LocalAdMediation::Instance() {
  static LocalAdMediation instance;
  return instance;
}

template <class F>
void LocalAdMediation::Later(F fn) {
  // The generation is copied when fn is queued and compared when it runs. Queued at 3, then reset
  // to 4: fn is dropped, so an old answer can't reach the handlers of the next test.
  Deliver(Delivery::NextFrame, [this, fn = std::move(fn), generation = generation_] {
    if (generation == generation_) fn();
  });
}

void LocalAdMediation::SetSdkKey(const std::string& sdkKey) {
  log_.Record("SetSdkKey", {sdkKey});
}

void LocalAdMediation::InitializeSdk(const std::vector<std::string>& adUnitIds) {
  log_.Record("InitializeSdk", adUnitIds);
  if (answers_ == Answers::Default) Later([this] { ReportInitialized(); });
}

SdkConfiguration LocalAdMediation::GetSdkConfiguration() const {
  return {initialized_, countryCode_};
}

void LocalAdMediation::SetVerboseLogging(bool enabled) {
  log_.Record("SetVerboseLogging", {FlagText(enabled)});
  verboseLogging_ = enabled;
}

void LocalAdMediation::SetIsAgeRestrictedUser(bool flag) {
  log_.Record("SetIsAgeRestrictedUser", {FlagText(flag)});
  ageRestrictedUser_ = flag;
}

void LocalAdMediation::SetDoNotSell(bool flag) {
  log_.Record("SetDoNotSell", {FlagText(flag)});
  doNotSell_ = flag;
}

void LocalAdMediation::SetHasUserConsent(bool flag) {
  log_.Record("SetHasUserConsent", {FlagText(flag)});
  hasUserConsent_ = flag;
}

void LocalAdMediation::SetUserId(const std::string& userId) {
  log_.Record("SetUserId", {userId});
  // An empty id still counts as set; only a reset brings back "none".
  userId_ = userId;
}

void LocalAdMediation::ShowMediationDebugger() {
  log_.Record("ShowMediationDebugger");
}

void LocalAdMediation::LoadRewardedAd(const std::string& adUnitId) {
  log_.Record("LoadRewardedAd", {adUnitId});
  if (answers_ == Answers::Default) {
    // The id is captured by copy, because the caller's string may be gone by the next frame.
    Later([this, adUnitId] { ReportLoaded(adUnitId, DefaultAdInfo(adUnitId)); });
  }
}

bool LocalAdMediation::IsRewardedAdReady(const std::string& adUnitId) const {
  return readyUnits_.contains(adUnitId);
}

void LocalAdMediation::ShowRewardedAd(const std::string& adUnitId,
                                      const std::optional<std::string>& placement,
                                      const std::optional<std::string>& customData) {
  log_.Record("ShowRewardedAd", {adUnitId, placement.value_or(""), customData.value_or("")});
  // Read before the erase and carried into the closure, since by then the set no longer tells
  // whether an ad was ready. The erase happens in held mode too, so a show uses up the ad at once,
  // before any display is reported.
  const bool ready = IsRewardedAdReady(adUnitId);
  readyUnits_.erase(adUnitId);
  if (answers_ == Answers::Held) return;
  Later([this, adUnitId, ready] {
    const AdInfo info = DefaultAdInfo(adUnitId);
    if (!ready) {
      events_.rewarded.failedToDisplay.Invoke(adUnitId, ErrorInfo{-1, "no ad is ready to show"}, info);
      return;
    }
    // A separate copy, so only revenuePaid carries 0.01; the other events of this show report a
    // revenue of 0.
    AdInfo paid = info;
    paid.revenue = 0.01;
    events_.rewarded.displayed.Invoke(adUnitId, info);
    events_.rewarded.revenuePaid.Invoke(adUnitId, paid);
    events_.rewarded.rewardReceived.Invoke(adUnitId, Reward{"coin", 1}, info);
    events_.rewarded.hidden.Invoke(adUnitId, info);
  });
}

void LocalAdMediation::ReportInitialized() {
  // Set before the event, as GetSdkConfiguration reads it: otherwise handlers would be told that
  // initialisation had not succeeded.
  initialized_ = true;
  events_.sdkInitialized.Invoke(GetSdkConfiguration());
}

void LocalAdMediation::ReportLoaded(const std::string& unit, const AdInfo& info) {
  // A set holds a unit once, so two loads before a show leave one ready ad, and the first show
  // uses it up.
  readyUnits_.insert(unit);
  events_.rewarded.loaded.Invoke(unit, info);
}

void LocalAdMediation::ReportLoadFailed(const std::string& unit, const ErrorInfo& error) {
  // A failed load also takes away readiness left by an earlier successful one.
  readyUnits_.erase(unit);
  events_.rewarded.loadFailed.Invoke(unit, error);
}

// Raises no event: the driver uses it for both a display and a failed display, then invokes the
// matching event itself.
void LocalAdMediation::ReportShown(const std::string& unit) {
  readyUnits_.erase(unit);
}

AdInfo LocalAdMediation::DefaultAdInfo(const std::string& unit) const {
  return AdInfo{unit, "LocalNetwork", 0};
}

void LocalAdMediation::ResetForTests() {
  // Counts up and is not put back to 0 with the rest, so closures queued before this reset no
  // longer match.
  ++generation_;
  answers_ = Answers::Default;
  events_.sdkInitialized.Clear();
  auto& r = events_.rewarded;
  // The list needs one pointer type, so it takes just the events with the (unit, AdInfo)
  // signature; the three with other signatures are cleared one by one below.
  for (auto* e : {&r.loaded, &r.displayed, &r.clicked, &r.revenuePaid, &r.hidden}) e->Clear();
  r.loadFailed.Clear();
  r.failedToDisplay.Clear();
  r.rewardReceived.Clear();
  log_.Clear();
  initialized_ = false;
  countryCode_ = "US";
  readyUnits_.clear();
  ageRestrictedUser_.reset();
  doNotSell_.reset();
  hasUserConsent_.reset();
  verboseLogging_.reset();
  userId_.reset();
}

}  // namespace kits::admediation
