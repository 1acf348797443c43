// PurchasingComponent: store purchasing, a component of the launch table. It initialises the store services
// when the engine starts it; its restart releases the Lua listener table and functions that the scripts
// handed it.
//
//   PurchasingComponent* component = PurchasingComponent::Instance();   // set when the engine wakes it
#pragma once

#include <vector>

#include "core/zu_component.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class PurchasingComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static PurchasingComponent* Instance() { return s_instance; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Restart() override;
  // The kit was initialised (a local stand-in until the kit layer exists).
  bool kitInitialized() const { return _kitInitialized; }
  // The listener table and the listener functions ("OnInitialized" and the
  // others) the scripts handed over; held until the restart.
  void SetListeners(lua::LuaTablePtr table, std::vector<lua::LuaFunctionPtr> functions);
  bool holdsListeners() const { return _listenerTable != nullptr || !_listenerFunctions.empty(); }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  bool _kitInitialized = false;
  lua::LuaTablePtr _listenerTable;
  std::vector<lua::LuaFunctionPtr> _listenerFunctions;
  static inline PurchasingComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
