// A UI scene (its own engine on the virtual clock) and a real LuaJIT state
// with the engine's, the UI stand-in's and the UI kit's script classes, for
// the tests of the kit's components driven from Lua.
//
//   class MyTest : public ZuFramework::UIKit::testing::KitTest {};
//   Expose("pager", helper);                 // the global pager in Lua
//   EXPECT_EQ(Run("pager:NextScreen()"), "");
#pragma once

#include <memory>
#include <string>

#include "engine/lua/register.h"
#include "engine/ui/lua/register.h"
#include "fixtures/logger_state_test.h"
#include "fixtures/ui_scene.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "script/lua_function_helper.h"
#include "ui/register.h"

namespace ZuFramework::UIKit::testing {

class KitTest : public ZuFramework::testing::LoggerStateTest {
 protected:
  void SetUp() override {
    LoggerStateTest::SetUp();
    LuaFunctionHelper::SetCaughtException(nullptr);
    scene = std::make_unique<ui::testing::UiScene>(1000, 2000);
    state = std::make_unique<lua::LuaState>();
    engine::RegisterLuaApi(*state);
    ui::RegisterLuaApi(*state);
    RegisterLuaApi(*state);
  }
  void TearDown() override {
    state->Dispose();
    state.reset();
    scene.reset();
    LuaFunctionHelper::SetCaughtException(nullptr);
    LoggerStateTest::TearDown();
  }

  // Runs a chunk; the Lua error message when it fails, "" when it does not.
  std::string Run(const std::string& chunk) {
    try {
      state->DoString(chunk);
      return "";
    } catch (const lua::LuaException& e) {
      return e.message().empty() ? "(empty error)" : e.message();
    }
  }
  // The value of a Lua expression as text (tostring).
  std::string Eval(const std::string& expression) {
    Run("__result = tostring(" + expression + ")");
    state->PushGlobal("__result");
    std::string out = lua::Get<std::string>(state->L(), -1);
    lua_pop(state->L(), 1);
    return out;
  }
  // A host object as a Lua global.
  template <class T>
  void Expose(const std::string& name, T* object) {
    lua::Push(state->L(), object);  // Stack: object
    state->SetGlobalFromTop(name);  // Stack: (empty)
  }
  void Tick(double dt = 1.0 / 60) { scene->engine.Tick(dt); }

  std::unique_ptr<ui::testing::UiScene> scene;
  std::unique_ptr<lua::LuaState> state;
};

}  // namespace ZuFramework::UIKit::testing
