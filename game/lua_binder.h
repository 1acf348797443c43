// The game module's binder and delegate factory: outside any namespace, so
// the start-up scan hands them to ZuFramework::LuaBinder and
// ZuFramework::DelegateFactory.
//
//   ::LuaBinder::Bind(L);            // every library's classes for the scripts
//   ::DelegateFactory::Init();
#pragma once

#include <any>

#include "di/type_key.h"

struct lua_State;

class LuaBinder {
 public:
  // Registers every library's script-facing classes with the state.
  static void Bind(lua_State* L);
};

class DelegateFactory {
 public:
  // Registers the creators of every callback type the scripts use.
  static void Init();
  // The callback of callbackType that calls the Lua function (with self);
  // std::invalid_argument for a callback type without a creator.
  static std::any CreateDelegate(di::TypeKey callbackType, const std::any& function);
  static std::any CreateDelegate(di::TypeKey callbackType, const std::any& function, const std::any& self);
  static std::any RemoveDelegate(const std::any& callback, const std::any& function);
  static std::any RemoveDelegateCallback(const std::any& callback, const std::any& other);
};
