// Per-state data of the binding and the userdata that carries host objects.
// Internal to the binding: callers use LuaState, the references, Stack and
// ClassBuilder instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "lua/lua_api.h"

namespace engine {
class Component;
}

namespace lua {
class LuaState;
}

namespace lua::detail {

// Process-wide id of a host type, the same in every state.
int NextTypeId();
template <class T>
int TypeId() {
  static const int id = NextTypeId();
  return id;
}

struct ClassInfo {
  int typeId = 0;
  std::type_index hostType = typeid(void);  // the C++ class
  std::string name;                         // the path the scripts see, "ZuFramework.LuaManager"
  const ClassInfo* base = nullptr;
  void* (*toBase)(void*) = nullptr;  // this class's pointer to the base's
  bool engineObject = false;
  // Objects pushed as this class show their run-time class when that class
  // is registered too (ClassBuilder::PushAsRuntimeClass).
  bool pushRuntimeClass = false;
  int metatableRef = LUA_NOREF;  // also the class table
  int gettersRef = LUA_NOREF;
  int settersRef = LUA_NOREF;
  int staticGettersRef = LUA_NOREF;
  int staticSettersRef = LUA_NOREF;
  // Overload sets of methods by member name, and of the constructors.
  std::map<std::string, int> overloadSetRefs;
  int constructorSetRef = LUA_NOREF;
};

// The userdata of a host object. One per object and state; `identity` keys
// the state's cache so that pushing the object again gives the same userdata.
struct Box {
  static constexpr std::uint64_t kMagic = 0x7a754c7561426f78ULL;
  std::uint64_t magic = kMagic;
  void* object = nullptr;  // pointer to the class `cls` describes
  const ClassInfo* cls = nullptr;
  const std::atomic<engine::Object*>* alive = nullptr;  // engine objects: null once destroyed
  std::shared_ptr<void> owner;                          // owns the object, or keeps `alive` valid

  bool Dead() const { return alive != nullptr && alive->load(std::memory_order_acquire) == nullptr; }
};

// Shared by a state and every reference into it; `L` is null once disposed.
struct StateCore : std::enable_shared_from_this<StateCore> {
  lua_State* L = nullptr;
  std::thread::id owner;
  bool closing = false;
  int messageHandlerRef = LUA_NOREF;
  int protectedGetRef = LUA_NOREF;
  int protectedSetRef = LUA_NOREF;
  int objectCacheRef = LUA_NOREF;
  int indexFactoryRef = LUA_NOREF;
  int newIndexFactoryRef = LUA_NOREF;
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::vector<ClassInfo*> classByTypeId;
  std::unordered_map<std::type_index, ClassInfo*> classByHostType;
  engine::Handle<engine::Component> coroutineHost;
  LuaState* state = nullptr;

  ClassInfo* FindClass(int typeId) const {
    return typeId < static_cast<int>(classByTypeId.size()) ? classByTypeId[typeId] : nullptr;
  }
};

// Registry key (its address) of the state's core, and the registry field
// where the message handler leaves the traceback of the last error.
extern const char kCoreKey;
inline constexpr const char* kTracebackField = "zu.lua.traceback";

// Message handler of every protected call the binding makes.
int MessageHandler(lua_State* L);

// The core of the state L belongs to (any coroutine of it); null for a state
// the binding did not make.
StateCore* CoreOf(lua_State* L);

// The box at idx, or null when the value is not a host object of this binding.
inline Box* ToBox(lua_State* L, int idx) {
  // Non-userdata give null; light userdata have no length (0).
  auto* box = static_cast<Box*>(lua_touserdata(L, idx));
  if (box == nullptr || lua_objlen(L, idx) != sizeof(Box)) return nullptr;
  return box->magic == Box::kMagic ? box : nullptr;
}

// The box's object as the class of typeId, or null when it is not one.
void* CastBox(const Box* box, int typeId);

// The run-time class of a polymorphic object and the object as that class
// (its most derived object), for classes pushed as their run-time class.
struct RuntimeClass {
  const std::type_info* type = nullptr;
  void* object = nullptr;
};

// Pushes the host object (one userdata per identity) or nil for null and for
// a destroyed engine object. Throws ConversionError for an unregistered class.
void PushObject(lua_State* L, void* object, int typeId, const void* identity,
                const std::atomic<engine::Object*>* alive, std::shared_ptr<void> owner,
                RuntimeClass runtime = {});

// The registered class whose class table is the value at idx; null when it is
// not one.
const ClassInfo* ClassOfTable(lua_State* L, int idx);

// Raises the Lua error for a bound function's failure; never returns. Called
// outside any catch block.
[[noreturn]] void RaiseError(lua_State* L, const std::string& message);
// The message of the exception a bound function's wrapper caught, kept for
// raising after the catch block (and off the frame that raises). Per thread.
std::string& PendingError();
// Raises PendingError() (then emptied) as the Lua error.
[[noreturn]] void RaisePendingError(lua_State* L);

// Runs lua_pcall with the binding's message handler below the function and
// its nargs arguments (already pushed). On failure, removes the function and
// arguments and throws LuaException with message and traceback. `core` saves
// a registry look-up when the caller has it.
void ProtectedCall(lua_State* L, int nargs, int nresults, const StateCore* core = nullptr);
// The same with the message handler already at `handler`, below the function;
// on failure the stack is cut back to below the handler.
void ProtectedCallWithHandler(lua_State* L, int nargs, int nresults, int handler);
[[noreturn]] void ThrowCallError(lua_State* L, int handler);

}  // namespace lua::detail
