#include "core/lua_binding_proxies.h"

#include <optional>
#include <stdexcept>

namespace ZuFramework {

namespace {
std::optional<ZuLuaBinderEntry> g_binder;
std::optional<ZuDelegateFactoryEntry> g_factory;

const ZuDelegateFactoryEntry& Factory() {
  if (!g_factory) throw std::logic_error("DelegateFactory is used before its Setup");
  return *g_factory;
}

template <class F>
const F& Entry(const F& f, const char* name) {
  if (!f) throw std::logic_error(std::string("the generated DelegateFactory has no ") + name);
  return f;
}
}  // namespace

void LuaBinder::Setup(const di::TypeInfo& binderType) {
  const auto* entry = binderType.FindOwnAttribute<ZuLuaBinderEntry>();
  g_binder = entry ? *entry : ZuLuaBinderEntry{};
}

void LuaBinder::Bind(lua_State* L) {
  if (!g_binder) throw std::logic_error("LuaBinder.Bind is called before LuaBinder.Setup");
  if (!g_binder->Bind) throw std::logic_error("the generated LuaBinder has no Bind(lua_State*)");
  g_binder->Bind(L);
}

bool LuaBinder::IsSetUp() {
  return g_binder.has_value();
}
void LuaBinder::ResetForTests() {
  g_binder.reset();
}

void DelegateFactory::Setup(const di::TypeInfo& factoryType) {
  const auto* entry = factoryType.FindOwnAttribute<ZuDelegateFactoryEntry>();
  g_factory = entry ? *entry : ZuDelegateFactoryEntry{};
}

void DelegateFactory::Init() {
  Entry(Factory().Init, "Init")();
}

std::any DelegateFactory::CreateDelegate(di::TypeKey callbackType, const std::any& function) {
  return Entry(Factory().CreateDelegate, "CreateDelegate")(callbackType, function);
}

std::any DelegateFactory::CreateDelegate(di::TypeKey callbackType, const std::any& function,
                                         const std::any& self) {
  return Entry(Factory().CreateDelegateWithSelf, "CreateDelegate with self")(callbackType, function, self);
}

std::any DelegateFactory::RemoveDelegate(const std::any& callback, const std::any& function) {
  return Entry(Factory().RemoveDelegate, "RemoveDelegate")(callback, function);
}

std::any DelegateFactory::RemoveDelegateCallback(const std::any& callback, const std::any& other) {
  return Entry(Factory().RemoveDelegateCallback, "RemoveDelegate of two callbacks")(callback, other);
}

bool DelegateFactory::IsSetUp() {
  return g_factory.has_value();
}
void DelegateFactory::ResetForTests() {
  g_factory.reset();
}

}  // namespace ZuFramework
