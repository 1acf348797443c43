// Type identity for the registry and the container: a TypeKey names a C++ type
// at run time, and DemangledName gives a readable name for types that were
// never registered.
//
//   di::TypeKey key = di::KeyOf<IZuPlugin>();
//   std::string name = di::DemangledName(key);   // "IZuPlugin" (with its C++ namespace)
#pragma once

#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace di {

using TypeKey = std::type_index;

template <class T>
TypeKey KeyOf() {
  return TypeKey(typeid(std::remove_cvref_t<T>));
}

// The compiler's name of the type, demangled ("engine::Foo").
std::string DemangledName(TypeKey key);

}  // namespace di
