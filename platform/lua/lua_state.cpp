#include "lua/lua_state.h"

#include <stdexcept>
#include <string>
#include <thread>

#include "engine/console.h"
#include "lua/class_builder.h"
#include "lua/file_source.h"
#include "lua/interrupt.h"
#include "lua/lua_exception.h"
#include "lua/stack.h"
#include "tasks/main_thread_check.h"

namespace lua {

namespace detail {
void OpenCoroutineSupport(lua_State* L);  // coroutines.cpp
}  // namespace detail

namespace {

int ProtectedGet(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int ProtectedSet(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

// require's searcher over the file source.
int FileSourceSearcher(lua_State* L) {
  std::string file = ModuleFileName(luaL_checkstring(L, 1));
  std::optional<std::string> bytes;
  std::string failure;
  try {
    bytes = FileSource::Current()->ReadFile(file);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) detail::RaiseError(L, "error reading '" + file + "': " + failure);
  if (!bytes) {
    lua_pushfstring(L, "\n\tno file '%s' in the script file source", file.c_str());
    return 1;
  }
  std::string chunkName = "@" + file;
  if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != 0) {
    // The syntax error, with the module's name, goes to the require.
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), file.c_str(),
                      lua_tostring(L, -1));
  }
  return 1;
}

int IsNull(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  detail::Box* box = detail::ToBox(L, 1);
  lua_pushboolean(L, box != nullptr && box->Dead());
  return 1;
}

void InstallSearchers(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  lua_rawgeti(L, -1, 1);  // the preload searcher stays first
  lua_createtable(L, 2, 0);
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, &FileSourceSearcher);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "loaders");
  lua_pop(L, 2);
}

int LoadRef(lua_State* L, const char* code, const char* name) {
  if (luaL_loadbuffer(L, code, std::char_traits<char>::length(code), name) != 0 ||
      lua_pcall(L, 0, 1, 0) != 0) {
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    throw std::logic_error("binding chunk failed: " + message);
  }
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Instance __index / __newindex of a class, written in Lua so that method
// look-ups stay inside the VM (and its JIT).
const char* const kIndexFactory = R"(
local rawget = rawget
return function(M, getters, base, miss)
  return function(self, k)
    local v = rawget(M, k)
    if v ~= nil then return v end
    local g = getters[k]
    if g ~= nil then return g(self) end
    if base ~= nil then return base(self, k) end
    return miss(self, k)
  end
end)";

const char* const kNewIndexFactory = R"(
return function(setters, base, miss)
  return function(self, k, v)
    local s = setters[k]
    if s ~= nil then return s(self, v) end
    if base ~= nil then return base(self, k, v) end
    return miss(self, k, v)
  end
end)";

// Walks a dotted path from the globals inside a protected call: (path) -> value.
int WalkPath(lua_State* L) {
  std::size_t n = 0;
  const char* path = lua_tolstring(L, 1, &n);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  while (start <= n) {
    std::size_t dot = start;
    while (dot < n && path[dot] != '.') ++dot;
    if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushlstring(L, path + start, dot - start);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) return 1;
    start = dot + 1;
  }
  return 1;
}

}  // namespace

LuaState::LuaState() : core_(std::make_shared<detail::StateCore>()) {
  ZU_DCHECK_MAIN_THREAD();
  lua_State* L = luaL_newstate();
  if (L == nullptr) throw std::runtime_error("cannot create a Lua state");
  core_->L = L;
  core_->owner = std::this_thread::get_id();
  core_->state = this;
  luaL_openlibs(L);

  lua_pushlightuserdata(L, const_cast<char*>(&detail::kCoreKey));
  lua_pushlightuserdata(L, core_.get());
  lua_rawset(L, LUA_REGISTRYINDEX);

  lua_pushcfunction(L, &detail::MessageHandler);
  core_->messageHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &ProtectedGet);
  core_->protectedGetRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &ProtectedSet);
  core_->protectedSetRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_newtable(L);  // host objects by identity, weak values: one userdata per object
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  core_->objectCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
  core_->indexFactoryRef = LoadRef(L, kIndexFactory, "=zu.index");
  core_->newIndexFactoryRef = LoadRef(L, kNewIndexFactory, "=zu.newindex");

  InstallSearchers(L);
  RegisterGlobal("ZuLua.isnull", &IsNull);
  detail::OpenCoroutineSupport(L);
  lua_settop(L, 0);
  Interrupt::Attach(L);
}

LuaState::~LuaState() {
  Dispose();
}

LuaState* LuaState::From(lua_State* L) {
  detail::StateCore* core = detail::CoreOf(L);
  return core != nullptr ? core->state : nullptr;
}

void LuaState::CheckOpen() const {
  if (core_->L == nullptr) throw std::logic_error("the Lua state is disposed");
}

void LuaState::Start() {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  DoFile(kBaseScript);
  started_ = true;
}

void LuaState::Dispose() {
  ZU_DCHECK_MAIN_THREAD();
  lua_State* L = core_->L;
  if (L == nullptr) return;
  core_->closing = true;
  Interrupt::Detach(L);
  lua_close(L);
  core_->L = nullptr;
  core_->state = nullptr;
  core_->classes.clear();
  core_->classByTypeId.clear();
}

void LuaState::Collect() {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_gc(core_->L, LUA_GCCOLLECT, 0);
}

void LuaState::DoFile(std::string_view name) {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_State* L = core_->L;
  std::optional<std::string> bytes = FileSource::Current()->ReadFile(name);
  if (!bytes)
    throw LuaException("cannot open " + std::string(name) + ": not found in the script file source", "");
  std::string chunkName = "@" + std::string(name);
  detail::TopGuard guard{L, lua_gettop(L)};
  if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != 0) {
    throw LuaException(lua_tostring(L, -1), "");
  }
  detail::ProtectedCall(L, 0, 0, core_.get());
}

void LuaState::DoString(std::string_view chunk, std::string_view chunkName) {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_State* L = core_->L;
  std::string name(chunkName);
  detail::TopGuard guard{L, lua_gettop(L)};
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name.c_str()) != 0)
    throw LuaException(lua_tostring(L, -1), "");
  detail::ProtectedCall(L, 0, 0, core_.get());
}

LuaTablePtr LuaState::Require(std::string_view module) {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_State* L = core_->L;
  detail::TopGuard guard{L, lua_gettop(L)};
  lua_getglobal(L, "require");
  lua_pushlstring(L, module.data(), module.size());
  detail::ProtectedCall(L, 1, 1, core_.get());
  if (!lua_istable(L, -1)) return nullptr;
  return std::make_shared<LuaTable>(core_, L);
}

void LuaState::SetGlobalFromTop(std::string_view path) {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_State* L = core_->L;
  int value = lua_gettop(L);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = path.find('.', start);
    std::string part(
        path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) {
      lua_pushvalue(L, value);
      lua_setfield(L, -2, part.c_str());
      break;
    }
    lua_getfield(L, -1, part.c_str());
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, part.c_str());
    }
    lua_remove(L, -2);
    start = dot + 1;
  }
  lua_settop(L, value - 1);
}

void LuaState::RegisterGlobal(std::string_view path, lua_CFunction function) {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  detail::PushBound(core_->L, detail::RawBound{function});
  SetGlobalFromTop(path);
}

void LuaState::RegisterPreload(std::string_view name, lua_CFunction opener) {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_State* L = core_->L;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, opener);
  lua_setfield(L, -2, std::string(name).c_str());
  lua_pop(L, 2);
}

void LuaState::PushGlobal(std::string_view path) const {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_State* L = core_->L;
  lua_pushcfunction(L, &WalkPath);
  lua_pushlstring(L, path.data(), path.size());
  detail::ProtectedCall(L, 1, 1, core_.get());
}

template <class Ref>
std::shared_ptr<Ref> LuaState::GetGlobal(std::string_view path, int type, const char* what) const {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_State* L = core_->L;
  detail::TopGuard guard{L, lua_gettop(L)};
  PushGlobal(path);
  if (lua_type(L, -1) != type) {
    engine::Console::Warning(std::string("Lua ") + what + " not found: " + std::string(path));
    return nullptr;
  }
  return std::make_shared<Ref>(core_, L);
}

LuaFunctionPtr LuaState::GetFunction(std::string_view path) const {
  return GetGlobal<LuaFunction>(path, LUA_TFUNCTION, "function");
}

LuaTablePtr LuaState::GetTable(std::string_view path) const {
  return GetGlobal<LuaTable>(path, LUA_TTABLE, "table");
}

LuaTablePtr LuaState::NewTable(int arraySize, int hashSize) const {
  ZU_DCHECK_MAIN_THREAD();
  CheckOpen();
  lua_createtable(core_->L, arraySize, hashSize);
  return std::make_shared<LuaTable>(core_, core_->L);
}

}  // namespace lua
