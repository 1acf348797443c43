#include "game/lua_binder.h"

#include <stdexcept>
#include <string>

#include "di/type_key.h"

#include "core/database/register.h"
#include "core/lua/register.h"
#include "core/register.h"
#include "engine/lua/register.h"
#include "engine/skeletal/register.h"
#include "engine/ui/lua/register.h"
#include "kits/register.h"
#include "launch/register.h"
#include "lua/lua_state.h"
#include "net/register.h"
#include "scene/register.h"
#include "script/register.h"
#include "services/register.h"
#include "services/wox/register.h"
#include "tessel/logger/register.h"
#include "tessel/register.h"
#include "touch/register.h"
#include "ui/register.h"

void LuaBinder::Bind(lua_State* L) {
  lua::LuaState* state = lua::LuaState::From(L);
  if (state == nullptr) throw std::invalid_argument("LuaBinder.Bind needs a state made by the binding layer");
  // One line per library, in the order of docs/layers.md.
  engine::RegisterLuaApi(*state);
  ui::RegisterLuaApi(*state);
  skeletal::RegisterLuaApi(*state);
  touch::RegisterLuaApi(*state);
  kits::RegisterLuaApi(*state);
  ZuFramework::Core::RegisterLuaApi(*state);
  ZuFramework::Script::RegisterLuaApi(*state);
  ZuFramework::CoreLua::RegisterLuaApi(*state);
  ZuFramework::Database::RegisterLuaApi(*state);
  ZuFramework::UIKit::RegisterLuaApi(*state);
  ZuFramework::Net::RegisterLuaApi(*state);
  ZuFramework::Scene::RegisterLuaApi(*state);
  Zuvanti::Tessel::Core::RegisterLuaApi(*state);
  Zuvanti::Tessel::Logger::RegisterLuaApi(*state);
  ZuFramework::Services::RegisterLuaApi(*state);
  ZuFramework::Wox::RegisterLuaApi(*state);
  ZuFramework::Launch::RegisterLuaApi(*state);
}

// No callback type of the libraries linked so far is made from Lua; the
// libraries that add one register its creator here.
void DelegateFactory::Init() {}

std::any DelegateFactory::CreateDelegate(di::TypeKey callbackType, const std::any&) {
  throw std::invalid_argument("no delegate creator for " + di::DemangledName(callbackType));
}

std::any DelegateFactory::CreateDelegate(di::TypeKey callbackType, const std::any&, const std::any&) {
  throw std::invalid_argument("no delegate creator for " + di::DemangledName(callbackType));
}

std::any DelegateFactory::RemoveDelegate(const std::any& callback, const std::any&) {
  return callback;
}

std::any DelegateFactory::RemoveDelegateCallback(const std::any& callback, const std::any& other) {
  (void)other;
  return callback;
}
