// A component's reference field (engine::Handle) as a script property: read
// as the object (nil when unset or destroyed), written with an object or nil.
//
//   ZuFramework::HandleProperty(builder, "curBuilding", &MapAssist::curBuilding);
#pragma once

#include <string_view>
#include <vector>

#include "engine/object.h"
#include "lua/class_builder.h"

namespace ZuFramework {

template <class C, class T>
lua::ClassBuilder<C>& HandleProperty(lua::ClassBuilder<C>& builder, std::string_view name,
                                     engine::Handle<T> C::*field) {
  return builder.Property(
      name, [field](C& self) -> T* { return (self.*field).Get(); },
      [field](C& self, T* value) { self.*field = value; });
}

// A list of references as a script table of objects (copied on each read).
template <class C, class T>
lua::ClassBuilder<C>& HandleListProperty(lua::ClassBuilder<C>& builder, std::string_view name,
                                         std::vector<engine::Handle<T>> C::*field) {
  return builder.Property(
      name,
      [field](C& self) {
        std::vector<T*> out;
        for (const auto& h : self.*field) out.push_back(h.Get());
        return out;
      },
      [field](C& self, std::vector<T*> values) { (self.*field).assign(values.begin(), values.end()); });
}

}  // namespace ZuFramework
