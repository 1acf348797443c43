/*
 * Passes throw settings and part of a pose from one spawn point to another through a snapshot of
 * plain values, which later changes to the source cannot reach.
 */
#include "scene/dice_spawn_point.h"

#include "engine/transform.h"

namespace ZuFramework {

DiceSpawnPointParam::DiceSpawnPointParam(const DiceSpawnPoint& p)
    : throwForce(p.throwForce),
      angular(p.angular),
      angularForce(p.angularForce),
      initRotation(p.initRotation),
      delay(p.delay),
      transformRotation(p.transform()->rotation()),
      transformPosition(p.transform()->position()),
      canChangeMesh(p.canChangeMesh) {}

void DiceSpawnPoint::ApplyParam(const DiceSpawnPoint& spawnPoint) {
  // Through a snapshot, so that the point applied to itself reads its values
  // from before the change.
  ApplyParam(DiceSpawnPointParam(spawnPoint));
}

void DiceSpawnPoint::ApplyParam(const DiceSpawnPointParam& param) {
  angular = param.angular;
  angularForce = param.angularForce;
  delay = param.delay;
  initRotation = param.initRotation;
  throwForce = param.throwForce;
  canChangeMesh = param.canChangeMesh;
  engine::Transform* t = transform();
  // A point at x = -2 that takes (2, 5, 1) ends at (-2, 5, 1), so it stays on its own side.
  t->SetPosition({t->position().x, param.transformPosition.y, param.transformPosition.z});
  engine::Vector3 own = t->eulerAngles();
  engine::Vector3 source = param.transformRotation.eulerAngles();
  t->SetRotation(engine::Quaternion::Euler(own.x, -source.y, own.z));
}

void SwapDiceSpawnPoints(DiceSpawnPoint& first, DiceSpawnPoint& second) {
  // With yaws 30 and -40, first turns to 40 and second to -30; without the snapshot second would
  // read the new 40 and end at -40 again.
  DiceSpawnPointParam snapshot(first);
  first.ApplyParam(second);
  second.ApplyParam(snapshot);
}

}  // namespace ZuFramework
