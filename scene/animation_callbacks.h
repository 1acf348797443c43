// Animation events into Lua. An animation clip fires named method calls at
// set frames (the engine's call by name); these components turn them into
// calls of Lua functions, straight through the references (a Lua error goes
// on to the engine's event dispatch, which logs it). Main thread only.
//
//   handler:SetLuaTable(self)          -- self.AniEventTrigger1 / AniEventTrigger2 get self
//   cb:SetLuaFunctionInt(function(n) print("step", n) end)   -- clip event LuaCallbackInt(n)
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

// Calls two functions of one Lua table, each with the table.
class AniEventHandler : public engine::Component {
 public:
  lua::LuaTablePtr MLuaTable;
  lua::LuaFunctionPtr trigger1;
  lua::LuaFunctionPtr trigger2;

  // Takes the table and its function fields "AniEventTrigger1" and
  // "AniEventTrigger2" (none when the table is not live or lacks them).
  void SetLuaTable(lua::LuaTablePtr table);
  void AniEventTrigger1();
  void AniEventTrigger2();

  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AniEventHandler>(); }
};

// One Lua function per argument kind of animation event.
class AnimationLuaCallback : public engine::Component {
 public:
  lua::LuaFunctionPtr luaFunc;
  lua::LuaFunctionPtr luaFuncFloat;
  lua::LuaFunctionPtr luaFuncInt;
  lua::LuaFunctionPtr luaFuncString;

  // Each releases the function it replaces.
  void SetLuaFunction(lua::LuaFunctionPtr func) { Replace(luaFunc, std::move(func)); }
  void SetLuaFunctionFloat(lua::LuaFunctionPtr func) { Replace(luaFuncFloat, std::move(func)); }
  void SetLuaFunctionInt(lua::LuaFunctionPtr func) { Replace(luaFuncInt, std::move(func)); }
  void SetLuaFunctionString(lua::LuaFunctionPtr func) { Replace(luaFuncString, std::move(func)); }

  void LuaCallback();
  void LuaCallbackFloat(float value);
  void LuaCallbackInt(int value);
  void LuaCallbackString(std::string value);

  // Releases the four functions.
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::make_unique<AnimationLuaCallback>();
  }

 private:
  static void Replace(lua::LuaFunctionPtr& field, lua::LuaFunctionPtr func);
  static void ReleaseField(lua::LuaFunctionPtr& field);
};

}  // namespace ZuFramework
