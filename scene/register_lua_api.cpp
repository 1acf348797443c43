/*
 * Makes the dice spawn point and its snapshot available to Lua, then passes the same state to six
 * further functions that bind the remaining scene parts. The quoted names are what scripts use, so
 * a C++ member can be renamed freely while its string stays.
 */
#include "scene/register.h"

#include "lua/class_builder.h"
#include "scene/dice_spawn_point.h"
#include "scene/lua_api_parts.h"

namespace ZuFramework::Scene {

void RegisterLuaApi(lua::LuaState& state) {
  // Both ApplyParam entries share one script name, and the argument's type, a spawn point or a
  // snapshot, decides which runs.
  lua::ClassBuilder<DiceSpawnPoint>(state, "ZuFramework.DiceSpawnPoint")
      .Base<engine::Component>()
      .Field("throwForce", &DiceSpawnPoint::throwForce)
      .Field("angular", &DiceSpawnPoint::angular)
      .Field("angularForce", &DiceSpawnPoint::angularForce)
      .Field("initRotation", &DiceSpawnPoint::initRotation)
      .Field("delay", &DiceSpawnPoint::delay)
      .Field("remainTime", &DiceSpawnPoint::remainTime)
      .Field("isShooted", &DiceSpawnPoint::isShooted)
      .Field("canChangeMesh", &DiceSpawnPoint::canChangeMesh)
      .Method("ApplyParam", [](DiceSpawnPoint& self, const DiceSpawnPoint& other) { self.ApplyParam(other); })
      .Method("ApplyParam",
              [](DiceSpawnPoint& self, const DiceSpawnPointParam& param) { self.ApplyParam(param); });
  // A snapshot is constructed from a spawn point. It adds the transform's rotation and position
  // and leaves out remainTime and isShooted.
  lua::ClassBuilder<DiceSpawnPointParam>(state, "ZuFramework.DiceSpawnPointParam")
      .Constructor<const DiceSpawnPoint&>()
      .Field("throwForce", &DiceSpawnPointParam::throwForce)
      .Field("angular", &DiceSpawnPointParam::angular)
      .Field("angularForce", &DiceSpawnPointParam::angularForce)
      .Field("initRotation", &DiceSpawnPointParam::initRotation)
      .Field("delay", &DiceSpawnPointParam::delay)
      .Field("transformRotation", &DiceSpawnPointParam::transformRotation)
      .Field("transformPosition", &DiceSpawnPointParam::transformPosition)
      .Field("canChangeMesh", &DiceSpawnPointParam::canChangeMesh);
  RegisterDiceLuaApi(state);
  RegisterMapLuaApi(state);
  RegisterStoryLuaApi(state);
  RegisterKitLuaApi(state);
  RegisterEffectsLuaApi(state);
  RegisterBridgesLuaApi(state);
}

}  // namespace ZuFramework::Scene
