#include "lua/coroutines.h"

#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/routine.h"
#include "lua/lua_exception.h"

namespace lua {

namespace detail {

std::int64_t CurrentFrame() {
  engine::Engine* e = engine::Engine::Current();
  return e != nullptr ? e->frameCount() : 0;
}

std::int64_t CompletionMark() {
  engine::Engine* e = engine::Engine::Current();
  if (e == nullptr) return 0;
  // frameCount() counts finished frames; inside a frame it is that frame's
  // number, so "the next frame" is any later number. Between frames the
  // coming frame is already the next one.
  return e->inFrame() ? e->frameCount() : e->frameCount() - 1;
}

void RegisterHostOperationClass(lua_State* L) {
  StateCore* core = CoreOf(L);
  if (core == nullptr || core->state == nullptr)
    throw ConversionError("Lua state is not one of the binding's");
  if (core->FindClass(TypeId<HostOperation>()) == nullptr) {
    ClassBuilder<HostOperation>(*core->state, "ZuLua.HostOperation").Method("IsDone", &HostOperation::IsDone);
  }
}

namespace {

enum class WaitFor { Frames, Seconds, Operation };

// Keeps a waiting coroutine alive; released when the wait ends either way
// (also when the host component goes and its routines with it).
class ThreadRef : public LuaRef {
 public:
  ThreadRef(std::shared_ptr<StateCore> core, lua_State* L) : LuaRef(std::move(core), L) {}
};

// Resumes the coroutine held by threadRef, passing the operation's results.
void Resume(const std::shared_ptr<StateCore>& core, ThreadRef& thread,
            const std::shared_ptr<HostOperation>& op) {
  lua_State* L = core->L;
  if (L == nullptr || !thread.IsAlive()) return;
  thread.Push(L);  // stays on L's stack while it runs, so it cannot be collected
  TopGuard guard{L, lua_gettop(L) - 1};
  lua_State* co = lua_tothread(L, -1);
  thread.Release();
  if (co == nullptr || lua_status(co) != LUA_YIELD) return;
  int nargs = op ? op->PushResults(co) : 0;
  int status = lua_resume(co, nargs);
  if (status == 0 || status == LUA_YIELD) return;
  std::string message = lua_isstring(co, -1) ? lua_tostring(co, -1) : "(error object is not a string)";
  luaL_traceback(L, co, nullptr, 0);
  std::string traceback = lua_tostring(L, -1);
  lua_settop(co, 0);
  throw LuaException(message, traceback);
}

engine::Routine WaitThenResume(std::shared_ptr<StateCore> core, std::shared_ptr<ThreadRef> thread,
                               WaitFor kind, double amount, std::shared_ptr<HostOperation> op) {
  if (kind == WaitFor::Frames) {
    for (double i = 0; i < amount; ++i) co_await engine::NextFrame{};
  } else if (kind == WaitFor::Seconds) {
    co_await engine::WaitForSeconds{amount};
  } else {
    HostOperation& operation = *op;  // `op` (a parameter) keeps it alive for the wait
    co_await operation;
  }
  Resume(core, *thread, op);
}

// ZuLua.wait*(...) from inside a coroutine: the coroutine then yields and the
// host resumes it when the wait is over.
int StartWait(lua_State* L, WaitFor kind, double amount, std::shared_ptr<HostOperation> op) {
  StateCore* core = CoreOf(L);
  if (lua_pushthread(L) == 1) return luaL_error(L, "a wait must be called inside a coroutine");
  if (core == nullptr || !core->coroutineHost) {
    return luaL_error(L, "coroutine waits need a host component (none attached or it was destroyed)");
  }
  std::string error;
  try {
    auto thread = std::make_shared<ThreadRef>(core->shared_from_this(), L);
    core->coroutineHost->StartRoutine(
        WaitThenResume(core->shared_from_this(), std::move(thread), kind, amount, std::move(op)));
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) RaiseError(L, error);
  return 0;
}

int WaitFrames(lua_State* L) {
  double n = luaL_optnumber(L, 1, 1);
  return StartWait(L, WaitFor::Frames, n < 1 ? 1 : n, nullptr);
}

int WaitSeconds(lua_State* L) {
  return StartWait(L, WaitFor::Seconds, luaL_checknumber(L, 1), nullptr);
}

int WaitOperation(lua_State* L) {
  Box* box = ToBox(L, 1);
  void* p = box != nullptr && !box->Dead() ? CastBox(box, TypeId<HostOperation>()) : nullptr;
  if (p == nullptr) return luaL_argerror(L, 1, "host operation expected");
  // The userdata keeps the operation; the wait shares it.
  auto op = std::shared_ptr<HostOperation>(std::static_pointer_cast<HostOperation>(box->owner),
                                           static_cast<HostOperation*>(p));
  return StartWait(L, WaitFor::Operation, 0, std::move(op));
}

}  // namespace

void OpenCoroutineSupport(lua_State* L) {
  lua_getglobal(L, "ZuLua");
  lua_pushcfunction(L, &WaitFrames);
  lua_setfield(L, -2, "waitframes");
  lua_pushcfunction(L, &WaitSeconds);
  lua_setfield(L, -2, "waitseconds");
  lua_pushcfunction(L, &WaitOperation);
  lua_setfield(L, -2, "waitop");
  lua_pop(L, 1);
}

}  // namespace detail

void AttachCoroutines(LuaState& state, engine::Component* host) {
  if (state.disposed()) throw std::logic_error("the Lua state is disposed");
  state.core()->coroutineHost = engine::Handle<engine::Component>(host);
}

}  // namespace lua
