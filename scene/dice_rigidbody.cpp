/*
 * Finds its object's rigid body on waking and passes entering collisions to the callback, when one
 * is set.
 */
#include "scene/dice_rigidbody.h"

namespace ZuFramework {

void DiceRigidbody::Awake() {
  rig = GetComponent<engine::Rigidbody>();
}

void DiceRigidbody::OnCollisionEnter(const engine::Collision& collision) {
  if (onColliderEnterCallback) onColliderEnterCallback(collision);
}

}  // namespace ZuFramework
