// AdMediationDriver: a test's hold on the ad-mediation kit: it reads what the
// kit was asked and the flags it holds, and fires the SDK's events.
//
//   kits::admediation::AdMediationDriver ads;   // held answers; resets the stand-in
//   ads.FireRewardedLoadFailed(unit, {-1, "no fill"}, kits::Delivery::NextFrame);
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "kits/admediation/local_ad_mediation.h"

namespace kits::admediation {

// One driver at a time; made and ended, it resets the stand-in (its event
// handlers too: make the driver before the components). While it lives the
// stand-in answers nothing by itself unless made with Answers::Default.
class AdMediationDriver {
 public:
  explicit AdMediationDriver(Answers answers = Answers::Held);
  ~AdMediationDriver();
  AdMediationDriver(const AdMediationDriver&) = delete;
  AdMediationDriver& operator=(const AdMediationDriver&) = delete;

  // Call names: "SetSdkKey" (key), "InitializeSdk" (unit ids),
  // "SetVerboseLogging", "SetIsAgeRestrictedUser", "SetDoNotSell",
  // "SetHasUserConsent" ("true"/"false"), "SetUserId" (id),
  // "ShowMediationDebugger", "LoadRewardedAd" (unit), "ShowRewardedAd" (unit,
  // placement, custom data; "" for none). Queries are not logged.
  const KitCallLog& log() const { return LocalAdMediation::Instance().log(); }

  // The flags the SDK holds; none until set.
  std::optional<bool> ageRestrictedUser() const { return kit().ageRestrictedUser_; }
  std::optional<bool> doNotSell() const { return kit().doNotSell_; }
  std::optional<bool> hasUserConsent() const { return kit().hasUserConsent_; }
  std::optional<bool> verboseLogging() const { return kit().verboseLogging_; }
  std::optional<std::string> userId() const { return kit().userId_; }

  // The country code of the SDK's configuration ("US" unless set).
  void SetCountryCode(std::string countryCode) { kit().countryCode_ = std::move(countryCode); }

  // The events. A loaded report makes the unit ready; a load failure and
  // a display (or failure to display) make it not ready.
  void FireSdkInitialized(Delivery delivery = Delivery::Now);
  void FireRewardedLoaded(std::string unit, AdInfo info, Delivery delivery = Delivery::Now);
  void FireRewardedLoadFailed(std::string unit, ErrorInfo error, Delivery delivery = Delivery::Now);
  void FireRewardedDisplayed(std::string unit, AdInfo info, Delivery delivery = Delivery::Now);
  void FireRewardedFailedToDisplay(std::string unit, ErrorInfo error, AdInfo info,
                                   Delivery delivery = Delivery::Now);
  void FireRewardedClicked(std::string unit, AdInfo info, Delivery delivery = Delivery::Now);
  void FireRewardedRevenuePaid(std::string unit, AdInfo info, Delivery delivery = Delivery::Now);
  void FireRewardedHidden(std::string unit, AdInfo info, Delivery delivery = Delivery::Now);
  void FireRewardReceived(std::string unit, Reward reward, AdInfo info, Delivery delivery = Delivery::Now);

 private:
  static LocalAdMediation& kit() { return LocalAdMediation::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::admediation
