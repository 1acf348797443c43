// GamePayComponent: a bridge to the billing code of the host Android
// activity. The scripts' calls become calls of the activity's methods
// "querySkuDetails", "launchBillingFlow", "confirmPurchase" and
// "restoreTransactions"; the Android side's answers arrive as text messages to
// OnProductInfoBack and OnPurchasesUpdated (by method name, to the object
// that carries the component) and go to the registered Lua functions
// untouched. Not in the launch table: a scene or a script attaches it.
//
//   local pay = ZuFramework.GamePayComponent.Instance
//   pay:RegOnProductInfoBack(function(result) ... end)
//   pay:QuerySkuDetails("gems_100,vip")
//   local code = pay:LaunchBillingFlow("gems_100")   -- -11 without an activity
#pragma once

#include <cstdint>
#include <string>

#include "core/zu_component.h"
#include "engine/java_value.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class GamePayComponent : public ZuComponent {
 public:
  // What LaunchBillingFlow answers when there is no activity.
  static constexpr std::int32_t kNoActivity = -11;

  // The component the engine woke last; null before and once it is destroyed.
  static GamePayComponent* Instance() { return s_instance; }
  // The class logger, tagged "GamePayComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  // Replace the Lua function that hears product information or purchase
  // updates; the one replaced is released.
  void RegOnProductInfoBack(lua::LuaFunctionPtr function);
  void RegOnPurchasesUpdated(lua::LuaFunctionPtr function);

  // The activity's methods; a parameter "" calls the method without
  // arguments. Without an activity nothing is called (LaunchBillingFlow
  // answers kNoActivity); an error of the call itself reaches the caller.
  void QuerySkuDetails(const std::string& skuList);
  std::int32_t LaunchBillingFlow(const std::string& sku);
  void ConfirmPurchase(const std::string& token);
  void RestoreTransactions();

  // The Android side's answers (by method name; not for the scripts): the
  // text to the registered function, dropped when none is registered.
  void OnProductInfoBack(std::string result);
  void OnPurchasesUpdated(std::string result);

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

  lua::LuaFunctionPtr _onProductInfoBack;
  lua::LuaFunctionPtr _onPurchasesUpdated;

 private:
  // The host activity, or a null handle (the error logged) when it cannot be read.
  static engine::JavaObject GetActivity();
  static void CallActivity(const std::string& method, const std::string& parameter);
  static std::int32_t CallActivityForInt(const std::string& method, const std::string& parameter);

  static inline GamePayComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
