// The per-frame script looper: an engine component that fires the base
// script's event objects.
//
//   auto* loop = gameObject->AddComponent<lua::LuaLooper>();
//   loop->SetState(&state);   // before its Start (the next frame)
//
// Each frame it calls UpdateBeat(deltaTime, unscaledDeltaTime) after the
// frame's updates, LateUpdateBeat(deltaTime, unscaledDeltaTime) at the late
// update, and FixedUpdateBeat(fixedDeltaTime) at every fixed step. On Start
// it fetches the three global event objects; if one is missing it destroys
// itself and raises an error, which goes on to the engine.
#pragma once

#include <memory>

#include "engine/component.h"
#include "lua/lua_ref.h"
#include "lua/lua_state.h"

namespace lua {

class LuaLooper : public engine::Component {
 public:
  void SetState(LuaState* state) { state_ = state; }
  LuaState* state() const { return state_; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  LuaTablePtr Fetch(const char* name);

  LuaState* state_ = nullptr;
  LuaTablePtr update_;
  LuaTablePtr lateUpdate_;
  LuaTablePtr fixedUpdate_;
};

}  // namespace lua
