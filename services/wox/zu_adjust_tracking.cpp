// ZuAdjust's tracking, default-parameter and forwarding operations.
#include <functional>
#include <utility>

#include "core/zu_android_jni_utils.h"
#include "core/zu_argument_error.h"
#include "core/zu_async_utils.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"
#include "services/wox/zu_adjust.h"
#include "services/wox/zu_adjust_params.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace att = kits::attribution;

namespace {

// Handles an operation's own key at the current entry; false: not its key.
using OwnKey = std::function<bool(const std::string& key, lua_State* L, int valueIndex)>;

// Both prefixes are matched with case and cut off before the key is stored: "Partner_level" = 5
// becomes the partner parameter "level" with the text "5".
constexpr std::string_view kPartnerPrefix = "Partner_";
constexpr std::string_view kCallbackPrefix = "Callback_";

// Walks the string-keyed entries of params in the table's order: the
// operation's own keys first, then "Partner_", then "Callback_", any other
// key as a partner parameter. With logText, each entry also goes into the
// "{key:value, ...}" text. An error leaves with the walk closed.
void ApplyParams(const lua::LuaTablePtr& params, const OwnKey& own, att::AttributionParameters& callbacks,
                 att::AttributionParameters& partners, std::string* logText) {
  // The text must come in empty, because the separator test below counts its characters from this
  // brace.
  if (logText) *logText += "{";
  lua::LuaTableEnumerator entries(*params);
  while (entries.MoveNext()) {
    lua_State* L = entries.L();
    // Array entries are dropped here. The test must come before lua_tostring, which would turn a
    // number key into a string in place and upset a walk based on lua_next.
    if (lua_type(L, entries.keyIndex()) != LUA_TSTRING) continue;
    const std::string key = lua_tostring(L, entries.keyIndex());
    const int value = entries.valueIndex();
    // A key claimed by own never reaches the parameter lists. The match is exact, so "revenue"
    // given to TrackEvent, which claims "Revenue", is stored as an ordinary partner parameter.
    if (!own(key, L, value)) {
      if (key.starts_with(kPartnerPrefix))
        partners.emplace_back(key.substr(kPartnerPrefix.size()), ZuAdjustParams::TextAt(L, value));
      else if (key.starts_with(kCallbackPrefix))
        callbacks.emplace_back(key.substr(kCallbackPrefix.size()), ZuAdjustParams::TextAt(L, value));
      else
        partners.emplace_back(key, ZuAdjustParams::TextAt(L, value));
    }
    if (logText) {
      // A size above 1 means that something follows the opening brace, so the first entry gets no
      // comma. Own keys are logged too; a "Revenue" table shows as tostring's text for the table,
      // not as its amount and currency.
      if (logText->size() > 1) *logText += ", ";
      *logText += key + ":" + ZuAdjustParams::TextAt(L, value);
    }
  }
  if (logText) *logText += "}";
}

// The default maps, callback map first, into a record's parameter lists.
void AddDefaults(const ZuTextMap& callbackDefaults, const ZuTextMap& partnerDefaults,
                 att::AttributionParameters& callbacks, att::AttributionParameters& partners) {
  // Entries are appended without a check for duplicates. Since the callers add the defaults before
  // they walk the script's table, a key present in both ends up in the list twice, the default
  // first.
  for (const auto& [key, value] : callbackDefaults) callbacks.emplace_back(key, value);
  for (const auto& [key, value] : partnerDefaults) partners.emplace_back(key, value);
}

// A revenue entry's value: { amount, currency } (currency optional).
void ReadRevenue(const std::string& key, lua_State* L, int value, std::optional<double>& amount,
                 std::optional<std::string>& currency) {
  // lua_rawgeti needs a real table at this index, so the type is settled before any element is
  // read. With { "1.99", "USD" } the amount becomes 1.99 and the currency "USD"; { 0.5 } gives 0.5
  // and no currency.
  if (lua_type(L, value) != LUA_TTABLE)
    throw ZuArgumentError("'" + key + "' must be a table of an amount and a currency", key);
  lua_rawgeti(L, value, 1);
  // TextAt needs an absolute index, because it pushes values of its own before it reads the
  // argument; lua_gettop gives that for the element just pushed.
  const int amountIndex = lua_gettop(L);
  const std::optional<double> parsed =
      lua_isnil(L, amountIndex) ? std::nullopt
                                : ZuAdjustParams::ParseDecimal(ZuAdjustParams::TextAt(L, amountIndex));
  // Popped before the check, so that the throw below doesn't leave the element on the stack. A nil
  // element and a text such as "1,99" both end up as none and raise the same error.
  lua_pop(L, 1);
  if (!parsed) throw ZuArgumentError("'" + key + "' needs a decimal amount as its first element", key);
  amount = parsed;
  lua_rawgeti(L, value, 2);
  // The currency is passed on as text without a check against any list of codes; it is set on each
  // successful read, to none when the second element is nil.
  currency =
      lua_isnil(L, -1) ? std::nullopt : std::optional<std::string>(ZuAdjustParams::TextAt(L, lua_gettop(L)));
  lua_pop(L, 1);
}

// The text of element index of the table at value, or none when it is nil.
std::optional<std::string> ElementText(lua_State* L, int value, int index) {
  // The read is raw, so metamethods on the script's table are not consulted, and index 0 is an
  // ordinary key that the script has to set explicitly.
  lua_rawgeti(L, value, index);
  std::optional<std::string> text;
  if (!lua_isnil(L, -1)) text = ZuAdjustParams::TextAt(L, lua_gettop(L));
  lua_pop(L, 1);
  return text;
}

// Callers pass lambdas that capture their locals by reference, so the call has to be finished when
// this returns. It drops any result; operations that return a value use the typed RunInJNIAttached
// instead.
void Attached(const std::function<void()>& call) {
  ZuAndroidJniUtils::RunInJNIAttached(call);
}

// Uses find, so a lookup never adds an entry. A key stored with an empty text returns that empty
// text, which is different from none.
std::optional<std::string> Lookup(const ZuTextMap& map, const std::string& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// The event is built as a local in three steps: defaults, then the script's table, then the
// hand-over to the kit. Because the hand-over comes last, an exception while the table is read
// leaves no half-filled report behind. A null table is allowed and sends the token with just the
// defaults.
void ZuAdjust::TrackEvent(const std::string& eventToken, const lua::LuaTablePtr& params) {
  att::AttributionEvent event;
  event.eventToken = eventToken;
  AddDefaults(defaultEventCallbackParamDic, defaultEventPartnerParamDic, event.callbackParameters,
              event.partnerParameters);
  std::string logText;
  if (params) {
    // Returning false hands the key back to ApplyParams for the prefix rules; returning true ends
    // its handling. The lambda writes straight into event, which outlives the walk.
    const OwnKey own = [&](const std::string& key, lua_State* L, int value) {
      if (key == "Revenue") {
        ReadRevenue(key, L, value, event.revenue, event.currency);
      } else if (key == "TransactionId") {
        event.transactionId = ZuAdjustParams::TextAt(L, value);
      } else if (key == "CallbackId") {
        event.callbackId = ZuAdjustParams::TextAt(L, value);
      } else {
        return false;
      }
      return true;
    };
    ApplyParams(params, own, event.callbackParameters, event.partnerParameters, &logText);
  }
  // Without a table the logged text is empty; an empty table logs as "{}".
  log().Debug(ZuLogValues{"TackEvent[" + eventToken + "]", logText});
  Attached([&] { att::AttributionKit().TrackEvent(event); });
}

// Follows the same steps as TrackEvent, including the default event parameters, but its own keys
// start in lower case and the entries are not logged. An amount under "Revenue" would therefore
// become a partner parameter here and leave the revenue unset.
void ZuAdjust::TrackAdRevenue(const std::string& source, const lua::LuaTablePtr& params) {
  att::AttributionAdRevenue revenue;
  revenue.source = source;
  AddDefaults(defaultEventCallbackParamDic, defaultEventPartnerParamDic, revenue.callbackParameters,
              revenue.partnerParameters);
  if (params) {
    const OwnKey own = [&](const std::string& key, lua_State* L, int value) {
      if (key == "revenue") {
        ReadRevenue(key, L, value, revenue.revenue, revenue.currency);
      } else if (key == "setAdImpressionsCount") {
        // The count goes through its text form, so the number 3 and the string "3" are both
        // accepted, while "2.5" or "true" gives none and throws before the kit is called.
        revenue.adImpressionsCount = ZuAdjustParams::ParseInt32(ZuAdjustParams::TextAt(L, value));
        if (!revenue.adImpressionsCount)
          throw ZuArgumentError("'setAdImpressionsCount' must be an integer", key);
      } else if (key == "adRevenueNetwork") {
        revenue.adRevenueNetwork = ZuAdjustParams::TextAt(L, value);
      } else if (key == "adRevenueUnit") {
        revenue.adRevenueUnit = ZuAdjustParams::TextAt(L, value);
      } else if (key == "adRevenuePlacement") {
        revenue.adRevenuePlacement = ZuAdjustParams::TextAt(L, value);
      } else {
        return false;
      }
      return true;
    };
    ApplyParams(params, own, revenue.callbackParameters, revenue.partnerParameters, nullptr);
  }
  Attached([&] { att::AttributionKit().TrackAdRevenue(revenue); });
}

void ZuAdjust::TrackAppStoreSubscription(const std::string& price, const std::string& currency,
                                         const std::string& transactionId, const std::string& receipt,
                                         const lua::LuaTablePtr& params) {
  // The values are matched to the members by position. The first four are all strings, so a
  // swapped pair would still compile; keep them in the struct's member order. The trailing empty
  // braces are filled below from the defaults and the table, where there is anything to fill them
  // with.
  att::AppStoreSubscription subscription{price, currency, transactionId, receipt, {}, {}, {}, {}};
  AddDefaults(defaultEventCallbackParamDic, defaultEventPartnerParamDic, subscription.callbackParameters,
              subscription.partnerParameters);
  if (params) {
    const OwnKey own = [&](const std::string& key, lua_State* L, int value) {
      if (key == "transactionDate") {
        // The date is forwarded as text, with no parsing or format check; the same holds for
        // salesRegion.
        subscription.transactionDate = ZuAdjustParams::TextAt(L, value);
      } else if (key == "salesRegion") {
        subscription.salesRegion = ZuAdjustParams::TextAt(L, value);
      } else {
        return false;
      }
      return true;
    };
    ApplyParams(params, own, subscription.callbackParameters, subscription.partnerParameters, nullptr);
  }
  Attached([&] { att::AttributionKit().TrackAppStoreSubscription(subscription); });
}

void ZuAdjust::TrackPlayStoreSubscription(const std::string& price, const std::string& currency,
                                          const std::string& sku, const std::string& orderId,
                                          const std::string& signature, const std::string& purchaseToken,
                                          const lua::LuaTablePtr& params) {
  // Six strings in a row are matched by position, so a change to the struct's member order has to
  // be repeated here; the compiler would not notice sku and orderId changing places.
  att::PlayStoreSubscription subscription{price,         currency, sku, orderId, signature,
                                          purchaseToken, {},       {},  {}};
  AddDefaults(defaultEventCallbackParamDic, defaultEventPartnerParamDic, subscription.callbackParameters,
              subscription.partnerParameters);
  if (params) {
    const OwnKey own = [&](const std::string& key, lua_State* L, int value) {
      // With a single own key, every other entry goes back to ApplyParams at once. The time is
      // taken as text and not checked to be a number.
      if (key != "purchaseTime") return false;
      subscription.purchaseTime = ZuAdjustParams::TextAt(L, value);
      return true;
    };
    ApplyParams(params, own, subscription.callbackParameters, subscription.partnerParameters, nullptr);
  }
  Attached([&] { att::AttributionKit().TrackPlayStoreSubscription(subscription); });
}

// Reads its table differently from the other tracking calls: each string key names a partner, the
// prefixes have no meaning, and the default event parameters are not added. { partnerA = { [0] =
// "region", [1] = "EU" } } yields one option made of "partnerA", "region" and "EU". A null table
// still reports isEnabled, with no options.
void ZuAdjust::TrackThirdPartySharing(bool isEnabled, const lua::LuaTablePtr& params) {
  att::ThirdPartySharing sharing;
  sharing.isEnabled = isEnabled;
  if (params) {
    lua::LuaTableEnumerator entries(*params);
    while (entries.MoveNext()) {
      lua_State* L = entries.L();
      if (lua_type(L, entries.keyIndex()) != LUA_TSTRING) continue;
      const std::string partner = lua_tostring(L, entries.keyIndex());
      const int value = entries.valueIndex();
      // ElementText reads with lua_rawgeti, which must not be given anything but a table.
      if (lua_type(L, value) != LUA_TTABLE)
        throw ZuArgumentError("sharing entry '" + partner + "' must be a table with elements 0 and 1",
                              partner);
      std::optional<std::string> key = ElementText(L, value, 0);
      std::optional<std::string> option = ElementText(L, value, 1);
      // Only nil counts as missing; an empty text passes. The Lua literal { "region", "EU" } fills
      // elements 1 and 2, so it fails here for lack of element 0.
      if (!key || !option)
        throw ZuArgumentError("sharing entry '" + partner + "' needs elements 0 and 1 (key and value)",
                              partner);
      sharing.granularOptions.push_back({partner, std::move(*key), std::move(*option)});
    }
  }
  Attached([&] { att::AttributionKit().TrackThirdPartySharing(sharing); });
}

std::optional<std::string> ZuAdjust::GetDefaultEventPartnerParameter(const std::string& key) const {
  return Lookup(defaultEventPartnerParamDic, key);
}

void ZuAdjust::SetDefaultEventPartnerParameter(const std::string& key,
                                               const std::optional<std::string>& value) {
  // An empty text is a value and is stored; only none erases, and erasing an absent key does
  // nothing. The tracking calls copy the map when they run, so a change affects later reports
  // only.
  if (!value)
    defaultEventPartnerParamDic.erase(key);
  else
    defaultEventPartnerParamDic[key] = *value;
}

bool ZuAdjust::RemoveDefaultEventPartnerParameter(const std::string& key) {
  // erase returns the number of entries removed, so an unknown key gives false.
  return defaultEventPartnerParamDic.erase(key) > 0;
}

void ZuAdjust::ClearAllDefaultEventPartnerParameter() {
  defaultEventPartnerParamDic.clear();
}

std::optional<std::string> ZuAdjust::GetDefaultEventCallbackParameter(const std::string& key) const {
  return Lookup(defaultEventCallbackParamDic, key);
}

// Changes the callback map alone; the same key in the partner map keeps its own value, and a
// report then carries both, each in its own list.
void ZuAdjust::SetDefaultEventCallbackParameter(const std::string& key,
                                                const std::optional<std::string>& value) {
  if (!value)
    defaultEventCallbackParamDic.erase(key);
  else
    defaultEventCallbackParamDic[key] = *value;
}

bool ZuAdjust::RemoveDefaultEventCallbackParameter(const std::string& key) {
  return defaultEventCallbackParamDic.erase(key) > 0;
}

void ZuAdjust::ClearAllDefaultEventCallbackParameter() {
  defaultEventCallbackParamDic.clear();
}

void ZuAdjust::TrackMeasurementConsent(bool consent) {
  Attached([&] { att::AttributionKit().TrackMeasurementConsent(consent); });
}

void ZuAdjust::UpdateConversionValue(std::int32_t value) {
  Attached([&] { att::AttributionKit().UpdateConversionValue(value); });
}

// Session parameters go straight to the kit and are not kept in this class. The default maps are
// separate: the getters for defaults don't see these values, and resetting the session parameters
// leaves the defaults in place.
void ZuAdjust::AddSessionCallbackParameter(const std::string& key, const std::string& value) {
  log().Debug(ZuLogValues{"AddSessionCallbackParameter", key, "->", value});
  Attached([&] { att::AttributionKit().AddSessionCallbackParameter(key, value); });
}

void ZuAdjust::RemoveSessionCallbackParameter(const std::string& key) {
  log().Debug(ZuLogValues{"RemoveSessionCallbackParameter", key});
  Attached([&] { att::AttributionKit().RemoveSessionCallbackParameter(key); });
}

void ZuAdjust::ResetSessionCallbackParameters() {
  log().Debug("ResetSessionCallbackParameters");
  Attached([] { att::AttributionKit().ResetSessionCallbackParameters(); });
}

void ZuAdjust::AddSessionPartnerParameter(const std::string& key, const std::string& value) {
  log().Debug(ZuLogValues{"AddSessionPartnerParameter", key, "->", value});
  Attached([&] { att::AttributionKit().AddSessionPartnerParameter(key, value); });
}

void ZuAdjust::RemoveSessionPartnerParameter(const std::string& key) {
  log().Debug(ZuLogValues{"RemoveSessionPartnerParameter", key});
  Attached([&] { att::AttributionKit().RemoveSessionPartnerParameter(key); });
}

void ZuAdjust::ResetSessionPartnerParameters() {
  log().Debug("ResetSessionPartnerParameters");
  Attached([] { att::AttributionKit().ResetSessionPartnerParameters(); });
}

void ZuAdjust::SendFirstPackages() {
  log().Debug("SendFirstPackages");
  Attached([] { att::AttributionKit().SendFirstPackages(); });
}

// Returns the kit's raw number; AuthorizationStatusName gives the matching text.
std::int32_t ZuAdjust::GetAppTrackingAuthorizationStatus() {
  return ZuAndroidJniUtils::RunInJNIAttached<std::int32_t>(
      [] { return att::AttributionKit().GetAppTrackingAuthorizationStatus(); });
}

// The numbers 0 to 3 are those of iOS's App Tracking Transparency status. Any other number,
// negative ones included, falls to the default. The results are string literals, so the pointer
// stays valid and needs no freeing.
const char* ZuAdjust::AuthorizationStatusName(int status) {
  switch (status) {
    case 0:
      return "NotDetermined";
    case 1:
      return "Restricted";
    case 2:
      return "Denied";
    case 3:
      return "Authorized";
    default:
      return "Unknown";
  }
}

void ZuAdjust::RequestTrackingAuthorization(lua::LuaFunctionPtr callback) {
  log().Debug("RequestTrackingAuthorization ..");
  // The request is made from the engine thread, and the answer passes through it again before Lua
  // is called. Each lambda holds its own copy of the callback pointer and none captures this, so
  // the pending answer doesn't depend on this object still existing. A status of 3 reaches the
  // script as (3, "Authorized").
  ZuAsyncUtils::RunInEngineThread([callback = std::move(callback)] {
    att::AttributionKit().RequestTrackingAuthorization([callback](int status) {
      // The kit completes on the main thread; a report from elsewhere is moved there.
      ZuAsyncUtils::RunInEngineThread([callback, status] {
        LuaFunctionHelper::Call(callback, status, std::string(AuthorizationStatusName(status)));
      });
    });
  });
}

void ZuAdjust::GdprForgetMe() {
  Attached([] { att::AttributionKit().GdprForgetMe(); });
}

void ZuAdjust::DisableThirdPartySharing() {
  Attached([] { att::AttributionKit().DisableThirdPartySharing(); });
}

void ZuAdjust::AppWillOpenUrl(const std::string& url) {
  Attached([&] { att::AttributionKit().AppWillOpenUrl(url); });
}

void ZuAdjust::SetPushToken(const std::string& pushToken) {
  log().Debug(ZuLogValues{"SetPushToken:", pushToken});
  // What the scripts call the push token is the device token in the kit's interface.
  Attached([&] { att::AttributionKit().SetDeviceToken(pushToken); });
}

void ZuAdjust::SetOfflineMode(bool enabled) {
  log().Debug(ZuLogValues{"SetOfflineMode:", enabled ? "True" : "False"});
  Attached([&] { att::AttributionKit().SetOfflineMode(enabled); });
}

bool ZuAdjust::isEnabled() {
  // Asks the kit on each call; no copy of the flag is kept here that could drift from SetEnabled.
  return ZuAndroidJniUtils::RunInJNIAttached<bool>([] { return att::AttributionKit().IsEnabled(); });
}

void ZuAdjust::SetEnabled(bool enabled) {
  log().Debug(ZuLogValues{"SetEnabled:", enabled ? "True" : "False"});
  Attached([&] { att::AttributionKit().SetEnabled(enabled); });
}

std::string ZuAdjust::GetSdkVersion() {
  return ZuAndroidJniUtils::RunInJNIAttached<std::string>(
      [] { return att::AttributionKit().GetSdkVersion(); });
}

std::string ZuAdjust::GetAmazonAdId() {
  return ZuAndroidJniUtils::RunInJNIAttached<std::string>(
      [] { return att::AttributionKit().GetAmazonAdId(); });
}

lua::LuaTablePtr ZuAdjust::GetAttribution() {
  // Building a script table touches the Lua state, which belongs to the main thread; only the kit
  // query below needs the Java VM.
  ZU_DCHECK_MAIN_THREAD();
  lua::LuaTablePtr table = LuaManager::Instance()->NewTable();
  const auto record = ZuAndroidJniUtils::RunInJNIAttached<std::optional<att::AttributionRecord>>(
      [] { return att::AttributionKit().GetAttribution(); });
  // Without a record the script gets a table with none of the fields below, so it can index the
  // result without first testing for nil.
  if (!record) return table;
  // These key strings are what scripts index the table with, so renaming one makes their reads
  // come back nil.
  table->Set("adid", record->adid);
  table->Set("network", record->network);
  table->Set("adgroup", record->adgroup);
  table->Set("campaign", record->campaign);
  table->Set("creative", record->creative);
  table->Set("clickLabel", record->clickLabel);
  table->Set("trackerName", record->trackerName);
  table->Set("trackerToken", record->trackerToken);
  table->Set("costType", record->costType);
  // The cost is handed over as text, not as a number: 0.5 becomes "0.5". A missing cost reads "0",
  // just like a real cost of zero, so scripts can't tell the two apart.
  table->Set("costAmount", record->costAmount ? ZuAdjustParams::DecimalText(*record->costAmount) : "0");
  table->Set("costCurrency", record->costCurrency);
  return table;
}

std::optional<std::string> ZuAdjust::ToEventToken(const std::string& name) const {
  // Each pointer is tested before the next is followed. A missing section or map gives the same
  // none as an unknown name, so a caller can't tell absent settings from a misspelt event.
  if (!setting || !setting->AdjustConfig || !setting->AdjustConfig->EventName2TokenMap) return std::nullopt;
  return Lookup(*setting->AdjustConfig->EventName2TokenMap, name);
}

}  // namespace ZuFramework
