#include "lua/looper.h"

#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "lua/stack.h"

namespace lua {

LuaTablePtr LuaLooper::Fetch(const char* name) {
  lua_State* L = state_->L();
  detail::TopGuard guard{L, lua_gettop(L)};
  state_->PushGlobal(name);
  if (!lua_istable(L, -1)) return nullptr;
  return std::make_shared<LuaTable>(state_->core(), L);
}

void LuaLooper::Start() {
  if (state_ == nullptr || state_->disposed()) {
    engine::Destroy(this);
    throw std::runtime_error("LuaLooper has no Lua state");
  }
  for (const char* name : {"UpdateBeat", "LateUpdateBeat", "FixedUpdateBeat"}) {
    LuaTablePtr beat = Fetch(name);
    if (!beat) {
      engine::Destroy(this);
      throw std::runtime_error(std::string("LuaLooper: the Lua event object ") + name +
                               " is missing (the base script defines it)");
    }
    (std::string_view(name) == "UpdateBeat"       ? update_
     : std::string_view(name) == "LateUpdateBeat" ? lateUpdate_
                                                  : fixedUpdate_) = std::move(beat);
  }
}

void LuaLooper::Update() {
  engine::Engine* e = engine::Engine::Current();
  if (update_ && update_->IsAlive()) update_->CallSelf(e->deltaTime(), e->unscaledDeltaTime());
}

void LuaLooper::LateUpdate() {
  engine::Engine* e = engine::Engine::Current();
  if (lateUpdate_ && lateUpdate_->IsAlive()) lateUpdate_->CallSelf(e->deltaTime(), e->unscaledDeltaTime());
}

void LuaLooper::FixedUpdate() {
  engine::Engine* e = engine::Engine::Current();
  if (fixedUpdate_ && fixedUpdate_->IsAlive()) fixedUpdate_->CallSelf(e->fixedDeltaTime());
}

void LuaLooper::OnDestroy() {
  update_.reset();
  lateUpdate_.reset();
  fixedUpdate_.reset();
}

}  // namespace lua
