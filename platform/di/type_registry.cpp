#include "di/type_registry.h"

#include <algorithm>
#include <mutex>

namespace di {

void MethodInfo::Invoke() const {
  const std::string where = declaringType_ ? declaringType_->name() + "." + name_ : name_;
  if (!isStatic_)
    throw std::logic_error("method " + where + " is not static and cannot be invoked without an object");
  if (parameterCount_ != 0 || !invoke_)
    throw std::logic_error("method " + where + " takes " + std::to_string(parameterCount_) +
                           " parameter(s) and cannot be invoked without arguments");
  invoke_();
}

TypeInfo::TypeInfo(const TypeRegistry& registry, TypeKey key, TypeKind kind, std::string name, std::string ns,
                   std::string moduleName)
    : registry_(&registry),
      key_(key),
      kind_(kind),
      name_(std::move(name)),
      namespace_(std::move(ns)),
      moduleName_(std::move(moduleName)) {}

std::string TypeInfo::fullName() const {
  return namespace_.empty() ? name_ : namespace_ + "." + name_;
}

const TypeInfo* TypeInfo::base() const {
  return baseKey_ ? registry_->Find(*baseKey_) : nullptr;
}

namespace {

void AddInterfaceWithParents(const TypeRegistry& registry, TypeKey key, std::vector<TypeKey>& out) {
  if (std::find(out.begin(), out.end(), key) != out.end()) return;
  out.push_back(key);
  if (const TypeInfo* info = registry.Find(key)) {
    for (TypeKey parent : info->interfaces()) AddInterfaceWithParents(registry, parent, out);
  }
}

}  // namespace

std::vector<TypeKey> TypeInfo::interfaces() const {
  std::vector<TypeKey> out;
  for (TypeKey own : ownInterfaces_) AddInterfaceWithParents(*registry_, own, out);
  if (const TypeInfo* b = base()) {
    for (TypeKey inherited : b->interfaces()) AddInterfaceWithParents(*registry_, inherited, out);
  }
  return out;
}

bool TypeInfo::IsAssignableTo(TypeKey other) const {
  if (other == key_) return true;
  for (const TypeInfo* b = base(); b; b = b->base())
    if (b->key() == other) return true;
  auto all = interfaces();
  return std::find(all.begin(), all.end(), other) != all.end();
}

std::vector<const MethodInfo*> TypeInfo::publicMethods() const {
  std::vector<const MethodInfo*> out;
  for (const auto& m : methods_) out.push_back(&m);
  for (const TypeInfo* b = base(); b; b = b->base())
    for (const auto& m : b->methods_)
      if (!m.isStatic()) out.push_back(&m);
  return out;
}

std::shared_ptr<void> TypeInfo::Create(Injector& injector) const {
  if (abstract_) throw std::logic_error("type " + fullName() + " is abstract and cannot be created");
  if (!factory_) throw std::logic_error("type " + fullName() + " has no factory");
  return factory_(injector);
}

bool TypeInfo::hasMemberInjection() const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t->members_) return true;
  return false;
}

void TypeInfo::InjectMembers(void* self, Injector& injector) const {
  if (const TypeInfo* b = base(); b && baseCaster_) b->InjectMembers(baseCaster_(self), injector);
  if (members_) members_(self, injector);
}

void* TypeInfo::CastTo(TypeKey target, void* self) const {
  if (target == key_) return self;
  for (const auto& [key, caster] : casters_)
    if (key == target) return caster(self);
  // Through a base or an interface that is itself registered with its own bases.
  for (const auto& [key, caster] : casters_) {
    if (const TypeInfo* next = registry_->Find(key)) {
      if (void* p = next->CastTo(target, caster(self))) return p;
    }
  }
  return nullptr;
}

TypeInfo& ModuleInfo::Add(TypeKey key, TypeKind kind, std::string name, std::string ns) {
  if (registry_.Find(key))
    throw std::logic_error("type " + registry_.NameOf(key) + " is registered twice (module " + name_ + ")");
  auto info = std::make_unique<TypeInfo>(registry_, key, kind, std::move(name), std::move(ns), name_);
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  registry_.Index(ref);
  return ref;
}

namespace {
std::mutex g_programMutex;
std::unique_ptr<TypeRegistry> g_program;  // guarded by g_programMutex
}  // namespace

TypeRegistry& TypeRegistry::Program() {
  std::lock_guard lock(g_programMutex);
  if (!g_program) g_program = std::make_unique<TypeRegistry>();
  return *g_program;
}

void TypeRegistry::ResetProgram() {
  std::lock_guard lock(g_programMutex);
  if (g_program) g_program->Clear();
}

void TypeRegistry::Clear() {
  modules_.clear();
  byKey_.clear();
}

ModuleInfo& TypeRegistry::Module(std::string_view name) {
  for (auto& m : modules_)
    if (m->name() == name) return *m;
  modules_.push_back(std::make_unique<ModuleInfo>(*this, std::string(name)));
  return *modules_.back();
}

void TypeRegistry::Index(TypeInfo& info) {
  byKey_.emplace(info.key(), &info);
}

const TypeInfo* TypeRegistry::Find(TypeKey key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByFullName(std::string_view fullName) const {
  for (const auto& m : modules_)
    for (const auto& t : m->types())
      if (t->fullName() == fullName) return t.get();
  return nullptr;
}

std::string TypeRegistry::NameOf(TypeKey key) const {
  if (const TypeInfo* info = Find(key)) return info->name();
  return DemangledName(key);
}

std::vector<const TypeInfo*> TypeRegistry::AllTypes() const {
  std::vector<const TypeInfo*> out;
  for (const auto& m : modules_)
    for (const auto& t : m->types()) out.push_back(t.get());
  return out;
}

std::vector<const TypeInfo*> TypeRegistry::ClassesAssignableTo(TypeKey contract, bool concreteOnly) const {
  std::vector<const TypeInfo*> out;
  for (const TypeInfo* t : AllTypes()) {
    if (!t->isClass()) continue;
    if (concreteOnly && t->isAbstract()) continue;
    if (t->key() != contract && t->IsAssignableTo(contract)) out.push_back(t);
  }
  return out;
}

}  // namespace di
