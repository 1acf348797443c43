#include <string>
#include <vector>

#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "services/advertisement_component.h"
#include "services/purchasing_component.h"
#include "services/register.h"

namespace ZuFramework::Services {

namespace {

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

}  // namespace

void RegisterLuaApi(lua::LuaState& state) {
  RegisterPurchasing(state);
  RegisterAdvertisement(state);
}

}  // namespace ZuFramework::Services
