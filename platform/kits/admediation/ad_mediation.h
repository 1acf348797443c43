// The ad-mediation kit: rewarded video ads from several networks behind one
// SDK; it reports through AdMediationEvents. Main thread.
//
//   kits::admediation::AdMediation().events().rewarded.loaded.Add(onLoaded);
//   kits::admediation::AdMediation().LoadRewardedAd(unitId);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"

namespace kits::admediation {

// What the SDK tells of one ad.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
  double revenue = 0;  // of a paid impression, in the account's currency

  // "[AdInfo adUnitIdentifier: <unit>, networkName: <network>, revenue: <revenue>]"
  std::string ToString() const;
};

struct ErrorInfo {
  int code = 0;
  std::string message;
};

struct Reward {
  std::string label;
  int amount = 0;
};

// What the SDK learnt at its initialisation.
struct SdkConfiguration {
  bool isSuccessfullyInitialized = false;
  std::string countryCode;  // two letters, of where the player is
};

// The events of rewarded ads: the ad unit id first.
struct RewardedAdEvents {
  engine::Event<const std::string&, const AdInfo&> loaded;
  engine::Event<const std::string&, const ErrorInfo&> loadFailed;
  engine::Event<const std::string&, const AdInfo&> displayed;
  engine::Event<const std::string&, const ErrorInfo&, const AdInfo&> failedToDisplay;
  engine::Event<const std::string&, const AdInfo&> clicked;
  engine::Event<const std::string&, const AdInfo&> revenuePaid;
  engine::Event<const std::string&, const AdInfo&> hidden;
  engine::Event<const std::string&, const Reward&, const AdInfo&> rewardReceived;
};

struct AdMediationEvents {
  engine::Event<const SdkConfiguration&> sdkInitialized;
  RewardedAdEvents rewarded;
};

class IAdMediation {
 public:
  virtual ~IAdMediation() = default;

  virtual AdMediationEvents& events() = 0;

  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  // Starts the SDK; sdkInitialized reports the end. adUnitIds may name the
  // units to prepare (none: every unit on first use).
  virtual void InitializeSdk(const std::vector<std::string>& adUnitIds = {}) = 0;
  virtual bool IsInitialized() const = 0;
  virtual SdkConfiguration GetSdkConfiguration() const = 0;
  virtual void SetVerboseLogging(bool enabled) = 0;

  virtual void SetIsAgeRestrictedUser(bool flag) = 0;
  virtual void SetDoNotSell(bool flag) = 0;
  virtual void SetHasUserConsent(bool flag) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  // The SDK's own screen for checking the ad networks of the build.
  virtual void ShowMediationDebugger() = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  // Whether a loaded rewarded ad of the unit waits to be shown.
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement = {},
                              const std::optional<std::string>& customData = {}) = 0;
};

// The process-wide kit: the local stand-in (kits/admediation/local_ad_mediation.h).
IAdMediation& AdMediation();

}  // namespace kits::admediation
