/*
 * Registers the UI classes for scripts, layout first, then graphics, then controls.
 */
#include "engine/ui/lua/lua_api_parts.h"
#include "engine/ui/lua/register.h"

namespace ui {

void RegisterLuaApi(lua::LuaState& state) {
  lua_api::RegisterLayout(state);
  lua_api::RegisterGraphics(state);
  lua_api::RegisterControls(state);
}

}  // namespace ui
