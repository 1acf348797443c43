// The scene effects' tests: a UI scene on its own engine (virtual clock, 60
// frames a second), the tween library, and a real LuaJIT state with the
// engine's, the UI's and the scene's classes for the scripts.
//
//   class MyTest : public ZuFramework::testing::EffectsTest {};
//   Expose("fx", component);
//   EXPECT_EQ(Run("fx:Play()"), "");
#pragma once

#include <memory>
#include <string>

#include "di/type_registry.h"
#include "engine/console.h"
#include "engine/lua/register.h"
#include "engine/register.h"
#include "engine/ui/lua/register.h"
#include "fixtures/logger_state_test.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/ui_scene.h"
#include "lua/lua.h"
#include "scene/register.h"
#include "script/lua_function_helper.h"
#include "tween/tween.h"
#include "ui/register.h"

namespace ZuFramework::testing {

class EffectsTest : public LoggerStateTest {
 protected:
  void SetUp() override {
    LoggerStateTest::SetUp();
    LuaFunctionHelper::SetCaughtException(nullptr);
    engine::RegisterTypes(registry);
    Scene::RegisterTypes(registry);
    scene = std::make_unique<ui::testing::UiScene>(
        1440, 810, engine::EngineOptions().WithVirtualClock(true).WithFps(60).WithTypeRegistry(&registry));
    tween::Tween::Init();
    state = std::make_unique<lua::LuaState>();
    engine::RegisterLuaApi(*state);
    ui::RegisterLuaApi(*state);
    UIKit::RegisterLuaApi(*state);
    Scene::RegisterLuaApi(*state);
    state->Start();
  }
  void TearDown() override {
    state->Dispose();
    state.reset();
    tween::Tween::ResetForTests();
    scene.reset();
    LuaFunctionHelper::SetCaughtException(nullptr);
    LoggerStateTest::TearDown();
  }

  std::string Run(const std::string& chunk) { return fixtures::RunChunk(*state, chunk); }
  std::string Eval(const std::string& expression) { return fixtures::LuaText(*state, expression); }
  template <class T>
  void Expose(const std::string& name, T* object) {
    lua::Push(state->L(), object);  // Stack: object
    state->SetGlobalFromTop(name);  // Stack: (empty)
  }
  void Tick(double dt = 1.0 / 60) { scene->engine.Tick(dt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // How many functions the state's registry holds: references that were
  // dropped without being released keep it growing.
  int RegistryFunctions() {
    lua_State* L = state->L();
    int count = 0;
    lua_pushnil(L);  // Stack: nil
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
      if (lua_type(L, -1) == LUA_TFUNCTION) ++count;
      lua_pop(L, 1);  // Stack: key
    }
    return count;
  }

  di::TypeRegistry registry;  // the engine's and the scene's component types
  fixtures::BindingScripts scripts;
  engine::ConsoleCapture console{false};
  std::unique_ptr<ui::testing::UiScene> scene;
  std::unique_ptr<lua::LuaState> state;
};

}  // namespace ZuFramework::testing
