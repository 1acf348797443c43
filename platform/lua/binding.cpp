#include "lua/binding.h"

#include <atomic>
#include <string>

#include "lua/interrupt.h"
#include "lua/lua_exception.h"

namespace lua::detail {

namespace {
std::atomic<int> g_nextTypeId{1};

// Error values as text: strings as they are, others through tostring.
std::string ErrorText(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return std::string(s, n);
  }
  if (lua_type(L, idx) == LUA_TNUMBER) return lua_tostring(L, idx);
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

// No Lua function is running on the state any more: a failed call has
// unwound every Lua frame (of the main thread and of the coroutine it ran on).
bool NoLuaFrameLeft(lua_State* L) {
  lua_Debug ar;
  const StateCore* core = CoreOf(L);
  lua_State* main = core != nullptr && core->L != nullptr ? core->L : L;
  return lua_getstack(main, 0, &ar) == 0 && (L == main || lua_getstack(L, 0, &ar) == 0);
}
}  // namespace

const char kCoreKey = 0;

int NextTypeId() {
  return g_nextTypeId.fetch_add(1);
}

StateCore* CoreOf(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kCoreKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* core = static_cast<StateCore*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return core;
}

void* CastBox(const Box* box, int typeId) {
  void* p = box->object;
  for (const ClassInfo* c = box->cls; c != nullptr; c = c->base) {
    if (c->typeId == typeId) return p;
    if (c->base != nullptr) p = c->toBase ? c->toBase(p) : p;
  }
  return nullptr;
}

namespace {
bool IsBaseOf(const ClassInfo* base, const ClassInfo* derived) {
  for (const ClassInfo* c = derived; c != nullptr; c = c->base) {
    if (c == base) return true;
  }
  return false;
}
}  // namespace

void PushObject(lua_State* L, void* object, int typeId, const void* identity,
                const std::atomic<engine::Object*>* alive, std::shared_ptr<void> owner,
                RuntimeClass runtime) {
  StateCore* core = CoreOf(L);
  ClassInfo* cls = core != nullptr ? core->FindClass(typeId) : nullptr;
  if (cls == nullptr)
    throw ConversionError("host object of a class that is not registered with this Lua state");
  if (cls->pushRuntimeClass && runtime.type != nullptr && std::type_index(*runtime.type) != cls->hostType) {
    auto found = core->classByHostType.find(std::type_index(*runtime.type));
    if (found != core->classByHostType.end() && IsBaseOf(cls, found->second)) {
      cls = found->second;
      object = runtime.object;
    }
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, core->objectCacheRef);  // Stack: ..., cache
  lua_pushlightuserdata(L, const_cast<void*>(identity));    // Stack: ..., cache, identity
  lua_rawget(L, -2);                                        // Stack: ..., cache, cached (or nil)
  Box* cached = ToBox(L, -1);
  // Another object of an unrelated class at the same address (a member
  // subobject, say) gets a userdata of its own.
  if (cached != nullptr && !cached->Dead() && (IsBaseOf(cached->cls, cls) || IsBaseOf(cls, cached->cls))) {
    Box* box = cached;
    if (box->cls != cls && IsBaseOf(box->cls, cls)) {
      // Seen before as a base class: it now shows its more derived class.
      box->cls = cls;
      box->object = object;
      lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef);  // Stack: ..., cache, cached, mt
      lua_setmetatable(L, -2);                               // Stack: ..., cache, cached
    }
    if (!box->owner && owner) box->owner = std::move(owner);
    lua_remove(L, -2);  // Stack: ..., cached
    return;
  }
  lua_pop(L, 1);                                   // Stack: ..., cache
  void* memory = lua_newuserdata(L, sizeof(Box));  // Stack: ..., cache, box
  auto* box = new (memory) Box();
  box->object = object;
  box->cls = cls;
  box->alive = alive;
  box->owner = std::move(owner);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef);   // Stack: ..., cache, box, mt
  lua_setmetatable(L, -2);                                // Stack: ..., cache, box
  lua_pushlightuserdata(L, const_cast<void*>(identity));  // Stack: ..., cache, box, identity
  lua_pushvalue(L, -2);                                   // Stack: ..., cache, box, identity, box
  lua_rawset(L, -4);                                      // Stack: ..., cache, box
  lua_remove(L, -2);                                      // Stack: ..., box
}

void RaiseError(lua_State* L, const std::string& message) {
  lua_pushlstring(L, message.data(), message.size());
  lua_error(L);
  __builtin_unreachable();
}

std::string& PendingError() {
  thread_local std::string pending;
  return pending;
}

void RaisePendingError(lua_State* L) {
  std::string& pending = PendingError();
  lua_pushlstring(L, pending.data(), pending.size());
  pending.clear();
  lua_error(L);
  __builtin_unreachable();
}

int MessageHandler(lua_State* L) {
  // Error objects with __tostring become their text here, inside the
  // protected call, where a failing __tostring cannot escape.
  if (lua_type(L, 1) != LUA_TSTRING && luaL_callmeta(L, 1, "__tostring")) lua_replace(L, 1);
  // Keeps the traceback beside the error value for the host to pick up.
  luaL_traceback(L, L, nullptr, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kTracebackField);
  return 1;
}

void ProtectedCall(lua_State* L, int nargs, int nresults, const StateCore* core) {
  int fn = lua_gettop(L) - nargs;
  lua_rawgeti(L, LUA_REGISTRYINDEX, (core != nullptr ? core : CoreOf(L))->messageHandlerRef);
  lua_insert(L, fn);
  int rc = lua_pcall(L, nargs, nresults, fn);
  if (rc == 0) {
    lua_remove(L, fn);
    return;
  }
  ThrowCallError(L, fn);
}

void ProtectedCallWithHandler(lua_State* L, int nargs, int nresults, int handler) {
  if (lua_pcall(L, nargs, nresults, handler) != 0) ThrowCallError(L, handler);
}

void ThrowCallError(lua_State* L, int handler) {
  std::string message = ErrorText(L, -1);
  std::string traceback;
  lua_getfield(L, LUA_REGISTRYINDEX, kTracebackField);
  if (lua_type(L, -1) == LUA_TSTRING) traceback = lua_tostring(L, -1);
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kTracebackField);
  lua_settop(L, handler - 1);
  // An interrupted script is back in the host: what the host calls next (the
  // quit) runs normally.
  if (Interrupt::armed() && NoLuaFrameLeft(L)) Interrupt::Disarm();
  throw LuaException(std::move(message), std::move(traceback));
}

const ClassInfo* ClassOfTable(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TTABLE) return nullptr;
  StateCore* core = CoreOf(L);
  if (core == nullptr) return nullptr;
  if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
  for (const auto& cls : core->classes) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatableRef);  // Stack: ..., class table
    const bool same = lua_rawequal(L, -1, idx) != 0;
    lua_pop(L, 1);
    if (same) return cls.get();
  }
  return nullptr;
}

}  // namespace lua::detail
