/*
 * Turns animation events into calls of Lua functions, through two components. AniEventHandler
 * looks its two functions up once in SetLuaTable and passes the table to each call.
 * AnimationLuaCallback holds one function per argument kind and ends it explicitly with Release
 * when it is replaced or the component is destroyed. Each event method copies its reference to a
 * local and checks that it is live before calling, so an event without a handler does nothing.
 */
#include "scene/animation_callbacks.h"

#include <utility>

#include "lua/lua.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

bool Live(const std::shared_ptr<lua::LuaFunction>& f) {
  return f && f->IsAlive();
}
bool Live(const std::shared_ptr<lua::LuaTable>& t) {
  return t && t->IsAlive();
}

lua::LuaFunctionPtr FunctionField(const lua::LuaTable& table, const char* name) {
  // The type is tested before Get, so a field that is absent or holds, say, a number gives a null
  // pointer and the matching trigger stays silent.
  if (table.TypeOf(name) != LUA_TFUNCTION) return nullptr;
  return table.Get<lua::LuaFunctionPtr>(name);
}

}  // namespace

void AniEventHandler::SetLuaTable(lua::LuaTablePtr table) {
  ZU_DCHECK_MAIN_THREAD();
  // Fields replaced here drop their references, which frees their slots.
  MLuaTable = std::move(table);
  if (Live(MLuaTable)) {
    trigger1 = FunctionField(*MLuaTable, "AniEventTrigger1");
    trigger2 = FunctionField(*MLuaTable, "AniEventTrigger2");
  } else {
    trigger1.reset();
    trigger2.reset();
  }
}

void AniEventHandler::AniEventTrigger1() {
  ZU_DCHECK_MAIN_THREAD();
  lua::LuaFunctionPtr f = trigger1;  // alive through the call
  lua::LuaTablePtr t = MLuaTable;
  if (Live(f) && Live(t)) f->Call(t);
}

void AniEventHandler::AniEventTrigger2() {
  ZU_DCHECK_MAIN_THREAD();
  lua::LuaFunctionPtr f = trigger2;
  lua::LuaTablePtr t = MLuaTable;
  if (Live(f) && Live(t)) f->Call(t);
}

void AniEventHandler::OnDestroy() {
  MLuaTable.reset();
  trigger1.reset();
  trigger2.reset();
}

void AnimationLuaCallback::Replace(lua::LuaFunctionPtr& field, lua::LuaFunctionPtr func) {
  ZU_DCHECK_MAIN_THREAD();
  // The old function is released first, while the field still points at it; after the move it
  // could no longer be reached from here.
  ReleaseField(field);
  field = std::move(func);
}

void AnimationLuaCallback::ReleaseField(lua::LuaFunctionPtr& field) {
  // Released now even while another holder keeps the pointer: the function
  // belongs to this component once handed over. Not during its own call,
  // which still needs it.
  if (Live(field) && !field->IsCalling()) field->Release();
  field.reset();
}

void AnimationLuaCallback::LuaCallback() {
  lua::LuaFunctionPtr f = luaFunc;
  if (Live(f)) f->Call();
}

void AnimationLuaCallback::LuaCallbackFloat(float value) {
  lua::LuaFunctionPtr f = luaFuncFloat;
  if (Live(f)) f->Call(value);
}

void AnimationLuaCallback::LuaCallbackInt(int value) {
  lua::LuaFunctionPtr f = luaFuncInt;
  if (Live(f)) f->Call(value);
}

void AnimationLuaCallback::LuaCallbackString(std::string value) {
  lua::LuaFunctionPtr f = luaFuncString;
  if (Live(f)) f->Call(value);
}

void AnimationLuaCallback::OnDestroy() {
  ReleaseField(luaFunc);
  ReleaseField(luaFuncFloat);
  ReleaseField(luaFuncInt);
  ReleaseField(luaFuncString);
}

}  // namespace ZuFramework
