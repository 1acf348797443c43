// The local stand-in of the ad-mediation kit, the process-wide kit of this
// build; without a driver it answers a frame later (docs/kits.md lists the
// made-up answers).
//
//   kits::admediation::LocalAdMediation::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kits/admediation/ad_mediation.h"
#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"

namespace kits::admediation {

class AdMediationDriver;

class LocalAdMediation final : public IAdMediation {
 public:
  static LocalAdMediation& Instance();

  AdMediationEvents& events() override { return events_; }
  void SetSdkKey(const std::string& sdkKey) override;
  void InitializeSdk(const std::vector<std::string>& adUnitIds = {}) override;
  bool IsInitialized() const override { return initialized_; }
  SdkConfiguration GetSdkConfiguration() const override;
  void SetVerboseLogging(bool enabled) override;
  void SetIsAgeRestrictedUser(bool flag) override;
  void SetDoNotSell(bool flag) override;
  void SetHasUserConsent(bool flag) override;
  void SetUserId(const std::string& userId) override;
  void ShowMediationDebugger() override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement = {},
                      const std::optional<std::string>& customData = {}) override;

  // What it was asked, in order (kits/admediation/ad_mediation_driver.h lists
  // the call names). The SDK key is kept only in the log.
  KitCallLog& log() { return log_; }

  // Not initialised, no ad loaded, no handler on any event, flags unset,
  // country code "US", empty log, default answers.
  void ResetForTests();

 private:
  friend class AdMediationDriver;

  // Each report as the SDK makes it (readiness kept up to date first).
  void ReportInitialized();
  void ReportLoaded(const std::string& unit, const AdInfo& info);
  void ReportLoadFailed(const std::string& unit, const ErrorInfo& error);
  void ReportShown(const std::string& unit);
  AdInfo DefaultAdInfo(const std::string& unit) const;
  // Runs fn a frame later unless a reset came in between.
  template <class F>
  void Later(F fn);

  Answers answers_ = Answers::Default;
  std::uint64_t generation_ = 0;
  AdMediationEvents events_;
  KitCallLog log_;
  bool initialized_ = false;
  std::string countryCode_ = "US";
  std::set<std::string> readyUnits_;
  std::optional<bool> ageRestrictedUser_;
  std::optional<bool> doNotSell_;
  std::optional<bool> hasUserConsent_;
  std::optional<bool> verboseLogging_;
  std::optional<std::string> userId_;
};

}  // namespace kits::admediation
