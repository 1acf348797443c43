// The kits' registration: the store kit's product classes for the scripts,
// under "Kits.Store" (ProductType, ProductDefinition, ProductMetadata,
// Product), and the push kit's event arguments under "Kits.Push"
// (TokenReceivedEventArgs, PushMessage, MessageReceivedEventArgs). The kits
// have no types for the start-up scan.
//
//   kits::RegisterLuaApi(state);   // game/lua_binder.cpp, after the engine's
#pragma once

#include "lua/lua_fwd.h"

namespace kits {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace kits
