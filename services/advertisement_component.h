// AdvertisementComponent: rewarded video ads for the scripts through the
// ad-mediation kit; the SDK's events reach them as "AppLovinAdSDK:<event>".
//
//   local ads = ZuFramework.AdvertisementComponent.Instance
//   if ads:IsRewardedVideoReady() then ads:ShowRewardedVideo() end
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "kits/admediation/ad_mediation.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class AdvertisementComponent : public ZuComponent {
 public:
  // Prefix of every event name.
  static constexpr const char* LUA_ADMOB_MODULE = "AppLovinAdSDK:";

  // Reads AD_UNIT_ID from the services' settings section (empty without one).
  AdvertisementComponent();

  // The component the engine woke last; null before and once it is destroyed.
  static AdvertisementComponent* Instance() { return s_instance; }
  static IZuLogger& s_logger();

  // The rewarded ad unit (the setting AD_UNIT_ID). Read by the scripts.
  std::string AD_UNIT_ID;
  // True once the SDK has reported its initialisation. Read by the scripts;
  // only the component sets it.
  bool isInited = false;

  // The script members.
  void SetInitCompleteCallback(lua::LuaFunctionPtr callback);
  void InitAdvertisementSDK();
  void SetIsAgeRestrictedUser(bool param);
  void SetDoNotSell(bool param);
  void SetHasUserConsent(bool param);
  void SetUserId(const std::string& userId);
  void ShowMediationTestSuite();
  void CreateAndLoadRewardedAd();
  void RequestRewardedVideo();
  bool IsRewardedVideoReady();
  void ShowRewardedVideo();
  const std::string& GetAdUnitId() const { return AD_UNIT_ID; }
  const std::string& GetAdapterClassName() const { return NetWorkName; }
  double GetAdPaidRevenue() const { return AdRevenue; }
  const std::string& GetCurrencyCode() const { return CurrencyCode; }
  int GetAdPrecision() const { return Precision; }

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  using AdInfo = kits::admediation::AdInfo;
  using ErrorInfo = kits::admediation::ErrorInfo;

  void AddHandlers();
  void OnSdkInitializedEvent(const kits::admediation::SdkConfiguration& configuration);
  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
  void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                        const AdInfo& adInfo);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const kits::admediation::Reward& reward,
                                       const AdInfo& adInfo);
  void Dispatch(const char* eventName, std::string payload);

  int retryAttempt = 0;
  double AdRevenue = 0;
  std::string CurrencyCode;
  std::string NetWorkName;
  int Precision = 0;
  lua::LuaFunctionPtr _initCallback;
  // The set-up ran and the SDK has not reported yet: a second
  // InitAdvertisementSDK joins it.
  bool setUpPending_ = false;
  // Take this component's handlers off the kit's events.
  std::vector<std::function<void()>> removeHandlers_;

  static inline AdvertisementComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
