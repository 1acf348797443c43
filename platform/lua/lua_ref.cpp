#include "lua/lua_ref.h"

#include <stdexcept>
#include <thread>

#include "lua/stack.h"
#include "tasks/main_loop.h"
#include "tasks/main_thread_check.h"

namespace lua {

namespace {
void Unref(const std::shared_ptr<detail::StateCore>& core, int ref) {
  if (core->L != nullptr && !core->closing) luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
}
}  // namespace

LuaRef::LuaRef(std::shared_ptr<detail::StateCore> core, lua_State* L) : core_(std::move(core)) {
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::~LuaRef() {
  Release();
}

void LuaRef::Release() {
  int ref = ref_;
  ref_ = LUA_NOREF;
  if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
  if (std::this_thread::get_id() == core_->owner) {
    Unref(core_, ref);
    return;
  }
  // The registry belongs to the main thread; the slot is freed there.
  tasks::MainLoop::Main().Post([core = core_, ref] { Unref(core, ref); });
}

void LuaRef::Push(lua_State* L) const {
  ZU_DCHECK_MAIN_THREAD();
  if (IsAlive()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  } else {
    lua_pushnil(L);
  }
}

bool LuaRef::RefersTo(const LuaRef& other) const {
  ZU_DCHECK_MAIN_THREAD();
  if (!IsAlive() || !other.IsAlive() || core_ != other.core_) return false;
  lua_State* L = core_->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
  bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

void LuaRef::CheckCallable() const {
  ZU_DCHECK_MAIN_THREAD();
  if (!IsAlive()) {
    throw std::logic_error(core_->L == nullptr ? "the Lua state is disposed"
                                               : "the Lua reference is released");
  }
}

int LuaRef::BeginCall(lua_State* L) const {
  CheckCallable();
  int base = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  return base;
}

int LuaRef::BeginFunctionCall(lua_State* L) const {
  CheckCallable();
  int base = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->messageHandlerRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  return base;
}

LuaResults::LuaResults(std::vector<int> types, std::shared_ptr<LuaTable> values)
    : types_(std::move(types)), values_(std::move(values)) {}

void LuaTable::PushField(lua_State* L, std::string_view key) const {
  ZU_DCHECK_MAIN_THREAD();
  int t = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->protectedGetRef);
  lua_pushvalue(L, t);
  lua_pushlstring(L, key.data(), key.size());
  detail::ProtectedCall(L, 2, 1, core_.get());
}

void LuaTable::PushIndex(lua_State* L, lua_Integer index) const {
  ZU_DCHECK_MAIN_THREAD();
  int t = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->protectedGetRef);
  lua_pushvalue(L, t);
  lua_pushnumber(L, static_cast<lua_Number>(index));
  detail::ProtectedCall(L, 2, 1, core_.get());
}

void LuaTable::SetTop(lua_State* L, int keyIdx) const {
  ZU_DCHECK_MAIN_THREAD();
  int value = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, core_->protectedSetRef);
  lua_pushvalue(L, keyIdx - 1);
  lua_pushvalue(L, keyIdx);
  lua_pushvalue(L, value);
  detail::ProtectedCall(L, 3, 0, core_.get());
}

int LuaTable::TypeOf(std::string_view key) const {
  ZU_DCHECK_MAIN_THREAD();
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  PushField(L, key);
  return lua_type(L, -1);
}

std::size_t LuaTable::Length() const {
  ZU_DCHECK_MAIN_THREAD();
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  return lua_objlen(L, -1);
}

LuaTableEnumerator::LuaTableEnumerator(const LuaTable& table) : L_(table.state()) {
  ZU_DCHECK_MAIN_THREAD();
  if (L_ == nullptr) throw std::logic_error("enumerating a released Lua table");
  base_ = lua_gettop(L_);
  table.Push(L_);   // Stack: ..., table
  lua_pushnil(L_);  // Stack: ..., table, nil (the key before the first)
}

bool LuaTableEnumerator::MoveNext() {
  ZU_DCHECK_MAIN_THREAD();
  if (!open_) return false;
  if (lua_type(L_, base_ + 1) != LUA_TTABLE) {
    Close();
    return false;
  }
  lua_settop(L_, base_ + 2);  // Stack: ..., table, key
  if (lua_next(L_, base_ + 1) == 0) {
    Close();
    return false;
  }
  return true;
}

void LuaTableEnumerator::Close() {
  if (!open_) return;
  open_ = false;
  lua_settop(L_, base_);
}

namespace detail {
LuaResults CollectResults(lua_State* L, int first) {
  int base = first - 1;
  int n = lua_gettop(L) - base;
  std::vector<int> types;
  types.reserve(n);
  lua_createtable(L, n, 0);
  for (int i = 1; i <= n; ++i) {
    types.push_back(lua_type(L, base + i));
    lua_pushvalue(L, base + i);
    lua_rawseti(L, -2, i);
  }
  auto values = std::make_shared<LuaTable>(CoreOf(L)->shared_from_this(), L);
  return LuaResults(std::move(types), std::move(values));
}
}  // namespace detail

}  // namespace lua
