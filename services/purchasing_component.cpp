#include "services/purchasing_component.h"

#include "script/lua_function_helper.h"

namespace ZuFramework {

void PurchasingComponent::Awake() {
  s_instance = this;
}

void PurchasingComponent::Start() {
  _kitInitialized = true;
}

void PurchasingComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void PurchasingComponent::SetListeners(lua::LuaTablePtr table, std::vector<lua::LuaFunctionPtr> functions) {
  _listenerTable = std::move(table);
  _listenerFunctions = std::move(functions);
}

void PurchasingComponent::Restart() {
  if (_listenerTable) _listenerTable->Release();
  _listenerTable.reset();
  for (auto& function : _listenerFunctions) LuaFunctionHelper::Dispose(function);
  _listenerFunctions.clear();
}

}  // namespace ZuFramework
