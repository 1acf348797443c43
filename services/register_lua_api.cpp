/*
 * Binds the service components and the runtime helper to Lua, one function per class, with
 * RegisterLuaApi running them all. Each binding is a small lambda that takes the object and the
 * converted arguments and forwards them to the C++ member, moving Lua callbacks along. The
 * component classes share one pattern: ZuComponent as base and a static Instance property through
 * which scripts get the object they call methods on. RuntimeHelper differs, as its bound members
 * are static. The quoted names are the script interface, so changing one breaks the scripts that
 * use it, while renaming a C++ member leaves them untouched.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lua/class_builder.h"
#include "lua/lua_ref.h"
#include "lua/lua_state.h"
#include "services/advertisement_component.h"
#include "services/ai_help_component.h"
#include "services/apple_component.h"
#include "services/crash_sight_component.h"
#include "services/facebook_component.h"
#include "services/firebase_component.h"
#include "services/game_pay_component.h"
#include "services/local_notification_component.h"
#include "services/purchasing_component.h"
#include "services/register.h"
#include "services/runtime_helper.h"
#include "services/zu_help_sdk_component.h"

namespace ZuFramework::Services {

namespace {

// Store reports are not bound as methods; scripts hear of them through the table given to
// AddLuaListener. That table belongs before Initialize, since a report that arrives without one
// finds null handlers. IsInitialized is a property here, read without a call, whereas the Facebook
// class binds the same name as a method. Mixing them up is easy to miss: in Lua an uncalled method
// is a function value and counts as true.
void RegisterPurchasing(lua::LuaState& state) {
  using C = PurchasingComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.PurchasingComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Property("IsInitialized", [](C& c) { return c.IsInitialized(); })
      .Method("AddLuaListener",
              [](C& c, lua::LuaTablePtr luaTarget) { c.AddLuaListener(std::move(luaTarget)); })
      .Method(
          "Initialize",
          [](C& c, const std::vector<kits::store::ProductDefinition>& products) { c.Initialize(products); })
      .Method("InitiatePurchase", [](C& c, const std::string& productID) { c.InitiatePurchase(productID); })
      .Method("ConfirmPendingPurchase",
              [](C& c, const std::string& productID) { c.ConfirmPendingPurchase(productID); })
      .Method("RestoreTransactions",
              [](C& c, lua::LuaFunctionPtr callback) { c.RestoreTransactions(std::move(callback)); })
      .Method("GetAllProducts", [](C& c) { return c.GetAllProducts(); })
      .Method("GetProduct", [](C& c, const std::string& productID) { return c.GetProduct(productID); });
}

// AD_UNIT_ID and isInited are data members read through a getter at access time. The lambdas
// return by value, so a script gets a copy, and no setter is given. RequestRewardedVideo is also
// registered by name in RegisterTypes for the delayed load retry; the two strings are independent,
// so a rename has to cover both places.
void RegisterAdvertisement(lua::LuaState& state) {
  using C = AdvertisementComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.AdvertisementComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Property("AD_UNIT_ID", [](C& c) { return c.AD_UNIT_ID; })
      .Property("isInited", [](C& c) { return c.isInited; })
      .Method("SetInitCompleteCallback",
              [](C& c, lua::LuaFunctionPtr callback) { c.SetInitCompleteCallback(std::move(callback)); })
      .Method("InitAdvertisementSDK", [](C& c) { c.InitAdvertisementSDK(); })
      .Method("SetIsAgeRestrictedUser", [](C& c, bool param) { c.SetIsAgeRestrictedUser(param); })
      .Method("SetDoNotSell", [](C& c, bool param) { c.SetDoNotSell(param); })
      .Method("SetHasUserConsent", [](C& c, bool param) { c.SetHasUserConsent(param); })
      .Method("SetUserId", [](C& c, const std::string& userId) { c.SetUserId(userId); })
      .Method("ShowMediationTestSuite", [](C& c) { c.ShowMediationTestSuite(); })
      .Method("CreateAndLoadRewardedAd", [](C& c) { c.CreateAndLoadRewardedAd(); })
      .Method("RequestRewardedVideo", [](C& c) { c.RequestRewardedVideo(); })
      .Method("ShowRewardedVideo", [](C& c) { c.ShowRewardedVideo(); })
      .Method("IsRewardedVideoReady", [](C& c) { return c.IsRewardedVideoReady(); })
      .Method("GetAdUnitId", [](C& c) { return c.GetAdUnitId(); })
      .Method("GetAdapterClassName", [](C& c) { return c.GetAdapterClassName(); })
      .Method("GetAdPaidRevenue", [](C& c) { return c.GetAdPaidRevenue(); })
      .Method("GetCurrencyCode", [](C& c) { return c.GetCurrencyCode(); })
      .Method("GetAdPrecision", [](C& c) { return c.GetAdPrecision(); });
}

// onFirebaseLogEvent is registered four times under one name: name alone, then with a text, a
// number or a table of parameters. The forms differ in the number or the type of their arguments,
// and a further form must differ from them in the same way to be told apart.
void RegisterFirebase(lua::LuaState& state) {
  using C = FirebaseComponent;
  using Text = const std::string&;
  lua::ClassBuilder<C>(state, "ZuFramework.FirebaseComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Method("Initialize", [](C& c) { c.Initialize(); })
      .Method("TryGetToken",
              [](C& c) {
                // The request goes on by itself; nobody awaits it.
                tasks::Task<void> request = c.TryGetToken();
                (void)request;
              })
      // The sender is the service; scripts pass nil.
      .Method("OnTokenReceived",
              [](C& c, std::nullptr_t, const kits::push::TokenReceivedEventArgs* token) {
                // The unnamed nullptr_t parameter just holds the sender's place, so that token
                // stays the second argument: a script writes c:OnTokenReceived(nil, token).
                c.OnTokenReceived(nullptr, token);
              })
      .Method("OnMessageReceived",
              [](C& c, std::nullptr_t, const kits::push::MessageReceivedEventArgs* args) {
                c.OnMessageReceived(nullptr, args);
              })
      .Method("getMessageToken", [](C& c) { return c.getMessageToken(); })
      .Method("isCompleteInit", [](C& c) { return c.isCompleteInit(); })
      .Method("onFirebaseLogEvent", [](C& c, Text name) { c.onFirebaseLogEvent(name); })
      .Method("onFirebaseLogEvent", [](C& c, Text name, Text parameterName,
                                       Text value) { c.onFirebaseLogEvent(name, parameterName, value); })
      // A whole number in the 32-bit range is the integer form; any other number the floating one.
      .Method("onFirebaseLogEvent",
              [](C& c, Text name, Text parameterName, double value) {
                // 3.0 goes out as the integer 3, while 2.5 fails the trunc test and stays
                // floating. 2147483647 is still an integer, but 2147483648 is over the limit and
                // stays floating. Infinity passes the trunc test and is stopped by the range, and
                // NaN fails the first comparison. The range must be tested before the cast,
                // because converting a double that does not fit into int32 is undefined behaviour.
                if (std::trunc(value) == value && value >= INT32_MIN && value <= INT32_MAX)
                  c.onFirebaseLogEvent(name, parameterName, static_cast<std::int32_t>(value));
                else
                  c.onFirebaseLogEvent(name, parameterName, value);
              })
      .Method("onFirebaseLogEvent",
              [](C& c, Text name, lua::LuaTablePtr parameters) { c.onFirebaseLogEvent(name, parameters); });
}

// AppID and ClientToken are static and can be read before any component exists; the other members
// need Instance. Argument order differs between similar calls: Invite takes the title and then the
// message, while AppRequest starts with the message and takes the title fourth, after the
// recipients and the data.
void RegisterFacebook(lua::LuaState& state) {
  using C = FacebookComponent;
  using Text = const std::string&;
  using Fn = lua::LuaFunctionPtr;
  lua::ClassBuilder<C>(state, "ZuFramework.FacebookComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .StaticProperty("AppID", [] { return C::AppID(); })
      .StaticProperty("ClientToken", [] { return C::ClientToken(); })
      .Method("Login", [](C& c, const std::vector<std::string>& permissions,
                          Fn callback) { c.Login(permissions, std::move(callback)); })
      .Method("Logout", [](C& c) { c.Logout(); })
      .Method("IsLoggedIn", [](C& c) { return c.IsLoggedIn(); })
      .Method("IsInitialized", [](C& c) { return c.IsInitialized(); })
      .Method("GetAccessToken", [](C& c) { return c.GetAccessToken(); })
      .Method("GetUserID", [](C& c) { return c.GetUserID(); })
      .Method("Invite", [](C& c, Text title, Text message,
                           Fn callback) { c.Invite(title, message, std::move(callback)); })
      .Method("AppRequest", [](C& c, Text message, const std::vector<std::string>& to, Text data, Text title,
                               Fn callback) { c.AppRequest(message, to, data, title, std::move(callback)); })
      .Method("ShareLink",
              [](C& c, Text uriString, Text contentTitle, Text contentDescription, Text photo, Fn callback) {
                // Four neighbouring parameters share one type, so a swapped pair would still
                // compile; the order has to match the component's declaration.
                c.ShareLink(uriString, contentTitle, contentDescription, photo, std::move(callback));
              })
      .Method("FeedShare",
              [](C& c, Text toID, Text link, Text linkName, Text linkCaption, Text linkDescription,
                 Text picture, Fn callback) {
                // The same holds for the six texts here, from toID to picture, with the callback
                // last.
                c.FeedShare(toID, link, linkName, linkCaption, linkDescription, picture, std::move(callback));
              })
      .Method("FriendInGame", [](C& c, Fn callback) { c.FriendInGame(std::move(callback)); })
      .Method("SetAdvertiserTrackingEnabled",
              [](C& c, bool enabled) { c.SetAdvertiserTrackingEnabled(enabled); });
}

// Login returns nothing to the script, so its outcome can reach Lua through the callback alone.
void RegisterApple(lua::LuaState& state) {
  using C = AppleComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.AppleComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Method("Login", [](C& c, lua::LuaFunctionPtr callback) { c.Login(std::move(callback)); });
}

// AddNotification and RemoveNotification both take a name as their first argument. delaySeconds is
// an int, so the delay is given in whole seconds, and the colour is passed by value.
void RegisterLocalNotification(lua::LuaState& state) {
  using C = LocalNotificationComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.LocalNotificationComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Method("AddNotification",
              [](C& c, const std::string& name, const std::string& title, const std::string& message,
                 int delaySeconds, engine::Color titleColor, std::optional<std::string> stringData) {
                // stringData stays an optional on its way to the component, so nil and an empty
                // text remain two different cases there.
                c.AddNotification(name, title, message, delaySeconds, titleColor, std::move(stringData));
              })
      .Method("RemoveNotification", [](C& c, const std::string& name) { c.RemoveNotification(name); })
      .Method("RemoveAllNotification", [](C& c) { c.RemoveAllNotification(); })
      .Method("GetLastNotification", [](C& c) { return c.GetLastNotification(); })
      .Method("IsAuthorizationAlertShowed", [](C& c) { return c.IsAuthorizationAlertShowed(); })
      .Method("RequestAuthorizationDialog",
              [](C& c, lua::LuaFunctionPtr onEnd) { c.RequestAuthorizationDialog(std::move(onEnd)); });
}

// A nil user id is accepted and turned into an empty text before the call, so SetUserID(nil) and
// SetUserID("") do the same. The component itself never sees the difference.
void RegisterCrashSight(lua::LuaState& state) {
  using C = CrashSightComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.CrashSightComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Method("SetUserID", [](C& c, std::optional<std::string> uid) { c.SetUserID(uid.value_or("")); })
      .Method("TestJavaCrash", [](C& c) { c.TestJavaCrash(); });
}

void RegisterAIHelp(lua::LuaState& state) {
  using C = AIHelpComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.AIHelpComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Method("GetIsIntSucc", [](C& c) { return c.GetIsIntSucc(); })
      .Method("OnAIHelpInitializedCallback",
              [](C&, bool isSuccess, const std::string& message) {
                // The C++ function is static but bound as a method, so scripts call it with a
                // colon on an instance; that object is taken as the unnamed C& and not used.
                C::OnAIHelpInitializedCallback(isSuccess, message);
              })
      .Method("SetPlayerInfo",
              [](C& c, const std::string& uid, const std::string& uName, const std::string& tags,
                 const std::string& json) { c.SetPlayerInfo(uid, uName, tags, json); })
      .Method("ShowAIHelp", [](C& c, const std::string& entranceId) { c.ShowAIHelp(entranceId); });
}

// Initialize takes four texts in a row: environment, language, game code and platform. A swapped
// pair would go unnoticed by the compiler. ShowFAQ hands its three optionals on unchanged, so any
// of them may be nil and the component decides what that means, unlike SetUserID of the crash
// component, where the binding replaces nil.
void RegisterHelpSdk(lua::LuaState& state) {
  using C = ZuHelpSdkComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.ZuHelpSdkComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Method("Initialize",
              [](C& c, const std::string& env, const std::string& language, const std::string& gameCode,
                 const std::string& gamePlatform) { c.Initialize(env, language, gameCode, gamePlatform); })
      .Method("ShowFAQ", [](C& c, std::optional<std::string> uid, std::optional<std::string> userName,
                            std::optional<std::string> avator) { c.ShowFAQ(uid, userName, avator); })
      .Method("UpdateSDKLanguage", [](C& c, const std::string& language) { c.UpdateSDKLanguage(language); })
      .Method("IsZuHelpShowing", [](C& c) { return c.IsZuHelpShowing(); });
}

// The two RegOn methods take the Lua functions for product details and purchase updates.
// QuerySkuDetails returns nothing, so a script should register its function before asking. skuList
// is one string and not a Lua table. LaunchBillingFlow alone hands a result straight back.
// RestoreTransactions takes no callback here, unlike the method of the same name on
// PurchasingComponent. OnProductInfoBack and OnPurchasesUpdated are left out, as RegisterTypes
// exposes them by name for the Android side.
void RegisterGamePay(lua::LuaState& state) {
  using C = GamePayComponent;
  lua::ClassBuilder<C>(state, "ZuFramework.GamePayComponent")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return C::Instance(); })
      .Method("RegOnProductInfoBack",
              [](C& c, lua::LuaFunctionPtr function) { c.RegOnProductInfoBack(std::move(function)); })
      .Method("RegOnPurchasesUpdated",
              [](C& c, lua::LuaFunctionPtr function) { c.RegOnPurchasesUpdated(std::move(function)); })
      .Method("QuerySkuDetails", [](C& c, const std::string& skuList) { c.QuerySkuDetails(skuList); })
      .Method("LaunchBillingFlow", [](C& c, const std::string& sku) { return c.LaunchBillingFlow(sku); })
      .Method("ConfirmPurchase", [](C& c, const std::string& token) { c.ConfirmPurchase(token); })
      .Method("RestoreTransactions", [](C& c) { c.RestoreTransactions(); });
}

// Not a component: it has a constructor, but no base and no Instance. Its functions take no
// object, so scripts call them with a dot, as in RuntimeHelper.SetEnvironment(name); a colon would
// put the class itself in the place of the name. EnvironmentName is a property and is read without
// parentheses, while the checks such as IsTestEnvironment are calls. The two key constants are
// wrapped in std::string, so each getter returns a text of its own.
void RegisterRuntimeHelper(lua::LuaState& state) {
  using C = Zuvanti::Pgame::RuntimeHelper;
  lua::ClassBuilder<C>(state, "Zuvanti.Pgame.RuntimeHelper")
      .Constructor<>()
      .StaticProperty("BuildInEnvironmentKey", [] { return std::string(C::BuildInEnvironmentKey); })
      .StaticProperty("CustomEnvironmentKey", [] { return std::string(C::CustomEnvironmentKey); })
      .StaticProperty("EnvironmentName", [] { return C::EnvironmentName(); })
      .StaticMethod("InitEnvironmentName", [] { C::InitEnvironmentName(); })
      .StaticMethod("CheckBuildInEnvironment", [] { C::CheckBuildInEnvironment(); })
      .StaticMethod("IsReleaseEnvironment", [] { return C::IsReleaseEnvironment(); })
      .StaticMethod("IsPreEnvironment", [] { return C::IsPreEnvironment(); })
      .StaticMethod("IsTestEnvironment", [] { return C::IsTestEnvironment(); })
      .StaticMethod("SetEnvironment", [](const std::string& name) { C::SetEnvironment(name); })
      .StaticMethod("SetEnvironment_Release", [] { C::SetEnvironment_Release(); })
      .StaticMethod("SetEnvironment_Pre", [] { C::SetEnvironment_Pre(); })
      .StaticMethod("SetEnvironment_Test", [] { C::SetEnvironment_Test(); })
      .StaticMethod("GetWoxServerCgi", [] { return C::GetWoxServerCgi(); })
      .StaticMethod("GetQrvServerCgi", [] { return C::GetQrvServerCgi(); })
      .StaticMethod("GetLogServerCgi", [] { return C::GetLogServerCgi(); })
      .StaticMethod("GetAdjustEnvironment", [] { return C::GetAdjustEnvironment(); })
      .StaticMethod("GetReportHost", [] { return C::GetReportHost(); });
}

}  // namespace

// None of these classes names another one of them as its base, so the calls do not depend on each
// other's order. ZuComponent, the base of the first ten, is not registered by any of them. A new
// service needs its own function above and a call here, otherwise scripts will not find the class.
void RegisterLuaApi(lua::LuaState& state) {
  RegisterPurchasing(state);
  RegisterAdvertisement(state);
  RegisterFirebase(state);
  RegisterFacebook(state);
  RegisterApple(state);
  RegisterLocalNotification(state);
  RegisterCrashSight(state);
  RegisterAIHelp(state);
  RegisterHelpSdk(state);
  RegisterGamePay(state);
  RegisterRuntimeHelper(state);
}

}  // namespace ZuFramework::Services
