// Adds the game-server connection's types to a type registry, in declaration
// order, in the framework module "com.zuvanti.framework"; and registers its
// script-facing classes with a Lua state.
//
//   ZuFramework::RegisterTypes(registry);      // core first
//   ZuFramework::Net::RegisterTypes(registry);
//   ZuFramework::Net::RegisterLuaApi(state);
#pragma once

#include "di/type_registry.h"

namespace lua {
class LuaState;
}

namespace ZuFramework::Net {

void RegisterTypes(di::TypeRegistry& registry);

// Registers NetStreamClient, NetStreamStatus, ClientType, AESPacketCrypto and
// the Utility endpoint helpers for the scripts.
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Net
