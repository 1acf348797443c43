/*
 * Exposes the plugin and its ZuAdjust to Lua as thin lambdas that take the script's arguments,
 * convert nothing themselves and forward to the C++ method. RegisterLuaApi binds the plugin first,
 * then passes one ClassBuilder for ZuAdjust through four helpers, each adding its group of methods
 * to the same Lua class. Scripts get from one class to the other through the plugin's Adjust
 * property. Nothing is kept here between calls. Method names are strings that scripts depend on,
 * so renaming one breaks them without a compile error.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "services/wox/register.h"
#include "services/wox/zu_adjust.h"
#include "services/wox/zu_wox_plugin.h"

namespace ZuFramework::Wox {

namespace {

using Params = lua::LuaTablePtr;
using Text = std::optional<std::string>;

// The plugin's own builder is a temporary that lives for this one statement. The device token is
// an optional, so "no token" reaches UpdateDeviceToken as something other than an empty string.
// ZuPluginBase is named as the base but not bound here; the test fixture runs the core's
// registration before this one.
void RegisterPlugin(lua::LuaState& state) {
  using P = ZuWoxPlugin;
  lua::ClassBuilder<P>(state, "ZuFramework.ZuWoxPlugin")
      .Base<ZuPluginBase>()
      .StaticProperty("ID", [] { return std::string(P::ID); })
      .Method("GetUUID", [](P& p) { return p.GetUUID(); })
      .Method("GetDeviceToken", [](P& p) { return p.GetDeviceToken(); })
      .Method("UpdateDeviceToken", [](P& p, Text token) { p.UpdateDeviceToken(token); })
      .Property("Adjust", [](P& p) { return p.Adjust(); });
}

// Identifiers come back in two ways: GetAdjustId and GetIDFA return their value directly, while
// the others take a Lua function, moved into the call, and return nothing to the script.
// GetOrWaitAdjustId is a task in C++, which Lua cannot await, so the callback is the script's only
// way to the result.
void RegisterIdentifiers(lua::ClassBuilder<ZuAdjust>& b) {
  using A = ZuAdjust;
  b.Method("GetAdjustId", [](A& a) { return a.GetAdjustId(); })
      .Method("GetOrWaitAdjustId",
              [](A& a, lua::LuaFunctionPtr callback, std::int32_t timeoutMs) {
                // The wait goes on by itself; nobody awaits it.
                tasks::Task<void> wait = a.GetOrWaitAdjustId(std::move(callback), timeoutMs);
                (void)wait;
              })
      .Method("GetIDFA", [](A& a) { return a.GetIDFA(); })
      .Method("GetGoogleAdId",
              [](A& a, lua::LuaFunctionPtr callback) { a.GetGoogleAdId(std::move(callback)); })
      .Method("GetDeeplinkURL",
              [](A& a, lua::LuaFunctionPtr callback) { a.GetDeeplinkURL(std::move(callback)); });
}

// The trailing parameter table may be left out in these methods: adjust:TrackEvent("ev9x2k")
// arrives as TrackEvent("ev9x2k", Params{}), with an empty table pointer. Params must stay last,
// because the default stands for the final argument.
void RegisterTracking(lua::ClassBuilder<ZuAdjust>& b) {
  using A = ZuAdjust;
  b.Method(
       "TrackEvent", [](A& a, std::string token, Params params) { a.TrackEvent(token, params); },
       lua::Defaults(Params{}))
      .Method(
          "TrackAdRevenue", [](A& a, std::string source, Params params) { a.TrackAdRevenue(source, params); },
          lua::Defaults(Params{}))
      .Method(
          "TrackAppStoreSubscription",
          [](A& a, std::string price, std::string currency, std::string transactionId, std::string receipt,
             Params params) { a.TrackAppStoreSubscription(price, currency, transactionId, receipt, params); },
          lua::Defaults(Params{}))
      .Method(
          "TrackPlayStoreSubscription",
          [](A& a, std::string price, std::string currency, std::string sku, std::string orderId,
             std::string signature, std::string purchaseToken, Params params) {
            // Six strings in a row have the same type, so the compiler cannot notice two that are
            // swapped. Keep this order in step with both the lambda's list and ZuAdjust's
            // signature.
            a.TrackPlayStoreSubscription(price, currency, sku, orderId, signature, purchaseToken, params);
          },
          lua::Defaults(Params{}))
      .Method(
          "TrackThirdPartySharing",
          [](A& a, bool isEnabled, Params params) { a.TrackThirdPartySharing(isEnabled, params); },
          lua::Defaults(Params{}));
}

// Partner and callback parameters are two separate sets with matching methods, so a change to one
// half usually needs its twin. Set takes an optional value, unlike the session parameters, which
// need a plain string; Remove hands its result back to the script.
void RegisterDefaults(lua::ClassBuilder<ZuAdjust>& b) {
  using A = ZuAdjust;
  b.Method("GetDefaultEventPartnerParameter",
           [](A& a, std::string key) { return a.GetDefaultEventPartnerParameter(key); })
      .Method("SetDefaultEventPartnerParameter",
              [](A& a, std::string key, Text value) { a.SetDefaultEventPartnerParameter(key, value); })
      .Method("RemoveDefaultEventPartnerParameter",
              [](A& a, std::string key) { return a.RemoveDefaultEventPartnerParameter(key); })
      .Method("ClearAllDefaultEventPartnerParameter", [](A& a) { a.ClearAllDefaultEventPartnerParameter(); })
      .Method("GetDefaultEventCallbackParameter",
              [](A& a, std::string key) { return a.GetDefaultEventCallbackParameter(key); })
      .Method("SetDefaultEventCallbackParameter",
              [](A& a, std::string key, Text value) { a.SetDefaultEventCallbackParameter(key, value); })
      .Method("RemoveDefaultEventCallbackParameter",
              [](A& a, std::string key) { return a.RemoveDefaultEventCallbackParameter(key); })
      .Method("ClearAllDefaultEventCallbackParameter",
              [](A& a) { a.ClearAllDefaultEventCallbackParameter(); });
}

// These calls need no defaults. Note that isEnabled starts with a small letter while SetEnabled
// does not; Lua names are case-sensitive, so scripts must write them exactly so.
void RegisterForwards(lua::ClassBuilder<ZuAdjust>& b) {
  using A = ZuAdjust;
  b.Method("TrackMeasurementConsent", [](A& a, bool consent) { a.TrackMeasurementConsent(consent); })
      .Method("UpdateConversionValue", [](A& a, std::int32_t value) { a.UpdateConversionValue(value); })
      .Method("AddSessionCallbackParameter",
              [](A& a, std::string key, std::string value) { a.AddSessionCallbackParameter(key, value); })
      .Method("RemoveSessionCallbackParameter",
              [](A& a, std::string key) { a.RemoveSessionCallbackParameter(key); })
      .Method("ResetSessionCallbackParameters", [](A& a) { a.ResetSessionCallbackParameters(); })
      .Method("AddSessionPartnerParameter",
              [](A& a, std::string key, std::string value) { a.AddSessionPartnerParameter(key, value); })
      .Method("RemoveSessionPartnerParameter",
              [](A& a, std::string key) { a.RemoveSessionPartnerParameter(key); })
      .Method("ResetSessionPartnerParameters", [](A& a) { a.ResetSessionPartnerParameters(); })
      .Method("SendFirstPackages", [](A& a) { a.SendFirstPackages(); })
      .Method("GetAppTrackingAuthorizationStatus", [](A& a) { return a.GetAppTrackingAuthorizationStatus(); })
      .Method("RequestTrackingAuthorization",
              [](A& a, lua::LuaFunctionPtr callback) { a.RequestTrackingAuthorization(std::move(callback)); })
      .Method("GdprForgetMe", [](A& a) { a.GdprForgetMe(); })
      .Method("DisableThirdPartySharing", [](A& a) { a.DisableThirdPartySharing(); })
      .Method("AppWillOpenUrl", [](A& a, std::string url) { a.AppWillOpenUrl(url); })
      .Method("SetPushToken", [](A& a, std::string token) { a.SetPushToken(token); })
      .Method("SetOfflineMode", [](A& a, bool enabled) { a.SetOfflineMode(enabled); })
      .Method("isEnabled", [](A& a) { return a.isEnabled(); })
      .Method("SetEnabled", [](A& a, bool enabled) { a.SetEnabled(enabled); })
      .Method("GetSdkVersion", [](A& a) { return a.GetSdkVersion(); })
      .Method("GetAmazonAdId", [](A& a) { return a.GetAmazonAdId(); })
      .Method("GetAttribution", [](A& a) { return a.GetAttribution(); })
      .Method("ToEventToken", [](A& a, std::string name) { return a.ToEventToken(name); });
}

}  // namespace

void RegisterLuaApi(lua::LuaState& state) {
  RegisterPlugin(state);
  // The helpers borrow this builder by reference, so it has to live through all four calls. Their
  // names do not overlap, so the groups do not depend on each other's order.
  lua::ClassBuilder<ZuAdjust> adjust(state, "ZuFramework.ZuAdjust");
  RegisterIdentifiers(adjust);
  RegisterTracking(adjust);
  RegisterDefaults(adjust);
  RegisterForwards(adjust);
}

}  // namespace ZuFramework::Wox
