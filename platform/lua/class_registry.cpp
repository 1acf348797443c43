// Class tables, metatables and member dispatch of registered host classes.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "lua/class_builder.h"
#include "tasks/main_thread_check.h"

namespace lua::detail {

namespace {

int BoxGc(lua_State* L) {
  if (Box* box = ToBox(L, 1)) box->~Box();
  return 0;
}

int BoxEq(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  lua_pushboolean(L, a != nullptr && b != nullptr && a->object == b->object && !a->Dead() && !b->Dead());
  return 1;
}

int BoxToString(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (box == nullptr) {
    lua_pushstring(L, "(not a host object)");
  } else if (box->Dead()) {
    lua_pushfstring(L, "%s: destroyed", box->cls->name.c_str());
  } else {
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->object);
  }
  return 1;
}

// Whether some class of the chain has `k` in the table of refOf(class).
bool ChainHas(lua_State* L, const ClassInfo* cls, int ClassInfo::*refOf, int key) {
  for (const ClassInfo* c = cls; c != nullptr; c = c->base) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->*refOf);
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    bool found = !lua_isnil(L, -1);
    lua_pop(L, 2);
    if (found) return true;
  }
  return false;
}

// An instance read or write that found no member: (self, key[, value]). `otherSide` names the
// accessor table that would have served the opposite access, so a one-way property is reported as such.
int MissAccess(lua_State* L, int ClassInfo::*otherSide, const char* onlyWay) {
  Box* box = ToBox(L, 1);
  if (box == nullptr) return luaL_error(L, "not a host object");
  if (box->Dead()) return luaL_error(L, "attempt to use a destroyed %s", box->cls->name.c_str());
  const char* key = lua_isstring(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2);
  if (ChainHas(L, box->cls, otherSide, 2)) {
    return luaL_error(L, "property '%s' of %s is %s", key, box->cls->name.c_str(), onlyWay);
  }
  return luaL_error(L, "%s has no member '%s'", box->cls->name.c_str(), key);
}

int MissIndex(lua_State* L) {
  return MissAccess(L, &ClassInfo::settersRef, "write-only");
}

int MissNewIndex(lua_State* L) {
  return MissAccess(L, &ClassInfo::gettersRef, "read-only");
}

// Class table __index: static getters, then the base class table.
int StaticIndex(lua_State* L) {
  auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->staticGettersRef);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) {
    lua_call(L, 0, 1);
    return 1;
  }
  if (cls->base != nullptr) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->base->metatableRef);
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// Class table __newindex: static setters, else a plain field of the class table.
int StaticNewIndex(lua_State* L) {
  auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->staticSettersRef);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) {
    lua_pushvalue(L, 3);
    lua_call(L, 1, 0);
    return 0;
  }
  if (ChainHas(L, cls, &ClassInfo::staticGettersRef, 2)) {
    return luaL_error(L, "static property '%s' of %s is read-only", lua_tostring(L, 2), cls->name.c_str());
  }
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// Chooses among the forms of an overloaded member: (args...) -> results.
struct OverloadSet {
  std::string name;
  const ClassInfo* cls = nullptr;
  struct Form {
    int fnRef = LUA_NOREF;
    bool (*matches)(lua_State*) = nullptr;
  };
  std::vector<Form> forms;
};

int DispatchOverload(lua_State* L) {
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  for (const auto& form : set->forms) {
    if (form.matches == nullptr || form.matches(L)) {
      int n = lua_gettop(L);
      lua_rawgeti(L, LUA_REGISTRYINDEX, form.fnRef);
      lua_insert(L, 1);
      lua_call(L, n, LUA_MULTRET);
      return lua_gettop(L);
    }
  }
  return luaL_error(L, "no form of %s.%s takes these arguments", set->cls->name.c_str(), set->name.c_str());
}

int OverloadSetGc(lua_State* L) {
  static_cast<OverloadSet*>(lua_touserdata(L, 1))->~OverloadSet();
  return 0;
}

int NewRefTable(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The base class's metamethod `name` (its instance read or write chain), or nil for a class without a base.
void PushBaseMetamethod(lua_State* L, const ClassInfo& cls, const char* name) {
  if (cls.base == nullptr) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.base->metatableRef);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Rebuilds the instance __index/__newindex closures (after a base is set).
// The factories are Lua functions (the state's index and newindex factories)
// that close over the tables they are given.
void BuildAccessors(lua_State* L, StateCore& core, ClassInfo& cls) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatableRef);  // Stack: ..., mt
  int mt = lua_gettop(L);

  lua_rawgeti(L, LUA_REGISTRYINDEX, core.indexFactoryRef);  // Stack: ..., mt, factory
  lua_pushvalue(L, mt);                                     // Stack: ..., mt, factory, mt
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.gettersRef);        // Stack: ..., mt, factory, mt, getters
  PushBaseMetamethod(L, cls, "__index");                    // Stack: ..., factory, mt, getters, base __index
  lua_pushcfunction(L, &MissIndex);                         // Stack: ..., getters, base __index, miss
  lua_call(L, 4, 1);                                        // Stack: ..., mt, __index
  lua_setfield(L, mt, "__index");                           // Stack: ..., mt

  lua_rawgeti(L, LUA_REGISTRYINDEX, core.newIndexFactoryRef);  // Stack: ..., mt, factory
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.settersRef);           // Stack: ..., mt, factory, setters
  PushBaseMetamethod(L, cls, "__newindex");  // Stack: ..., factory, setters, base __newindex
  lua_pushcfunction(L, &MissNewIndex);       // Stack: ..., setters, base __newindex, miss
  lua_call(L, 3, 1);                         // Stack: ..., mt, __newindex
  lua_setfield(L, mt, "__newindex");         // Stack: ..., mt
  lua_settop(L, mt - 1);                     // Stack: ...
}

}  // namespace

std::string ClassNameOf(lua_State* L, int typeId) {
  StateCore* core = CoreOf(L);
  ClassInfo* cls = core != nullptr ? core->FindClass(typeId) : nullptr;
  return cls != nullptr ? cls->name : "host object";
}

void ThrowBadSelf(lua_State* L, int typeId) {
  std::string name = ClassNameOf(L, typeId);
  Box* box = ToBox(L, 1);
  if (box != nullptr && box->Dead()) throw std::runtime_error("attempt to use a destroyed " + box->cls->name);
  throw ConversionError("bad self (" + name + " expected, got " +
                        (box != nullptr ? box->cls->name : std::string(luaL_typename(L, 1))) +
                        "; call members with ':')");
}

ClassInfo& EnsureClass(LuaState& state, int typeId, const std::type_info& hostType, std::string_view path,
                       bool engineObject) {
  ZU_DCHECK_MAIN_THREAD();
  StateCore& core = *state.core();
  lua_State* L = state.L();
  if (L == nullptr) throw std::logic_error("the Lua state is disposed");
  if (ClassInfo* existing = core.FindClass(typeId)) {
    if (!path.empty() && existing->name.rfind("(unnamed", 0) == 0) {
      existing->name = std::string(path);
      lua_rawgeti(L, LUA_REGISTRYINDEX, existing->metatableRef);
      state.SetGlobalFromTop(path);
    }
    return *existing;
  }
  auto cls = std::make_unique<ClassInfo>();
  cls->typeId = typeId;
  cls->hostType = std::type_index(hostType);
  cls->name = path.empty() ? "(unnamed class " + std::to_string(typeId) + ")" : std::string(path);
  cls->engineObject = engineObject;
  cls->gettersRef = NewRefTable(L);
  cls->settersRef = NewRefTable(L);
  cls->staticGettersRef = NewRefTable(L);
  cls->staticSettersRef = NewRefTable(L);

  lua_newtable(L);  // class table and metatable of the objects
  lua_pushcfunction(L, &BoxGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &BoxEq);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, &BoxToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushstring(L, cls->name.c_str());
  lua_setfield(L, -2, "__name");
  lua_newtable(L);  // the class table's own metatable: statics and constructors
  lua_pushlightuserdata(L, cls.get());
  lua_pushcclosure(L, &StaticIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, cls.get());
  lua_pushcclosure(L, &StaticNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  cls->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);

  ClassInfo& result = *cls;
  if (static_cast<int>(core.classByTypeId.size()) <= typeId) core.classByTypeId.resize(typeId + 1, nullptr);
  core.classByTypeId[typeId] = cls.get();
  core.classByHostType.emplace(cls->hostType, cls.get());
  core.classes.push_back(std::move(cls));
  BuildAccessors(L, core, result);
  if (!path.empty()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, result.metatableRef);
    state.SetGlobalFromTop(path);
  }
  return result;
}

void SetBase(LuaState& state, ClassInfo& cls, ClassInfo& base, void* (*toBase)(void*)) {
  for (const ClassInfo* c = &base; c != nullptr; c = c->base) {
    if (c == &cls) throw std::logic_error("class " + cls.name + " cannot derive from itself");
  }
  cls.base = &base;
  cls.toBase = toBase;
  BuildAccessors(state.L(), *state.core(), cls);
}

void SetMetamethod(LuaState& state, ClassInfo& cls, const char* name) {
  ZU_DCHECK_MAIN_THREAD();
  lua_State* L = state.L();
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatableRef);
  lua_insert(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

namespace {

// The registry table an accessor slot's closures live in.
int AccessorTableRef(const ClassInfo& cls, MemberSlot slot) {
  switch (slot) {
    case MemberSlot::Getter:
      return cls.gettersRef;
    case MemberSlot::Setter:
      return cls.settersRef;
    case MemberSlot::StaticGetter:
      return cls.staticGettersRef;
    case MemberSlot::StaticSetter:
      return cls.staticSettersRef;
    case MemberSlot::Method:
    case MemberSlot::Constructor:
      break;
  }
  return LUA_NOREF;
}

// The overload set of a method or of the constructors, made on first use.
// Leaves the stack as it was.
OverloadSet& FindOrMakeOverloadSet(lua_State* L, ClassInfo& cls, std::string_view name, MemberSlot slot) {
  int* ref = nullptr;
  if (slot == MemberSlot::Constructor) {
    ref = &cls.constructorSetRef;
  } else {
    auto [it, added] = cls.overloadSetRefs.try_emplace(std::string(name), LUA_NOREF);
    ref = &it->second;
  }
  if (*ref != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, *ref);  // Stack: ..., set
    auto* set = static_cast<OverloadSet*>(lua_touserdata(L, -1));
    lua_pop(L, 1);  // Stack: ...
    return *set;
  }
  void* memory = lua_newuserdata(L, sizeof(OverloadSet));  // Stack: ..., set
  auto* set = new (memory) OverloadSet();
  set->name = slot == MemberSlot::Constructor ? std::string("new") : std::string(name);
  set->cls = &cls;
  lua_createtable(L, 0, 1);  // Stack: ..., set, mt
  lua_pushcfunction(L, &OverloadSetGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);                // Stack: ..., set
  *ref = luaL_ref(L, LUA_REGISTRYINDEX);  // Stack: ...
  return *set;
}

}  // namespace

void AddMember(LuaState& state, ClassInfo& cls, std::string_view name, MemberSlot slot,
               bool (*matches)(lua_State*)) {
  ZU_DCHECK_MAIN_THREAD();
  lua_State* L = state.L();
  const int fn = lua_gettop(L);  // Stack: ..., fn
  const std::string key(name);
  if (const int table = AccessorTableRef(cls, slot); table != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);  // Stack: ..., fn, accessors
    lua_pushvalue(L, fn);                      // Stack: ..., fn, accessors, fn
    lua_setfield(L, -2, key.c_str());          // Stack: ..., fn, accessors
    lua_settop(L, fn - 1);                     // Stack: ...
    return;
  }
  // Methods live in the class table; constructors are __call of its metatable.
  OverloadSet& set = FindOrMakeOverloadSet(L, cls, name, slot);
  lua_pushvalue(L, fn);                                            // Stack: ..., fn, fn
  set.forms.push_back({luaL_ref(L, LUA_REGISTRYINDEX), matches});  // Stack: ..., fn

  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatableRef);  // Stack: ..., fn, class
  int target = lua_gettop(L);
  if (slot == MemberSlot::Constructor) {
    lua_getmetatable(L, target);  // Stack: ..., fn, class, class's metatable
    target = lua_gettop(L);
  }
  if (set.forms.size() == 1) {
    lua_pushvalue(L, fn);  // a single form is called directly; Stack: ..., target, fn
  } else {
    lua_rawgeti(L, LUA_REGISTRYINDEX,
                slot == MemberSlot::Constructor ? cls.constructorSetRef : cls.overloadSetRefs[key]);
    lua_pushcclosure(L, &DispatchOverload, 1);  // Stack: ..., target, dispatcher
  }
  lua_setfield(L, target, slot == MemberSlot::Constructor ? "__call" : key.c_str());  // Stack: ..., target
  lua_settop(L, fn - 1);                                                              // Stack: ...
}

}  // namespace lua::detail
