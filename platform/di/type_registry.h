// The type registry: what a reflecting runtime would tell about the program's
// types, listed explicitly. Each library adds its types to a module in
// declaration order; the program lists the modules in its own order; the
// start-up scan and the container's convention scan walk them in that order.
//
//   di::TypeRegistry registry;
//   auto& m = registry.Module("com.zuvanti.framework");
//   m.Interface<IZuPlugin>("IZuPlugin", "ZuFramework");
//   m.Class<ZuWoxPlugin>("ZuWoxPlugin", "ZuFramework.Plugins")
//       .Base<ZuPluginBase>().Implements<IZuPlugin>()
//       .Attribute(ZuComponentAttribute{})
//       .Members([](ZuWoxPlugin& self, di::Injector& in) { self.adjust = in.Get<ZuAdjust>(); });
//
// Registration happens on one thread before the registry is read; reading is
// then safe from any thread.
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "di/type_key.h"

namespace di {

class Injector;
class TypeInfo;
class TypeRegistry;

enum class TypeKind { Class, Interface, Other };

// Moves a pointer to an object of one type to a pointer to one of its bases.
// Generated per pair of types, so multiple inheritance moves the pointer right.
using Caster = void* (*)(void*);

template <class From, class To>
void* StaticCaster(void* p) {
  return static_cast<To*>(static_cast<From*>(p));
}

// Makes a new object of the type; the injector serves constructor arguments.
using ObjectFactory = std::function<std::shared_ptr<void>(Injector&)>;
// Fills the marked members of an existing object (given as a pointer to the
// type the hook was registered for).
using MemberInjection = std::function<void(void* self, Injector&)>;

// A public method as a scan sees it. Only methods that are static and take no
// parameters can be invoked; the others are listed so that a scan finds them
// and fails when it tries to run them.
class MethodInfo {
 public:
  const std::string& name() const { return name_; }
  bool isStatic() const { return isStatic_; }
  int parameterCount() const { return parameterCount_; }
  const TypeInfo& declaringType() const { return *declaringType_; }

  template <class A>
  const A* FindAttribute() const {
    for (const auto& a : attributes_)
      if (const A* found = std::any_cast<A>(&a)) return found;
    return nullptr;
  }

  // Runs a static method without arguments; anything else is a std::logic_error.
  void Invoke() const;

 private:
  friend class TypeInfo;
  template <class T>
  friend class TypeBuilder;
  std::string name_;
  bool isStatic_ = true;
  int parameterCount_ = 0;
  std::function<void()> invoke_;
  std::vector<std::any> attributes_;
  const TypeInfo* declaringType_ = nullptr;
};

class TypeInfo {
 public:
  TypeInfo(const TypeRegistry& registry, TypeKey key, TypeKind kind, std::string name, std::string ns,
           std::string moduleName);
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  TypeKey key() const { return key_; }
  const std::string& name() const { return name_; }  // simple name
  const std::string& namespaceName() const { return namespace_; }
  // Namespace and name joined by "."; the name alone outside any namespace.
  std::string fullName() const;
  const std::string& moduleName() const { return moduleName_; }
  TypeKind kind() const { return kind_; }
  bool isClass() const { return kind_ == TypeKind::Class; }
  bool isInterface() const { return kind_ == TypeKind::Interface; }
  bool isAbstract() const { return abstract_; }

  // The registered base class; null when there is none or it is not registered.
  const TypeInfo* base() const;
  // Every interface the type implements: each listed interface followed by
  // the interfaces it extends, then the base's; each once, first place kept.
  std::vector<TypeKey> interfaces() const;
  // True for the type itself, its bases and its interfaces.
  bool IsAssignableTo(TypeKey other) const;

  // The type's own attribute of type A, else the nearest base's.
  template <class A>
  const A* FindAttribute() const {
    for (const TypeInfo* t = this; t; t = t->base())
      if (const A* found = t->FindOwnAttribute<A>()) return found;
    return nullptr;
  }
  template <class A>
  const A* FindOwnAttribute() const {
    for (const auto& a : attributes_)
      if (const A* found = std::any_cast<A>(&a)) return found;
    return nullptr;
  }

  const std::vector<MethodInfo>& ownMethods() const { return methods_; }
  // Own public methods in registration order, then the public instance
  // methods of the bases (static methods are not inherited).
  std::vector<const MethodInfo*> publicMethods() const;

  bool canCreate() const { return static_cast<bool>(factory_) && !abstract_; }
  // A new object, as a pointer to this type. Throws std::logic_error when the
  // type is abstract or has no factory.
  std::shared_ptr<void> Create(Injector& injector) const;
  // Runs the bases' member-injection hooks, then this type's.
  void InjectMembers(void* self, Injector& injector) const;
  bool hasMemberInjection() const;

  // Moves a pointer to an object of this type to a pointer to `target`
  // (itself, a base or an interface); null when `target` is none of them.
  void* CastTo(TypeKey target, void* self) const;

 private:
  template <class T>
  friend class TypeBuilder;
  friend class TypeRegistry;
  friend class ModuleInfo;

  const TypeRegistry* registry_;
  TypeKey key_;
  TypeKind kind_;
  std::string name_;
  std::string namespace_;
  std::string moduleName_;
  bool abstract_ = false;
  std::vector<TypeKey> ownInterfaces_;
  std::vector<std::pair<TypeKey, Caster>> casters_;  // to own interfaces and the base
  std::optional<TypeKey> baseKey_;
  Caster baseCaster_ = nullptr;
  std::vector<std::any> attributes_;
  std::vector<MethodInfo> methods_;
  ObjectFactory factory_;
  MemberInjection members_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class I>
  TypeBuilder& Implements() {
    static_assert(std::is_base_of_v<I, T>, "a type implements only its own bases");
    info_.ownInterfaces_.push_back(KeyOf<I>());
    info_.casters_.emplace_back(KeyOf<I>(), &StaticCaster<T, I>);
    return *this;
  }

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>, "the base must be a C++ base of the type");
    info_.baseKey_ = KeyOf<B>();
    info_.baseCaster_ = &StaticCaster<T, B>;
    info_.casters_.emplace_back(KeyOf<B>(), &StaticCaster<T, B>);
    return *this;
  }

  // A marker attribute value; one per attribute type.
  template <class A>
  TypeBuilder& Attribute(A value) {
    info_.attributes_.emplace_back(std::move(value));
    return *this;
  }

  // Abstract in the scan's sense even when the C++ type could be constructed.
  TypeBuilder& Abstract(bool abstract = true) {
    info_.abstract_ = abstract;
    return *this;
  }

  // factory(Injector&) returns std::shared_ptr<T> (or of a type derived from T).
  template <class F>
  TypeBuilder& Factory(F factory) {
    info_.factory_ = [factory = std::move(factory)](Injector& in) -> std::shared_ptr<void> {
      std::shared_ptr<T> made = factory(in);
      return std::static_pointer_cast<void>(made);
    };
    return *this;
  }

  TypeBuilder& NoFactory() {
    info_.factory_ = nullptr;
    return *this;
  }

  // hook(T& self, Injector&) fills the members this type marks for injection.
  template <class F>
  TypeBuilder& Members(F hook) {
    info_.members_ = [hook = std::move(hook)](void* self, Injector& in) { hook(*static_cast<T*>(self), in); };
    return *this;
  }

  // A public static method; it can be invoked only when it takes no arguments.
  template <class R, class... Args, class... Attrs>
  TypeBuilder& StaticMethod(std::string name, R (*fn)(Args...), Attrs... attributes) {
    MethodInfo m;
    m.name_ = std::move(name);
    m.isStatic_ = true;
    m.parameterCount_ = static_cast<int>(sizeof...(Args));
    if constexpr (sizeof...(Args) == 0) m.invoke_ = [fn] { fn(); };
    (m.attributes_.emplace_back(std::move(attributes)), ...);
    m.declaringType_ = &info_;
    info_.methods_.push_back(std::move(m));
    return *this;
  }

  // A public instance method: listed for scans, never invocable without an object.
  template <class... Attrs>
  TypeBuilder& InstanceMethod(std::string name, int parameterCount, Attrs... attributes) {
    MethodInfo m;
    m.name_ = std::move(name);
    m.isStatic_ = false;
    m.parameterCount_ = parameterCount;
    (m.attributes_.emplace_back(std::move(attributes)), ...);
    m.declaringType_ = &info_;
    info_.methods_.push_back(std::move(m));
    return *this;
  }

  TypeInfo& info() { return info_; }

 private:
  TypeInfo& info_;
};

class ModuleInfo {
 public:
  ModuleInfo(TypeRegistry& registry, std::string name) : registry_(registry), name_(std::move(name)) {}
  ModuleInfo(const ModuleInfo&) = delete;
  ModuleInfo& operator=(const ModuleInfo&) = delete;

  const std::string& name() const { return name_; }
  // The module's types in registration (declaration) order.
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

  // A class; abstract when the C++ type is. A default-constructible concrete
  // class gets a factory that constructs it without arguments.
  template <class T>
  TypeBuilder<T> Class(std::string name, std::string ns = {}) {
    TypeInfo& info = Add(KeyOf<T>(), TypeKind::Class, std::move(name), std::move(ns));
    info.abstract_ = std::is_abstract_v<T>;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info.factory_ = [](Injector&) -> std::shared_ptr<void> { return std::make_shared<T>(); };
    }
    return TypeBuilder<T>(info);
  }

  // An interface: never created; Implements<I>() on it lists the interfaces it extends.
  template <class T>
  TypeBuilder<T> Interface(std::string name, std::string ns = {}) {
    TypeInfo& info = Add(KeyOf<T>(), TypeKind::Interface, std::move(name), std::move(ns));
    info.abstract_ = true;
    return TypeBuilder<T>(info);
  }

  // Any other kind of type (enumerations, plain records) a scan should see.
  template <class T>
  TypeBuilder<T> Other(std::string name, std::string ns = {}) {
    TypeInfo& info = Add(KeyOf<T>(), TypeKind::Other, std::move(name), std::move(ns));
    return TypeBuilder<T>(info);
  }

 private:
  TypeInfo& Add(TypeKey key, TypeKind kind, std::string name, std::string ns);

  TypeRegistry& registry_;
  std::string name_;
  std::vector<std::unique_ptr<TypeInfo>> types_;
};

class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // The program's registry, filled by the game module. Made on first use.
  static TypeRegistry& Program();
  // Empties the program's registry (the object stays, so the project
  // container keeps a valid pointer); for tests. Reset the project container
  // too: its bindings point at the registry's types.
  static void ResetProgram();
  void Clear();

  // The module of that name, added at the end of the list when it is new, so
  // several libraries can add to one module.
  ModuleInfo& Module(std::string_view name);
  const std::vector<std::unique_ptr<ModuleInfo>>& modules() const { return modules_; }

  const TypeInfo* Find(TypeKey key) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(KeyOf<T>());
  }
  // By namespace-qualified name ("ZuFramework.ZuContext", or "LuaBinder" for a
  // type outside any namespace); the first registered wins.
  const TypeInfo* FindByFullName(std::string_view fullName) const;
  // The registered simple name, else the demangled C++ name.
  std::string NameOf(TypeKey key) const;

  // Every type of every module, modules in list order, types in declaration order.
  std::vector<const TypeInfo*> AllTypes() const;
  // The classes assignable to `contract` (other than `contract` itself) in
  // that order; concrete ones only when `concreteOnly`.
  std::vector<const TypeInfo*> ClassesAssignableTo(TypeKey contract, bool concreteOnly = true) const;

 private:
  friend class ModuleInfo;
  void Index(TypeInfo& info);

  std::vector<std::unique_ptr<ModuleInfo>> modules_;
  std::unordered_map<TypeKey, TypeInfo*> byKey_;
};

}  // namespace di
