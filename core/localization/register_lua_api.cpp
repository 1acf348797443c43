#include "core/localization/register.h"

#include "core/localization/localization_property.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"

namespace ZuFramework::Localization {

// So the scripts receive them in "OnSetLocalizationProperty"; they reach
// Engine.Component's members and nothing of their own. The sprite kind is
// not exposed: it reaches the scripts as an Engine.Component.
void RegisterLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<LocalizationFloat>(state, "ZuFramework.LocalizationFloat").Base<engine::Component>();
  lua::ClassBuilder<LocalizationVector2>(state, "ZuFramework.LocalizationVector2").Base<engine::Component>();
  lua::ClassBuilder<LocalizationVector3>(state, "ZuFramework.LocalizationVector3").Base<engine::Component>();
}

}  // namespace ZuFramework::Localization
