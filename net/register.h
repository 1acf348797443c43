// The game-server connection's registration: its types in the framework
// module for the start-up scan, in declaration order, and NetStreamClient,
// NetStreamStatus, ClientType, AESPacketCrypto and the Utility endpoint
// helpers for the scripts.
//
//   ZuFramework::Net::RegisterTypes(registry);   // game/game_module.cpp, after the script host
//   ZuFramework::Net::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Net {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Net
