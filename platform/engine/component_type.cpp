/*
 * Answers questions about component types by way of the type registry, and words the errors for
 * arguments that do not fit. A component's dynamic type leads to its registry entry, the entry to
 * its ComponentType attribute, and the attribute to a method entry. Look-ups report a miss as
 * null. A found field or method entry points into the registration's own vector, so adding entries
 * later can leave it dangling.
 */
#include "engine/component_type.h"

#include <typeinfo>

#include "di/type_registry.h"

namespace engine {

const ComponentType::FieldEntry* ComponentType::FindField(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

const ComponentType::MethodEntry* ComponentType::FindMethod(std::string_view name) const {
  for (const auto& m : methods_) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

const di::TypeInfo* FindTypeByName(const di::TypeRegistry& registry, std::string_view name) {
  if (const di::TypeInfo* exact = registry.FindByFullName(name)) return exact;
  // Two types that share a simple name are told apart only by full name; here the one AllTypes
  // lists first wins.
  for (const di::TypeInfo* type : registry.AllTypes()) {
    if (type->name() == name) return type;
  }
  return nullptr;
}

const ComponentType* ComponentTypeOf(const di::TypeInfo& type) {
  return type.FindOwnAttribute<ComponentType>();
}

const di::TypeInfo* RegisteredTypeOf(const di::TypeRegistry& registry, const Component& component) {
  return registry.Find(di::TypeKey(typeid(component)));
}

bool IsOfType(const di::TypeRegistry& registry, const Component& component, const di::TypeInfo& type) {
  di::TypeKey dynamic(typeid(component));
  // Equal keys settle it without the registry, so even an unregistered component matches its own
  // type.
  if (dynamic == type.key()) return true;
  const di::TypeInfo* info = registry.Find(dynamic);
  return info != nullptr && info->IsAssignableTo(type.key());
}

const ComponentType::MethodEntry* FindMethodOf(const di::TypeRegistry& registry, const Component& component,
                                               std::string_view method) {
  // Goes from the dynamic type towards its bases, so a derived registration hides a base method of
  // the same name. Types without a ComponentType are stepped over.
  for (const di::TypeInfo* t = RegisteredTypeOf(registry, component); t != nullptr; t = t->base()) {
    if (const ComponentType* registration = ComponentTypeOf(*t)) {
      if (const ComponentType::MethodEntry* entry = registration->FindMethod(method)) return entry;
    }
  }
  return nullptr;
}

namespace detail {

void ThrowArgumentMismatch(const MethodArgument& argument, const char* expected) {
  throw std::invalid_argument(std::string("the method needs ") + expected + ", got " +
                              DescribeArgument(argument));
}

}  // namespace detail

std::string DescribeArgument(const MethodArgument& argument) {
  struct Describe {
    std::string operator()(std::monostate) const { return "no argument"; }
    std::string operator()(bool b) const { return b ? "boolean true" : "boolean false"; }
    std::string operator()(std::int64_t n) const { return "whole number " + std::to_string(n); }
    // std::to_string prints six decimals: 0.5 reads "number 0.500000".
    std::string operator()(double d) const { return "number " + std::to_string(d); }
    std::string operator()(const std::string& s) const { return "string \"" + s + "\""; }
    std::string operator()(Object* o) const {
      return o == nullptr ? "null object" : "object \"" + o->name() + "\"";
    }
  };
  return std::visit(Describe{}, argument);
}

}  // namespace engine
