#include <string>

#include "core/lua/register.h"
#include "core/lua/skeletal_waits.h"
#include "lua/class_builder.h"

namespace ZuFramework::CoreLua {

void RegisterLuaApi(lua::LuaState& state) {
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
