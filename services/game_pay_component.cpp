/*
 * Relays billing calls from Lua to the current Android activity and hands its text answers to two
 * registered Lua functions. Outgoing calls go through CallActivity or CallActivityForInt, which
 * fetch the activity each time and give up when there is none. Answers come back separately
 * through OnProductInfoBack and OnPurchasesUpdated, so the functions should be registered before a
 * request is made. OnDestroy releases both.
 */
#include "services/game_pay_component.h"

#include <exception>
#include <utility>

#include "engine/java_bridge.h"
#include "script/lua_function_helper.h"

namespace ZuFramework {

IZuLogger& GamePayComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("GamePayComponent");
  return *logger;
}

void GamePayComponent::Awake() {
  s_instance = this;
}

void GamePayComponent::OnDestroy() {
  LuaFunctionHelper::Dispose(_onProductInfoBack);
  LuaFunctionHelper::Dispose(_onPurchasesUpdated);
  _onProductInfoBack = nullptr;
  _onPurchasesUpdated = nullptr;
  if (s_instance == this) s_instance = nullptr;
}

void GamePayComponent::RegOnProductInfoBack(lua::LuaFunctionPtr function) {
  // Registering the function already held must not release it, since that same object stays in
  // use.
  if (_onProductInfoBack != function) LuaFunctionHelper::Dispose(_onProductInfoBack);
  _onProductInfoBack = std::move(function);
}

void GamePayComponent::RegOnPurchasesUpdated(lua::LuaFunctionPtr function) {
  if (_onPurchasesUpdated != function) LuaFunctionHelper::Dispose(_onPurchasesUpdated);
  _onPurchasesUpdated = std::move(function);
}

void GamePayComponent::QuerySkuDetails(const std::string& skuList) {
  CallActivity("querySkuDetails", skuList);
}

std::int32_t GamePayComponent::LaunchBillingFlow(const std::string& sku) {
  return CallActivityForInt("launchBillingFlow", sku);
}

void GamePayComponent::ConfirmPurchase(const std::string& token) {
  CallActivity("confirmPurchase", token);
}

void GamePayComponent::RestoreTransactions() {
  CallActivity("restoreTransactions", "");
}

void GamePayComponent::OnProductInfoBack(std::string result) {
  LuaFunctionHelper::Call(_onProductInfoBack, result);
}

void GamePayComponent::OnPurchasesUpdated(std::string result) {
  LuaFunctionHelper::Call(_onPurchasesUpdated, result);
}

// Both kinds of failure are logged and end in a null handle, so callers need only test the handle
// and no exception from the lookup reaches a script.
engine::JavaObject GamePayComponent::GetActivity() {
  try {
    return engine::JavaClass(engine::kAndroidPlayerClass).GetStatic<engine::JavaObject>("currentActivity");
  } catch (const engine::JavaException& e) {
    s_logger().Error(e.message() + "\n" + e.stackTrace());
  } catch (const std::exception& e) {
    s_logger().Error(std::string(e.what()) + "\n");
  }
  return {};
}

void GamePayComponent::CallActivity(const std::string& method, const std::string& parameter) {
  engine::JavaObject activity = GetActivity();
  if (!activity) return;
  // Java tells methods apart by their arguments, so empty text reaches another overload:
  // ConfirmPurchase("") calls confirmPurchase(), ConfirmPurchase("t1") calls
  // confirmPurchase("t1"). RestoreTransactions relies on this.
  if (parameter.empty())
    activity.Call(method);
  else
    activity.Call(method, parameter);
}

std::int32_t GamePayComponent::CallActivityForInt(const std::string& method, const std::string& parameter) {
  engine::JavaObject activity = GetActivity();
  if (!activity) return kNoActivity;
  if (parameter.empty()) return activity.Call<std::int32_t>(method);
  return activity.Call<std::int32_t>(method, parameter);
}

}  // namespace ZuFramework
