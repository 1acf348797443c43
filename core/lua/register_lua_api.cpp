#include <string>

#include "core/lua/localization_property.h"
#include "core/lua/register.h"
#include "core/lua/skeletal_waits.h"
#include "lua/class_builder.h"

namespace ZuFramework::CoreLua {

void RegisterLuaApi(lua::LuaState& state) {
  // The localized kinds, so the scripts receive them in
  // "OnSetLocalizationProperty": they reach Engine.Component's members and
  // nothing of their own. The sprite kind is not exposed: it reaches the
  // scripts as an Engine.Component.
  lua::ClassBuilder<LocalizationFloat>(state, "ZuFramework.LocalizationFloat").Base<engine::Component>();
  lua::ClassBuilder<LocalizationVector2>(state, "ZuFramework.LocalizationVector2").Base<engine::Component>();
  lua::ClassBuilder<LocalizationVector3>(state, "ZuFramework.LocalizationVector3").Base<engine::Component>();

  using W = SkeletalGraphicWaits;
  // Ordinary members: a destroyed graphic is the binding's error to the caller.
  lua::ClassBuilder<skeletal::SkeletalGraphic>(state, {})
      .Method("WaitForSkeletalAnimationComplete",
              [](skeletal::SkeletalGraphic* g, lua::LuaFunctionPtr fn) {
                W::WaitForSkeletalAnimationComplete(g, std::move(fn));
              })
      .Method("WaitForSkeletalEvent",
              [](skeletal::SkeletalGraphic* g, std::string name, lua::LuaFunctionPtr fn) {
                W::WaitForSkeletalEvent(g, std::move(name), std::move(fn));
              });
}

}  // namespace ZuFramework::CoreLua
