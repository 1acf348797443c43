#include "scene/register.h"

#include "core/register_types.h"
#include "engine/component_type.h"
#include "scene/dice_controller.h"
#include "scene/dice_follow.h"
#include "scene/dice_rigidbody.h"
#include "scene/dice_spawn_point.h"

namespace ZuFramework::Scene {

namespace {

engine::ComponentType SpawnPointType() {
  return engine::ComponentType::Of<DiceSpawnPoint>()
      .Field("throwForce", &DiceSpawnPoint::throwForce)
      .Field("angular", &DiceSpawnPoint::angular)
      .Field("angularForce", &DiceSpawnPoint::angularForce)
      .Field("initRotation", &DiceSpawnPoint::initRotation)
      .Field("delay", &DiceSpawnPoint::delay)
      .Field("remainTime", &DiceSpawnPoint::remainTime)
      .Field("isShooted", &DiceSpawnPoint::isShooted)
      .Field("canChangeMesh", &DiceSpawnPoint::canChangeMesh);
}

engine::ComponentType FollowType() {
  return engine::ComponentType::Of<DiceFollow>()
      .Field("positionX", &DiceFollow::positionX)
      .Field("positionY", &DiceFollow::positionY)
      .Field("positionZ", &DiceFollow::positionZ)
      .Field("scaleX", &DiceFollow::scaleX)
      .Field("scaleY", &DiceFollow::scaleY)
      .Field("scaleZ", &DiceFollow::scaleZ)
      .Field("isChangeAlpha", &DiceFollow::isChangeAlpha)
      .Field("target", &DiceFollow::target)
      .Field("sprite", &DiceFollow::sprite);
}

}  // namespace

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  auto& m = registry.Module(kModuleName);
  m.Class<DiceController>("DiceController", ns)
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<DiceController>()
                     .Field("rig", &DiceController::rig)
                     .Field("diceRig", &DiceController::diceRig)
                     .Field("diceBody", &DiceController::diceBody));
  m.Class<DiceRigidbody>("DiceRigidbody", ns)
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<DiceRigidbody>());
  m.Class<DiceSpawnPoint>("DiceSpawnPoint", ns).Base<engine::Component>().Attribute(SpawnPointType());
  m.Class<DiceFollow>("DiceFollow", ns).Base<engine::Component>().Attribute(FollowType());
}

}  // namespace ZuFramework::Scene
