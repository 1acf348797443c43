// The framework's handles on the game module's generated Lua binder and
// delegate factory. The start-up scan hands each proxy the game module's
// type named exactly "LuaBinder" or "DelegateFactory" (outside any
// namespace); that type carries its entry points as a registry attribute:
//
//   m.Class<::LuaBinder>("LuaBinder").Attribute(ZuLuaBinderEntry{&::LuaBinder::Bind});
//   ZuFramework::LuaBinder::Bind(L);   // after the start-up scan
//
// Lua functions, tables and callbacks pass through as std::any, in whatever
// form the binding layer gives them. Before Setup every call fails with
// std::logic_error. Main thread.
#pragma once

#include <any>
#include <functional>

#include "di/type_key.h"
#include "di/type_registry.h"

struct lua_State;

namespace ZuFramework {

struct ZuLuaBinderEntry {
  std::function<void(lua_State*)> Bind;
};

struct ZuDelegateFactoryEntry {
  std::function<std::any(di::TypeKey callbackType, const std::any& function)> CreateDelegate;
  std::function<std::any(di::TypeKey callbackType, const std::any& function, const std::any& self)>
      CreateDelegateWithSelf;
  std::function<std::any(const std::any& callback, const std::any& function)> RemoveDelegate;
  std::function<std::any(const std::any& callback, const std::any& other)> RemoveDelegateCallback;
  std::function<void()> Init;
};

class LuaBinder {
 public:
  // Keeps the Bind entry of the given type (none when the type has none).
  static void Setup(const di::TypeInfo& binderType);
  static void Bind(lua_State* L);
  static bool IsSetUp();
  static void ResetForTests();
};

class DelegateFactory {
 public:
  static void Setup(const di::TypeInfo& factoryType);
  static void Init();
  static std::any CreateDelegate(di::TypeKey callbackType, const std::any& function);
  static std::any CreateDelegate(di::TypeKey callbackType, const std::any& function, const std::any& self);
  static std::any RemoveDelegate(const std::any& callback, const std::any& function);
  static std::any RemoveDelegateCallback(const std::any& callback, const std::any& other);
  static bool IsSetUp();
  static void ResetForTests();
};

}  // namespace ZuFramework
