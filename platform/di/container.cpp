#include "di/container.h"

#include <algorithm>

namespace di {

std::string_view ToString(Scope scope) {
  switch (scope) {
    case Scope::Single:
      return "single";
    case Scope::Cached:
      return "cached";
    case Scope::Transient:
      return "transient";
  }
  return "transient";
}

InjectContext Injector::Context(TypeKey requested, std::string_view id, bool optional) const {
  InjectContext ctx;
  ctx.container = &container_;
  ctx.requestedType = requested;
  ctx.id = std::string(id);
  ctx.targetKey = targetKey_;
  ctx.targetType = targetType_;
  ctx.targetObject = targetObject_;
  ctx.optional = optional;
  return ctx;
}

// --- BindingBuilder ----------------------------------------------------------

BindingBuilder& BindingBuilder::WithId(std::string id) {
  binding_->id = std::move(id);
  return *this;
}

BindingBuilder& BindingBuilder::WithConcreteId(std::string id) {
  binding_->concreteId = std::move(id);
  return *this;
}

BindingBuilder& BindingBuilder::As(Scope scope) {
  binding_->scope = scope;
  return *this;
}

BindingBuilder& BindingBuilder::NonLazy(bool eager) {
  binding_->eager = eager;
  return *this;
}

BindingBuilder& BindingBuilder::IfNotBound() {
  binding_->ifNotBound = true;
  return *this;
}

BindingBuilder& BindingBuilder::OnInstantiatedRaw(RawCallback callback) {
  if (callback) binding_->onInstantiated.push_back(std::move(callback));
  return *this;
}

BindingBuilder& BindingBuilder::FromMethodRaw(RawFactory factory) {
  binding_->factory = std::move(factory);
  return *this;
}

ConventionBinder& ConventionBinder::AsSingle() {
  for (auto& s : statements_) s.AsSingle();
  return *this;
}

ConventionBinder& ConventionBinder::AsCached() {
  for (auto& s : statements_) s.AsCached();
  return *this;
}

ConventionBinder& ConventionBinder::AsTransient() {
  for (auto& s : statements_) s.AsTransient();
  return *this;
}

ConventionBinder& ConventionBinder::NonLazy(bool eager) {
  for (auto& s : statements_) s.NonLazy(eager);
  return *this;
}

ConventionBinder& ConventionBinder::FromMethodRaw(RawFactory factory) {
  for (auto& s : statements_) s.FromMethodRaw(factory);
  return *this;
}

std::vector<const TypeInfo*> ConventionBinder::types() const {
  std::vector<const TypeInfo*> out;
  for (const auto& s : statements_) out.push_back(s.binding().concreteInfo);
  return out;
}

// --- Container ---------------------------------------------------------------

Container::Container(const TypeRegistry& registry) : registry_(&registry) {
  // The container is bound to itself, so objects can receive it like any service.
  auto self = AddStatement({KeyOf<Container>()}, KeyOf<Container>(), &InfoFor<Container>());
  self->scope = Scope::Single;
  self->factory = [this](InjectContext&) { return std::shared_ptr<void>(std::shared_ptr<void>(), this); };
}

Container::~Container() = default;

namespace {
std::mutex g_projectMutex;
std::unique_ptr<Container> g_project;  // guarded by g_projectMutex
}  // namespace

Container& Container::Project() {
  std::lock_guard lock(g_projectMutex);
  if (!g_project) g_project = std::make_unique<Container>(TypeRegistry::Program());
  return *g_project;
}

void Container::ResetProject() {
  std::unique_ptr<Container> old;
  {
    std::lock_guard lock(g_projectMutex);
    old = std::move(g_project);
  }
}

std::string Container::NameOf(TypeKey key) const {
  if (const TypeInfo* info = registry_->Find(key)) return info->name();
  return DemangledName(key);
}

std::shared_ptr<detail::Binding> Container::AddStatement(std::vector<TypeKey> contracts, TypeKey concrete,
                                                         const TypeInfo* info) {
  Lock lock(mutex_);
  FinalizePending();
  auto b = std::make_shared<detail::Binding>();
  b->order = nextOrder_++;
  b->contracts = std::move(contracts);
  b->concrete = concrete;
  b->concreteInfo = info;
  pending_.push_back(b);
  return b;
}

BindingBuilder Container::BindType(const TypeInfo& concrete, std::vector<TypeKey> contracts) {
  return BindingBuilder(*this, AddStatement(std::move(contracts), concrete.key(), &concrete));
}

BindingBuilder Container::BindTypeToSelfAndInterfaces(const TypeInfo& concrete) {
  std::vector<TypeKey> contracts{concrete.key()};
  for (TypeKey k : concrete.interfaces()) contracts.push_back(k);
  return BindType(concrete, std::move(contracts));
}

ConventionBinder Container::BindAllImplementing(TypeKey contract) {
  std::vector<BindingBuilder> statements;
  for (const TypeInfo* t : registry_->ClassesAssignableTo(contract, true))
    statements.push_back(BindType(*t, {t->key()}));
  return ConventionBinder(std::move(statements));
}

void Container::FinalizePending() {
  if (pending_.empty()) return;
  auto pending = std::move(pending_);
  pending_.clear();
  std::string firstError;
  for (auto& b : pending) {
    if (b->ifNotBound) {
      bool bound = false;
      for (const auto& active : bindings_) {
        if (active->dropped || active->id != b->id) continue;
        for (TypeKey k : b->contracts)
          if (std::find(active->contracts.begin(), active->contracts.end(), k) != active->contracts.end())
            bound = true;
      }
      if (bound) {
        b->dropped = true;
        continue;
      }
    }
    for (TypeKey k : b->contracts) {
      if (!CanCast(*b, k)) {
        b->dropped = true;
        if (firstError.empty())
          firstError = "cannot bind " + NameOf(b->concrete) + " to contract " + NameOf(k) +
                       ": it is not that type, a base or an interface of it";
      }
    }
    if (!b->dropped) bindings_.push_back(b);
  }
  if (!firstError.empty()) throw std::logic_error(firstError);
}

std::vector<detail::Binding*> Container::Matches(TypeKey contract, std::string_view id) {
  FinalizePending();
  std::vector<detail::Binding*> out;
  for (auto& b : bindings_) {
    if (b->id != id) continue;
    if (std::find(b->contracts.begin(), b->contracts.end(), contract) != b->contracts.end())
      out.push_back(b.get());
  }
  return out;
}

bool Container::HasBinding(TypeKey contract, std::string_view id) {
  Lock lock(mutex_);
  return !Matches(contract, id).empty();
}

void Container::Fail(const InjectContext& context, std::string_view reason) const {
  const std::string contract = NameOf(context.requestedType);
  std::string message = "Unable to resolve '" + contract + "'";
  message += context.id.empty() ? " without id" : " with id '" + context.id + "'";
  if (context.targetKey) message += " while injecting into '" + NameOf(*context.targetKey) + "'";
  message += ": ";
  message += reason;
  throw ResolveError(std::move(message), contract, context.id);
}

std::shared_ptr<void> Container::ResolveRaw(InjectContext& context) {
  Lock lock(mutex_);
  context.container = this;
  auto matches = Matches(context.requestedType, context.id);
  if (matches.empty()) {
    if (context.optional) return nullptr;
    Fail(context, "no binding matches");
  }
  if (matches.size() > 1)
    Fail(context, std::to_string(matches.size()) + " bindings match where exactly one was expected");
  detail::Binding& b = *matches.front();
  return CastToContract(b, context.requestedType, Instance(b, context));
}

std::vector<std::shared_ptr<void>> Container::ResolveAllRaw(InjectContext& context) {
  Lock lock(mutex_);
  context.container = this;
  std::vector<std::shared_ptr<void>> out;
  for (detail::Binding* b : Matches(context.requestedType, context.id))
    out.push_back(CastToContract(*b, context.requestedType, Instance(*b, context)));
  return out;
}

std::shared_ptr<void> Container::Instance(detail::Binding& binding, InjectContext& context) {
  if (binding.scope == Scope::Single) {
    auto it = singles_.find({binding.concrete, binding.concreteId});
    if (it != singles_.end()) return it->second;
  } else if (binding.scope == Scope::Cached && binding.cached) {
    return binding.cached;
  }
  return Create(binding, context);
}

std::shared_ptr<void> Container::Create(detail::Binding& binding, InjectContext& context) {
  const std::string concreteName = NameOf(binding.concrete);
  if (creating_.count(&binding)) Fail(context, "circular dependency while making '" + concreteName + "'");
  creating_.insert(&binding);
  const std::pair<TypeKey, std::string> singleKey{binding.concrete, binding.concreteId};
  bool stored = false;
  try {
    std::shared_ptr<void> made;
    if (binding.factory) {
      made = binding.factory(context);
      if (!made) Fail(context, "the factory method for '" + concreteName + "' returned no object");
    } else {
      const TypeInfo* info = binding.concreteInfo;
      if (!info || !info->canCreate())
        Fail(context, "'" + concreteName + "' cannot be made: it is abstract or has no factory");
      Injector in(*this, binding.concrete, info, nullptr);
      made = info->Create(in);
      if (!made) Fail(context, "the factory of '" + concreteName + "' returned no object");
    }
    // Stored before its members are filled, so members that lead back to it
    // receive this object rather than a second one.
    if (binding.scope == Scope::Single) {
      singles_[singleKey] = made;
      stored = true;
    } else if (binding.scope == Scope::Cached) {
      binding.cached = made;
      stored = true;
    }
    if (!binding.factory) InjectRaw(binding.concrete, binding.concreteInfo, made.get());
    for (const auto& callback : binding.onInstantiated) callback(context, made.get());
    creating_.erase(&binding);
    return made;
  } catch (...) {
    creating_.erase(&binding);
    if (stored) {
      if (binding.scope == Scope::Single)
        singles_.erase(singleKey);
      else
        binding.cached.reset();
    }
    throw;
  }
}

void* Container::CastPointer(const detail::Binding& binding, TypeKey target, void* concrete) const {
  if (target == binding.concrete) return concrete;
  for (const auto& [key, caster] : binding.casters)
    if (key == target) return caster(concrete);
  if (binding.concreteInfo) return binding.concreteInfo->CastTo(target, concrete);
  return nullptr;
}

bool Container::CanCast(const detail::Binding& binding, TypeKey target) const {
  if (target == binding.concrete) return true;
  for (const auto& entry : binding.casters)
    if (entry.first == target) return true;
  return binding.concreteInfo && binding.concreteInfo->IsAssignableTo(target);
}

std::shared_ptr<void> Container::CastToContract(const detail::Binding& binding, TypeKey contract,
                                                const std::shared_ptr<void>& concrete) const {
  void* p = CastPointer(binding, contract, concrete.get());
  if (!p) throw std::logic_error("cannot view " + NameOf(binding.concrete) + " as " + NameOf(contract));
  return std::shared_ptr<void>(concrete, p);
}

void Container::InjectRaw(TypeKey key, const TypeInfo* info, void* object) {
  if (!info || !object || !info->hasMemberInjection()) return;
  Lock lock(mutex_);
  Injector in(*this, key, info, object);
  info->InjectMembers(object, in);
}

void Container::RunInstaller(Installer& installer) {
  Lock lock(mutex_);
  installer.container_ = this;
  installer.InstallBindings();
  FinalizePending();
}

void Container::InstallType(const TypeInfo& installer) {
  if (!installer.IsAssignableTo(KeyOf<Installer>()))
    throw std::logic_error(installer.fullName() + " is not a container installer");
  Lock lock(mutex_);
  Injector in(*this, installer.key(), &installer, nullptr);
  std::shared_ptr<void> made = installer.Create(in);
  InjectRaw(installer.key(), &installer, made.get());
  auto* base = static_cast<Installer*>(installer.CastTo(KeyOf<Installer>(), made.get()));
  RunInstaller(*base);
}

void Container::CreateEagerObjects() {
  Lock lock(mutex_);
  FinalizePending();
  auto bindings = bindings_;
  for (auto& b : bindings) {
    if (!b->eager || b->dropped) continue;
    if (b->scope == Scope::Single && singles_.count({b->concrete, b->concreteId})) continue;
    if (b->scope == Scope::Cached && b->cached) continue;
    InjectContext ctx;
    ctx.container = this;
    ctx.requestedType = b->contracts.empty() ? b->concrete : b->contracts.front();
    ctx.id = b->id;
    Instance(*b, ctx);
  }
}

std::vector<const detail::Binding*> Container::Bindings() {
  Lock lock(mutex_);
  FinalizePending();
  std::vector<const detail::Binding*> out;
  for (const auto& b : bindings_) out.push_back(b.get());
  return out;
}

}  // namespace di
