// What the engine knows of one component type, registered explicitly as an
// attribute of the type in the type registry: how to make one, how its
// serialised fields are read from (and written to) object templates, and
// which of its methods can be called by name (SendMessage, Invoke).
//
//   m.Class<Spinner>("Spinner", "Game").Base<engine::Component>()
//       .Attribute(engine::ComponentType::Of<Spinner>()
//                      .Field("speed", &Spinner::speed)          // any type with a FieldCodec
//                      .Field("target", &Spinner::target)        // Handle<Transform>: {"$ref": "Arm"}
//                      .Method("Spin", &Spinner::Spin));         // at most one parameter
//   engine::Component* c = object->GetComponent("Spinner");      // by registered name
//
// Fields and methods are the type's own; methods of a registered base type
// are found through the registry's base chain.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/field_codec.h"
#include "engine/game_object.h"
#include "engine/method_argument.h"
#include "engine/transform.h"

namespace di {
class TypeInfo;
class TypeRegistry;
}  // namespace di

namespace engine {

class ComponentType {
 public:
  struct FieldEntry {
    std::string name;
    std::function<void(Component&, const FieldValue&)> read;
    std::function<nlohmann::json(const Component&, const FieldOutput&)> write;  // may be empty
  };
  struct MethodEntry {
    std::string name;
    int parameterCount = 0;
    // Throws std::invalid_argument for an argument that does not fit.
    std::function<void(Component&, const MethodArgument&)> call;
  };

  // The registration of T; templates can make T when it is default-constructible.
  template <class T>
  static ComponentType Of() {
    static_assert(std::is_base_of_v<Component, T>, "a component type derives from engine::Component");
    ComponentType type;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      type.factory_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    return type;
  }

  // A data member read and written through its FieldCodec.
  template <class C, class M>
  ComponentType& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<Component, C>);
    fields_.push_back(
        {std::move(name),
         [member](Component& c, const FieldValue& v) { static_cast<C&>(c).*member = v.As<M>(); },
         [member](const Component& c, const FieldOutput& out) {
           return out.Encode(static_cast<const C&>(c).*member);
         }});
    return *this;
  }
  // A field read by a function of the component and the value (for setters
  // and forms of one's own); write may be empty (then it is never written).
  template <class C>
  ComponentType& CustomField(std::string name, std::function<void(C&, const FieldValue&)> read,
                             std::function<nlohmann::json(const C&, const FieldOutput&)> write = {}) {
    FieldEntry entry{std::move(name),
                     [read](Component& c, const FieldValue& v) { read(static_cast<C&>(c), v); }, nullptr};
    if (write) {
      entry.write = [write](const Component& c, const FieldOutput& out) {
        return write(static_cast<const C&>(c), out);
      };
    }
    fields_.push_back(std::move(entry));
    return *this;
  }

  // A method callable by name, with no parameter or one (bool, a whole
  // number, a float or double, a string, an engine object pointer, or
  // MethodArgument itself). Its result is dropped.
  template <class C, class R, class... A>
  ComponentType& Method(std::string name, R (C::*method)(A...)) {
    static_assert(sizeof...(A) <= 1, "a method called by name takes at most one argument");
    static_assert(std::is_base_of_v<Component, C>);
    methods_.push_back({std::move(name), static_cast<int>(sizeof...(A)),
                        [method](Component& c, const MethodArgument& argument) {
                          if constexpr (sizeof...(A) == 0) {
                            (void)argument;
                            (static_cast<C&>(c).*method)();
                          } else {
                            (static_cast<C&>(c).*method)(ArgumentAs<std::remove_cvref_t<A>...>(argument));
                          }
                        }});
    return *this;
  }

  bool canCreate() const { return static_cast<bool>(factory_); }
  std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }
  const std::vector<FieldEntry>& fields() const { return fields_; }
  const FieldEntry* FindField(std::string_view name) const;
  const std::vector<MethodEntry>& methods() const { return methods_; }
  const MethodEntry* FindMethod(std::string_view name) const;

  // The argument converted for a parameter of type P; std::invalid_argument when it does not fit.
  template <class P>
  static P ArgumentAs(const MethodArgument& argument);

 private:
  std::function<std::unique_ptr<Component>()> factory_;
  std::vector<FieldEntry> fields_;
  std::vector<MethodEntry> methods_;
};

// ---- Looking types up

// The registered type of that name: a full name ("Game.Spinner") first, else
// the first type of that simple name; null when there is none.
const di::TypeInfo* FindTypeByName(const di::TypeRegistry& registry, std::string_view name);
// The type's own component registration; null when it has none.
const ComponentType* ComponentTypeOf(const di::TypeInfo& type);
// The registry entry of the component's dynamic type; null when unregistered.
const di::TypeInfo* RegisteredTypeOf(const di::TypeRegistry& registry, const Component& component);
// Whether the component is of the type (or of a type registered as derived from it).
bool IsOfType(const di::TypeRegistry& registry, const Component& component, const di::TypeInfo& type);
// The method the component's type (or a registered base) declares; null when none.
const ComponentType::MethodEntry* FindMethodOf(const di::TypeRegistry& registry, const Component& component,
                                               std::string_view method);

namespace detail {
[[noreturn]] void ThrowArgumentMismatch(const MethodArgument& argument, const char* expected);
}  // namespace detail

template <class P>
P ComponentType::ArgumentAs(const MethodArgument& argument) {
  if constexpr (std::is_same_v<P, MethodArgument>) {
    return argument;
  } else if constexpr (std::is_same_v<P, bool>) {
    if (auto* b = std::get_if<bool>(&argument)) return *b;
    detail::ThrowArgumentMismatch(argument, "a boolean");
  } else if constexpr (std::is_integral_v<P>) {
    if (auto* n = std::get_if<std::int64_t>(&argument)) {
      if (std::in_range<P>(*n)) return static_cast<P>(*n);
    }
    if (auto* d = std::get_if<double>(&argument)) {
      if (std::trunc(*d) == *d && *d >= static_cast<double>(std::numeric_limits<P>::min()) &&
          *d <= static_cast<double>(std::numeric_limits<P>::max()))
        return static_cast<P>(*d);
    }
    detail::ThrowArgumentMismatch(argument, "a whole number");
  } else if constexpr (std::is_floating_point_v<P>) {
    if (auto* d = std::get_if<double>(&argument)) return static_cast<P>(*d);
    if (auto* n = std::get_if<std::int64_t>(&argument)) return static_cast<P>(*n);
    detail::ThrowArgumentMismatch(argument, "a number");
  } else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>) {
    if (auto* s = std::get_if<std::string>(&argument)) return P(*s);
    detail::ThrowArgumentMismatch(argument, "a string");
  } else if constexpr (std::is_pointer_v<P> &&
                       std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<P>>>) {
    if (auto* o = std::get_if<Object*>(&argument)) {
      if (*o == nullptr) return nullptr;
      if (auto* t = dynamic_cast<P>(*o)) return t;
    }
    detail::ThrowArgumentMismatch(argument, "an engine object of the parameter's type");
  } else {
    static_assert(sizeof(P) == 0, "unsupported parameter type for a call by name");
  }
}

}  // namespace engine
