// The script host started the way the launch starts it (the game module's
// binder, so every library's classes are registered), with a UI scene in
// its engine, for the tests of the event bridges and the Lua behaviour.
#pragma once

#include <memory>
#include <string>

#include "fixtures/script_host_fixture.h"
#include "fixtures/ui_scene.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "touch/gestures.h"

namespace ZuFramework::testing {

class BridgeTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    Package({{"ZuMain/zu_main.lua", "function main() end"}});
    host = AddHost();
    host->InitStart();
    scene = std::make_unique<ui::testing::UiScene>(engine, 1000, 2000);
  }
  void TearDown() override {
    touch::Gestures::ResetForTests();
    scene.reset();
    ScriptHostTest::TearDown();
  }

  // Runs a chunk; the Lua error message when it fails, "" when it does not.
  std::string Run(const std::string& chunk) {
    try {
      host->LuaState()->DoString(chunk);
      return "";
    } catch (const lua::LuaException& e) {
      return e.message().empty() ? "(empty error)" : e.message();
    }
  }

  // A global's value; T's conversion error when it does not convert.
  template <class T>
  T Global(const char* name) {
    lua_State* L = host->LuaState()->L();
    host->LuaState()->PushGlobal(name);
    T value = lua::Get<T>(L, -1);
    lua_pop(L, 1);
    return value;
  }

  LuaManager* host = nullptr;
  std::unique_ptr<ui::testing::UiScene> scene;
};

}  // namespace ZuFramework::testing
