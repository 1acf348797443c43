// A dice scene on the real engine (virtual clock, Bullet) with a real LuaJIT
// state that holds the engine's and the scene's classes: the shared set-up of
// the dice roll tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "di/type_registry.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/random.h"
#include "engine/register.h"
#include "fixtures/lua_chunk.h"
#include "lua/lua.h"
#include "scene/dice_scene_content.h"
#include "scene/dice_scene_controller.h"
#include "scene/register.h"

namespace dice_test {

using ZuFramework::DiceAxisType;
using ZuFramework::DiceController;
using ZuFramework::DiceSceneController;

inline engine::Vector3 AxisVector(DiceAxisType axis) {
  switch (axis) {
    case DiceAxisType::PositiveX:
      return {1, 0, 0};
    case DiceAxisType::NegativeX:
      return {-1, 0, 0};
    case DiceAxisType::PositiveY:
      return {0, 1, 0};
    case DiceAxisType::NegativeY:
      return {0, -1, 0};
    case DiceAxisType::PositiveZ:
      return {0, 0, 1};
    default:
      return {0, 0, -1};
  }
}

class DiceSceneTest : public testing::Test {
 protected:
  DiceSceneTest() {
    engine::RegisterTypes(registry_);
    ZuFramework::Scene::RegisterTypes(registry_);
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithFps(50).WithTypeRegistry(&registry_));
    engine::RegisterLuaApi(state_);
    ZuFramework::Scene::RegisterLuaApi(state_);
    state_.Start();
    engine::Random::InitState(20261227);
  }
  ~DiceSceneTest() override { state_.Dispose(); }

  // The content's scene, started (its dice made) by one frame.
  DiceSceneController* Scene() {
    DiceSceneController* controller = ZuFramework::DiceSceneContent::BuildDiceScene();
    engine_->Tick();
    return controller;
  }
  // Runs a chunk; "" or the Lua error's message.
  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state_, chunk); }
  void SetGlobal(const std::string& name, engine::Component* component) {
    lua::Push(state_.L(), component);  // Stack: component
    state_.SetGlobalFromTop(name);     // Stack: (empty)
  }
  double Number(const std::string& global) { return fixtures::LuaGlobal<double>(state_, global.c_str()); }
  lua::LuaFunctionPtr Function(const std::string& chunk) {
    Run("__fn = " + chunk);
    return state_.GetFunction("__fn");
  }
  // Frames until the condition holds (at most cap fixed steps of 0.02 s).
  template <class Condition>
  bool TickUntil(Condition condition, int cap = 2000) {
    for (int i = 0; i < cap && !condition(); ++i) engine_->Tick(0.02);
    return condition();
  }
  // Fixed steps of 0.02 s for that much game time.
  void TickFor(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) engine_->Tick(0.02);
  }

  fixtures::BindingScripts scripts_;
  di::TypeRegistry registry_;
  engine::ConsoleCapture console_{false};
  std::unique_ptr<engine::Engine> engine_;
  lua::LuaState state_;
};

}  // namespace dice_test
