// The dependency container: binding statements map contract types (and an
// optional id) to a concrete class, a scope and a way of making the object;
// Resolve and ResolveAll hand out the objects, creating them on first need.
//
//   di::Container c(registry);
//   c.Bind<ILog, FileLog>().To<FileLog>().AsSingle();
//   c.BindInterfacesAndSelfTo<ZuWoxPlugin>().AsSingle().WithConcreteId("Wox");
//   c.Bind<LuaConfig>().AsSingle().IfNotBound().OnInstantiated<LuaConfig>(FillLuaConfig);
//   auto log = c.Resolve<ILog>();                       // throws di::ResolveError when unbound
//   auto plugins = c.ResolveAll<IZuPlugin>();           // binding order; empty when unbound
//
// Scopes: Single is one object per concrete class (and concrete id) for the
// whole container, shared by every statement and contract; Cached is one
// object per statement; Transient makes one per request. Objects the
// container constructs get their marked members filled (the registry's
// member-injection hooks), then the statement's on-instantiated callbacks run.
// Objects a factory method returns are taken as they are.
//
// Use the container from one thread at a time (the main thread); an internal
// lock only keeps stray calls from other threads from corrupting it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "di/type_key.h"
#include "di/type_registry.h"

namespace di {

class Container;

enum class Scope { Transient, Single, Cached };

std::string_view ToString(Scope scope);

// A resolution that cannot be served: no binding, more than one where one was
// expected, a cycle, or an object that cannot be made. The message names the
// contract and the id.
class ResolveError : public std::runtime_error {
 public:
  ResolveError(std::string message, std::string contract, std::string id)
      : std::runtime_error(std::move(message)), contract_(std::move(contract)), id_(std::move(id)) {}
  const std::string& contract() const { return contract_; }
  const std::string& id() const { return id_; }

 private:
  std::string contract_;
  std::string id_;
};

// What a factory method or callback learns about the request it serves.
struct InjectContext {
  Container* container = nullptr;
  TypeKey requestedType = KeyOf<void>();  // the contract asked for
  std::string id;                         // the binding id asked for; empty for none
  // The object being filled (member injection) or built (constructor
  // arguments); none for a direct Resolve.
  std::optional<TypeKey> targetKey;
  const TypeInfo* targetType = nullptr;  // the registry's entry for targetKey, when registered
  void* targetObject = nullptr;          // null while the target is being constructed
  bool optional = false;
};

// Serves the members and constructor arguments of one target object.
class Injector {
 public:
  Injector(Container& container, std::optional<TypeKey> targetKey, const TypeInfo* targetType,
           void* targetObject)
      : container_(container), targetKey_(targetKey), targetType_(targetType), targetObject_(targetObject) {}

  template <class T>
  std::shared_ptr<T> Get(std::string_view id = {});
  // Null when nothing is bound; other failures still throw.
  template <class T>
  std::shared_ptr<T> TryGet(std::string_view id = {});
  template <class T>
  std::vector<std::shared_ptr<T>> GetAll(std::string_view id = {});

  Container& container() { return container_; }
  const TypeInfo* targetType() const { return targetType_; }
  void* targetObject() const { return targetObject_; }

 private:
  InjectContext Context(TypeKey requested, std::string_view id, bool optional) const;

  Container& container_;
  std::optional<TypeKey> targetKey_;
  const TypeInfo* targetType_;
  void* targetObject_;
};

// Makes the object of a statement: returns a pointer to the statement's
// concrete type (for typed factories, the factory's result type).
using RawFactory = std::function<std::shared_ptr<void>(InjectContext&)>;
// Runs right after an object was made; gets a pointer to the concrete type.
using RawCallback = std::function<void(InjectContext&, void* concrete)>;

// A container installer: InstallBindings adds binding statements.
class Installer {
 public:
  virtual ~Installer() = default;
  virtual void InstallBindings() = 0;

 protected:
  // The container running this installer; set before InstallBindings.
  Container& GetContainer() const;

 private:
  friend class Container;
  Container* container_ = nullptr;
};

namespace detail {

struct Binding {
  std::size_t order = 0;
  std::vector<TypeKey> contracts;
  TypeKey concrete = KeyOf<void>();
  const TypeInfo* concreteInfo = nullptr;
  std::vector<std::pair<TypeKey, Caster>> casters;  // concrete -> contract, known at compile time
  std::string id;
  std::string concreteId;
  Scope scope = Scope::Transient;
  bool eager = false;
  bool ifNotBound = false;
  RawFactory factory;
  std::vector<RawCallback> onInstantiated;
  std::shared_ptr<void> cached;  // the Cached scope's object
  bool dropped = false;          // skipped by IfNotBound
};

}  // namespace detail

// The fluent form of one binding statement. It stays valid for the
// container's life; settings made after the next container call still apply.
class BindingBuilder {
 public:
  BindingBuilder(Container& container, std::shared_ptr<detail::Binding> binding)
      : container_(&container), binding_(std::move(binding)) {}

  // The binding id: Resolve and ResolveAll find the statement only with this id.
  BindingBuilder& WithId(std::string id);
  // Names the object without changing how it is found: a Single with another
  // concrete id is another object, and a resolve-all without id still lists it.
  BindingBuilder& WithConcreteId(std::string id);
  BindingBuilder& AsSingle() { return As(Scope::Single); }
  BindingBuilder& AsCached() { return As(Scope::Cached); }
  BindingBuilder& AsTransient() { return As(Scope::Transient); }
  BindingBuilder& As(Scope scope);
  // Recorded; CreateEagerObjects makes such objects. The container never
  // calls it by itself.
  BindingBuilder& NonLazy(bool eager = true);
  // Drops the statement when one of its contracts is already bound with the
  // same id (checked at the next container call).
  BindingBuilder& IfNotBound();

  // callback(InjectContext&, T&), T the concrete type or one of its contracts.
  template <class T, class F>
  BindingBuilder& OnInstantiated(F callback);
  BindingBuilder& OnInstantiatedRaw(RawCallback callback);
  // A factory for a statement whose concrete type is known only at run time.
  BindingBuilder& FromMethodRaw(RawFactory factory);

  const detail::Binding& binding() const { return *binding_; }

 protected:
  Container* container_;
  std::shared_ptr<detail::Binding> binding_;
};

// Bind<K...>(): the contracts are known at compile time, so To and FromMethod
// can check and record the casts.
template <class... Contracts>
class ContractBinder : public BindingBuilder {
 public:
  using BindingBuilder::BindingBuilder;

  template <class C>
  BindingBuilder& To();

  // factory(InjectContext&) returns std::shared_ptr<R>; R becomes the concrete type.
  template <class F>
  BindingBuilder& FromMethod(F factory);
};

// The statements of a convention scan, one per class found, set together.
class ConventionBinder {
 public:
  explicit ConventionBinder(std::vector<BindingBuilder> statements) : statements_(std::move(statements)) {}
  ConventionBinder& AsSingle();
  ConventionBinder& AsCached();
  ConventionBinder& AsTransient();
  ConventionBinder& NonLazy(bool eager = true);
  ConventionBinder& FromMethodRaw(RawFactory factory);
  const std::vector<BindingBuilder>& statements() const { return statements_; }
  // The classes found, in registry order.
  std::vector<const TypeInfo*> types() const;

 private:
  std::vector<BindingBuilder> statements_;
};

class Container {
 public:
  // Types come from `registry`; types it lacks are known by their C++ name
  // only (no interfaces, no member injection, constructed without arguments).
  explicit Container(const TypeRegistry& registry);
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  ~Container();

  // The process-wide container over TypeRegistry::Program(), made on first use.
  static Container& Project();
  // Drops the process-wide container (the next Project() makes a new one); for tests.
  static void ResetProject();

  const TypeRegistry& registry() const { return *registry_; }

  // --- binding -------------------------------------------------------------
  // To the listed contracts; without To or FromMethod the first contract is
  // the concrete class.
  template <class K, class... More>
  ContractBinder<K, More...> Bind();
  // To itself and every interface the registry lists for it.
  template <class C>
  BindingBuilder BindInterfacesAndSelfTo();
  // To every interface the registry lists for it (not to itself).
  template <class C>
  BindingBuilder BindInterfacesTo();
  // Run-time forms for types found by a scan.
  BindingBuilder BindType(const TypeInfo& concrete, std::vector<TypeKey> contracts);
  BindingBuilder BindTypeToSelfAndInterfaces(const TypeInfo& concrete);
  // One statement per concrete registered class that implements I, in
  // registry order, each bound to itself.
  template <class I>
  ConventionBinder BindAllImplementing() {
    return BindAllImplementing(KeyOf<I>());
  }
  ConventionBinder BindAllImplementing(TypeKey contract);

  // --- installers ----------------------------------------------------------
  // Makes the installer (with the arguments when given, else through the
  // registry's factory), fills its members, then runs InstallBindings.
  template <class T, class... Args>
  void Install(Args&&... args);
  // An installer class found by a scan; it must derive from di::Installer.
  void InstallType(const TypeInfo& installer);

  // --- resolving -----------------------------------------------------------
  template <class T>
  std::shared_ptr<T> Resolve(std::string_view id = {});
  // Null when nothing is bound; an ambiguous or failing resolve still throws.
  template <class T>
  std::shared_ptr<T> TryResolve(std::string_view id = {});
  template <class T>
  std::vector<std::shared_ptr<T>> ResolveAll(std::string_view id = {});
  template <class T>
  bool HasBinding(std::string_view id = {}) {
    return HasBinding(KeyOf<T>(), id);
  }
  bool HasBinding(TypeKey contract, std::string_view id = {});

  // Untyped forms: pointers to the contract type.
  std::shared_ptr<void> ResolveRaw(InjectContext& context);
  std::vector<std::shared_ptr<void>> ResolveAllRaw(InjectContext& context);

  // Fills the marked members of an object the container did not make
  // (looked up by its dynamic type when T is polymorphic).
  template <class T>
  void Inject(T& object);

  // Makes the object of every statement marked NonLazy that has none yet.
  void CreateEagerObjects();
  // The statements in binding order (dropped IfNotBound statements excluded).
  std::vector<const detail::Binding*> Bindings();

  // The registry's simple name of a type, else its C++ name.
  std::string NameOf(TypeKey key) const;
  // The registry's entry for C, else a stand-in known by its C++ name only.
  template <class C>
  const TypeInfo& InfoFor();

 private:
  friend class BindingBuilder;
  friend class Injector;

  using Lock = std::lock_guard<std::recursive_mutex>;

  std::shared_ptr<detail::Binding> AddStatement(std::vector<TypeKey> contracts, TypeKey concrete,
                                                const TypeInfo* info);
  void FinalizePending();
  std::vector<detail::Binding*> Matches(TypeKey contract, std::string_view id);
  std::shared_ptr<void> Instance(detail::Binding& binding, InjectContext& context);
  std::shared_ptr<void> Create(detail::Binding& binding, InjectContext& context);
  std::shared_ptr<void> CastToContract(const detail::Binding& binding, TypeKey contract,
                                       const std::shared_ptr<void>& concrete) const;
  void* CastPointer(const detail::Binding& binding, TypeKey target, void* concrete) const;
  bool CanCast(const detail::Binding& binding, TypeKey target) const;
  void InjectRaw(TypeKey key, const TypeInfo* info, void* object);
  void RunInstaller(Installer& installer);
  [[noreturn]] void Fail(const InjectContext& context, std::string_view reason) const;

  const TypeRegistry* registry_;
  TypeRegistry adhoc_;  // types bound without being registered
  std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<detail::Binding>> bindings_;                    // guarded by mutex_
  std::vector<std::shared_ptr<detail::Binding>> pending_;                     // guarded by mutex_
  std::size_t nextOrder_ = 0;                                                 // guarded by mutex_
  std::map<std::pair<TypeKey, std::string>, std::shared_ptr<void>> singles_;  // guarded by mutex_
  std::set<const void*> creating_;                                            // guarded by mutex_
};

// ---------------------------------------------------------------------------
// Template definitions.

inline Container& Installer::GetContainer() const {
  if (!container_) throw std::logic_error("installer used outside Container::Install");
  return *container_;
}

template <class T>
std::shared_ptr<T> Injector::Get(std::string_view id) {
  InjectContext ctx = Context(KeyOf<T>(), id, false);
  return std::static_pointer_cast<T>(container_.ResolveRaw(ctx));
}

template <class T>
std::shared_ptr<T> Injector::TryGet(std::string_view id) {
  InjectContext ctx = Context(KeyOf<T>(), id, true);
  return std::static_pointer_cast<T>(container_.ResolveRaw(ctx));
}

template <class T>
std::vector<std::shared_ptr<T>> Injector::GetAll(std::string_view id) {
  InjectContext ctx = Context(KeyOf<T>(), id, false);
  std::vector<std::shared_ptr<T>> out;
  for (auto& p : container_.ResolveAllRaw(ctx)) out.push_back(std::static_pointer_cast<T>(p));
  return out;
}

template <class T, class F>
BindingBuilder& BindingBuilder::OnInstantiated(F callback) {
  const TypeKey target = KeyOf<T>();
  Container* container = container_;
  detail::Binding* binding = binding_.get();
  return OnInstantiatedRaw([callback = std::move(callback), target, container, binding](InjectContext& ctx,
                                                                                        void* concrete) {
    void* p = container->CastPointer(*binding, target, concrete);
    if (!p)
      throw std::logic_error("on-instantiated callback expects " + container->NameOf(target) +
                             ", which the bound class " + container->NameOf(binding->concrete) + " is not");
    callback(ctx, *static_cast<T*>(p));
  });
}

template <class... Contracts>
template <class C>
BindingBuilder& ContractBinder<Contracts...>::To() {
  static_assert((std::is_base_of_v<Contracts, C> && ...),
                "the concrete class must derive from every contract");
  binding_->concrete = KeyOf<C>();
  binding_->concreteInfo = &container_->template InfoFor<C>();
  binding_->casters.clear();
  (binding_->casters.emplace_back(KeyOf<Contracts>(), &StaticCaster<C, Contracts>), ...);
  return *this;
}

template <class... Contracts>
template <class F>
BindingBuilder& ContractBinder<Contracts...>::FromMethod(F factory) {
  using Made = decltype(factory(std::declval<InjectContext&>()));
  using R = typename Made::element_type;
  static_assert((std::is_base_of_v<Contracts, R> && ...),
                "the factory's result must derive from every contract");
  binding_->concrete = KeyOf<R>();
  binding_->concreteInfo = container_->registry().Find<R>();
  binding_->casters.clear();
  (binding_->casters.emplace_back(KeyOf<Contracts>(), &StaticCaster<R, Contracts>), ...);
  binding_->factory = [factory = std::move(factory)](InjectContext& ctx) -> std::shared_ptr<void> {
    std::shared_ptr<R> made = factory(ctx);
    return std::static_pointer_cast<void>(made);
  };
  return *this;
}

template <class C>
const TypeInfo& Container::InfoFor() {
  if (const TypeInfo* info = registry_->Find<C>()) return *info;
  Lock lock(mutex_);
  if (const TypeInfo* info = adhoc_.Find<C>()) return *info;
  if constexpr (std::is_class_v<C>) {
    return adhoc_.Module("").Class<C>(DemangledName(KeyOf<C>())).info();
  } else {
    return adhoc_.Module("").Other<C>(DemangledName(KeyOf<C>())).info();
  }
}

template <class K, class... More>
ContractBinder<K, More...> Container::Bind() {
  return ContractBinder<K, More...>(*this,
                                    AddStatement({KeyOf<K>(), KeyOf<More>()...}, KeyOf<K>(), &InfoFor<K>()));
}

template <class C>
BindingBuilder Container::BindInterfacesAndSelfTo() {
  return BindTypeToSelfAndInterfaces(InfoFor<C>());
}

template <class C>
BindingBuilder Container::BindInterfacesTo() {
  const TypeInfo& info = InfoFor<C>();
  return BindType(info, info.interfaces());
}

template <class T, class... Args>
void Container::Install(Args&&... args) {
  static_assert(std::is_base_of_v<Installer, T>, "an installer derives from di::Installer");
  std::shared_ptr<T> installer;
  if constexpr (sizeof...(Args) > 0) {
    installer = std::make_shared<T>(std::forward<Args>(args)...);
  } else {
    const TypeInfo& info = InfoFor<T>();
    Injector in(*this, KeyOf<T>(), &info, nullptr);
    installer = std::static_pointer_cast<T>(info.Create(in));
  }
  const TypeInfo* info = registry_->Find<T>();
  InjectRaw(KeyOf<T>(), info, installer.get());
  RunInstaller(*installer);
}

template <class T>
std::shared_ptr<T> Container::Resolve(std::string_view id) {
  InjectContext ctx;
  ctx.container = this;
  ctx.requestedType = KeyOf<T>();
  ctx.id = std::string(id);
  return std::static_pointer_cast<T>(ResolveRaw(ctx));
}

template <class T>
std::shared_ptr<T> Container::TryResolve(std::string_view id) {
  InjectContext ctx;
  ctx.container = this;
  ctx.requestedType = KeyOf<T>();
  ctx.id = std::string(id);
  ctx.optional = true;
  return std::static_pointer_cast<T>(ResolveRaw(ctx));
}

template <class T>
std::vector<std::shared_ptr<T>> Container::ResolveAll(std::string_view id) {
  InjectContext ctx;
  ctx.container = this;
  ctx.requestedType = KeyOf<T>();
  ctx.id = std::string(id);
  std::vector<std::shared_ptr<T>> out;
  for (auto& p : ResolveAllRaw(ctx)) out.push_back(std::static_pointer_cast<T>(p));
  return out;
}

template <class T>
void Container::Inject(T& object) {
  if constexpr (std::is_polymorphic_v<T>) {
    const TypeKey dynamic(typeid(object));
    if (const TypeInfo* info = registry_->Find(dynamic)) {
      InjectRaw(dynamic, info, dynamic_cast<void*>(&object));
      return;
    }
  }
  InjectRaw(KeyOf<T>(), registry_->Find<T>(), &object);
}

}  // namespace di
