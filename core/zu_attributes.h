// The four marker attributes the start-up scan reads. They are attached to a
// class or a method where the library registers its types:
//
//   m.Class<ZuDatabaseService>("ZuDatabaseService", "ZuFramework").Attribute(ZuComponentAttribute{});
//   m.Class<ZuWoxRuntimeInstaller>("ZuWoxRuntimeInstaller", "ZuFramework")
//       .Attribute(ZuComponentInstallerAttribute{1000});
//   m.Class<Boot>("Boot", "Game").StaticMethod("Warm", &Boot::Warm, ZuLifecycleStartupAttribute{-1});
//
// A class attribute is inherited by registered subclasses (the registry's
// FindAttribute walks the bases).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "di/type_key.h"

namespace ZuFramework {

struct ZuComponentAttribute {
  enum class BindMethod : int {
    TO_SELF = 0,      // the class itself
    TO_CONCRETE = 1,  // exactly ConcreteBindTypes
    TO_SELF_ALL = 2,  // the class, then every interface it implements
  };
  enum class BindScope : int {
    SINGLE = 0,     // one instance for the container
    TRANSIENT = 1,  // a new instance per request
    CACHE = 2,      // one instance per binding statement
  };

  ZuComponentAttribute() = default;
  // Argument order: Id, Method, Scope, IsLazy, then the contract types.
  explicit ZuComponentAttribute(std::optional<std::string> id, BindMethod method = BindMethod::TO_SELF_ALL,
                                BindScope scope = BindScope::SINGLE, bool isLazy = true,
                                std::initializer_list<di::TypeKey> concreteBindTypes = {})
      : Id(std::move(id)),
        Method(method),
        Scope(scope),
        IsLazy(isLazy),
        ConcreteBindTypes(concreteBindTypes) {}

  std::optional<std::string> Id;  // none or empty: an unnamed binding
  BindMethod Method = BindMethod::TO_SELF_ALL;
  BindScope Scope = BindScope::SINGLE;
  bool IsLazy = true;  // false: create eagerly
  std::vector<di::TypeKey> ConcreteBindTypes;
};

struct ZuComponentInstallerAttribute {
  int Order = 0;
};

// On a public static method without parameters.
struct ZuLifecycleStartupAttribute {
  int Order = 0;
};
struct ZuLifecycleShutdownAttribute {
  int Order = 0;
};

}  // namespace ZuFramework
