// ZuAdjust: the scripts' one door to the attribution kit. It starts the kit
// from the settings section, keeps the device identifiers under the "Wox."
// preference keys, hands out the deferred deep link, and tracks events,
// revenue, subscriptions and sharing from the scripts' parameter tables.
//
//   local adjust = ZuFramework.ZuPluginManager.Instance:GetPluginById("Wox").Adjust
//   adjust:TrackEvent("abc123", { Revenue = { "1.99", "USD" }, Partner_level = 5 })
//   adjust:GetOrWaitAdjustId(function(id) print(id) end, 3000)
//
// Main thread, apart from the SDK forwards (any thread, attached to the Java
// VM for the call) and TryUpdateAdid (any thread; its store write runs on the
// main thread).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/zu_fields.h"
#include "core/zu_logger.h"
#include "kits/attribution/attribution_kit.h"
#include "lua/lua_ref.h"
#include "services/wox/zu_wox_setting.h"
#include "tasks/task.h"

namespace ZuFramework {

class ZuAdjust : public std::enable_shared_from_this<ZuAdjust> {
 public:
  // How long GetOrWaitAdjustId waits between two polls.
  static constexpr double POLL_DELAY_SECONDS = 0.1;

  // Filled by member injection.
  std::shared_ptr<IZuLogger> logger;
  std::shared_ptr<ZuWoxSetting> setting;

  ZuTextMap defaultEventPartnerParamDic;
  ZuTextMap defaultEventCallbackParamDic;

  // ---- Start and identifiers.
  // Configures and starts the kit from setting->AdjustConfig; an unknown log
  // level name or a missing AdjustConfig is std::invalid_argument before the
  // kit starts.
  void Initialize();
  // The stored "Wox.ADJUST_ID", else the kit's id (stored once known); none
  // when neither has one.
  std::optional<std::string> GetAdjustId();
  // Calls back at once with a known id; otherwise polls every 100 ms (game
  // time) until an id comes or timeoutMs have passed, then calls back with
  // the id or "" and releases the callback. The returned task is the wait.
  tasks::Task<void> GetOrWaitAdjustId(lua::LuaFunctionPtr callback, std::int32_t timeoutMs);
  // The stored "Wox.IDFA", else the kit's (stored once non-empty).
  std::optional<std::string> GetIDFA();
  // Calls back with the stored "Wox.GOOGLE_ADID", else asks the kit; its
  // reply (any thread) is stored and passed on on the main thread.
  void GetGoogleAdId(lua::LuaFunctionPtr callback);
  // Calls back at once once the link came ("" for none); else keeps the
  // callback, replacing (and releasing) an earlier waiting one.
  void GetDeeplinkURL(lua::LuaFunctionPtr callback);
  // Stores the first non-empty id ever seen under "Wox.ADJUST_ID" (on the
  // main thread); returns the id, or none when it is empty. Any thread.
  std::optional<std::string> TryUpdateAdid(const std::optional<std::string>& adid);

  // ---- The kit's reports.
  void DeferredDeeplinkCallback(const std::optional<std::string>& url);
  void OnSessionSuccess(const kits::attribution::AttributionResult& result);
  void OnSessionFailed(const kits::attribution::AttributionResult& result);
  void OnEventSuccess(const kits::attribution::AttributionResult& result);
  void OnEventFailed(const kits::attribution::AttributionResult& result);
  void OnAttributionChanged(const kits::attribution::AttributionRecord& attribution);

  // ---- Tracking from the scripts' parameter tables (see zu_adjust_params.h).
  // A bad "Revenue"/"revenue" entry, impressions count or sharing entry is
  // ZuArgumentError: nothing is tracked.
  void TrackEvent(const std::string& eventToken, const lua::LuaTablePtr& params);
  void TrackAdRevenue(const std::string& source, const lua::LuaTablePtr& params);
  void TrackAppStoreSubscription(const std::string& price, const std::string& currency,
                                 const std::string& transactionId, const std::string& receipt,
                                 const lua::LuaTablePtr& params);
  void TrackPlayStoreSubscription(const std::string& price, const std::string& currency,
                                  const std::string& sku, const std::string& orderId,
                                  const std::string& signature, const std::string& purchaseToken,
                                  const lua::LuaTablePtr& params);
  void TrackThirdPartySharing(bool isEnabled, const lua::LuaTablePtr& params);

  // ---- Default event parameters (both maps alike).
  std::optional<std::string> GetDefaultEventPartnerParameter(const std::string& key) const;
  // A none value removes the key.
  void SetDefaultEventPartnerParameter(const std::string& key, const std::optional<std::string>& value);
  bool RemoveDefaultEventPartnerParameter(const std::string& key);
  void ClearAllDefaultEventPartnerParameter();
  std::optional<std::string> GetDefaultEventCallbackParameter(const std::string& key) const;
  void SetDefaultEventCallbackParameter(const std::string& key, const std::optional<std::string>& value);
  bool RemoveDefaultEventCallbackParameter(const std::string& key);
  void ClearAllDefaultEventCallbackParameter();

  // ---- Forwards to the kit.
  void TrackMeasurementConsent(bool consent);
  void UpdateConversionValue(std::int32_t value);
  void AddSessionCallbackParameter(const std::string& key, const std::string& value);
  void RemoveSessionCallbackParameter(const std::string& key);
  void ResetSessionCallbackParameters();
  void AddSessionPartnerParameter(const std::string& key, const std::string& value);
  void RemoveSessionPartnerParameter(const std::string& key);
  void ResetSessionPartnerParameters();
  void SendFirstPackages();
  std::int32_t GetAppTrackingAuthorizationStatus();
  // The callback gets (status, name); an unknown status is "Unknown".
  void RequestTrackingAuthorization(lua::LuaFunctionPtr callback);
  void GdprForgetMe();
  void DisableThirdPartySharing();
  void AppWillOpenUrl(const std::string& url);
  void SetPushToken(const std::string& pushToken);
  void SetOfflineMode(bool enabled);
  bool isEnabled();
  void SetEnabled(bool enabled);
  std::string GetSdkVersion();
  std::string GetAmazonAdId();
  // The current attribution as a new script table; empty without one.
  lua::LuaTablePtr GetAttribution();
  // setting->AdjustConfig->EventName2TokenMap[name], or none.
  std::optional<std::string> ToEventToken(const std::string& name) const;

  // "NotDetermined", "Restricted", "Denied", "Authorized", else "Unknown".
  static const char* AuthorizationStatusName(int status);

  // Tag "ZuAdjust", prefix "Zu"; the injected logger when there is one.
  static IZuLogger& s_logger();

 private:
  IZuLogger& log() const { return logger ? *logger : s_logger(); }

  lua::LuaFunctionPtr depplinkCallback;
  std::optional<std::string> deeplinkURL;
};

}  // namespace ZuFramework
