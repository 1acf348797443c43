/*
 * Runs the four registration parts on one Lua state, with Component registered before the scene
 * classes derived from it.
 */
#include "engine/lua/lua_api_parts.h"
#include "engine/lua/register.h"

namespace engine {

void RegisterLuaApi(lua::LuaState& state) {
  lua_api::RegisterObjects(state);
  lua_api::RegisterValues(state);
  lua_api::RegisterServices(state);
  lua_api::RegisterScene(state);
}

}  // namespace engine
