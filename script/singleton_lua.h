// The script face of a Singleton<T> class: the constructor, the static
// property Instance and the static Delete, added to T's class builder.
//
//   ZuFramework::BindSingleton(lua::ClassBuilder<GlobalCallLua>(state, "ZuFramework.GlobalCallLua"));
//   -- Lua: local g = ZuFramework.GlobalCallLua.Instance; ZuFramework.GlobalCallLua.Delete()
#pragma once

#include <memory>

#include "lua/class_builder.h"
#include "script/singleton.h"

namespace ZuFramework {

template <class T>
lua::ClassBuilder<T>& BindSingleton(lua::ClassBuilder<T>&& builder) {
  return BindSingleton(builder);
}

template <class T>
lua::ClassBuilder<T>& BindSingleton(lua::ClassBuilder<T>& builder) {
  return builder.template Constructor<>()
      .StaticProperty("Instance", [] { return T::Instance(); })
      .StaticMethod("Delete", [] { T::Delete(); });
}

}  // namespace ZuFramework
