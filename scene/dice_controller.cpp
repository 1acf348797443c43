/*
 * Ties one die's physics to whoever rolls it. Awake hooks diceRig so that a collision there
 * reaches OnCollisionEnter, which filters by the floor's name and hands this die to the stored
 * callback. Awake also takes the collider and the animator, so SetColliderEnable and PlayAnimation
 * do nothing until it has run.
 */
#include "scene/dice_controller.h"

#include <utility>

#include "engine/game_object.h"

namespace ZuFramework {

// Leaves animator, _collider and the hit callback empty, so a copy needs its own Awake and
// SetHitBottomCallback.
DiceController::DiceController(const DiceController& other)
    : engine::Component(other), rig(other.rig), diceRig(other.diceRig), diceBody(other.diceBody) {}

void DiceController::RemapReferences(const engine::CloneMap& map) {
  rig = map.Map(rig);
  diceRig = map.Map(diceRig);
  diceBody = map.Map(diceBody);
}

void DiceController::Awake() {
  if (diceRig) {
    // A handle, not this: the forwarder may outlive the die.
    diceRig->onColliderEnterCallback =
        [self = engine::Handle<DiceController>(this)](const engine::Collision& c) {
          if (self) self->OnCollisionEnter(c);
        };
  }
  animator = diceBody ? diceBody->gameObject()->GetComponent<engine::Animator>() : nullptr;
  _collider = rig ? rig->gameObject()->GetComponent<engine::Collider>() : nullptr;
}

void DiceController::SetColliderEnable(bool isEnable) {
  if (!_collider) return;
  _collider->SetEnabled(isEnable);
  if (rig)
    rig->SetConstraints(isEnable ? engine::RigidbodyConstraints::None
                                 : engine::RigidbodyConstraints::FreezeAll);
}

void DiceController::SetHitBottomCallback(std::function<void(DiceController*)> callback) {
  _hitBottomCallback = std::move(callback);
}

void DiceController::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.gameObject->name() == kFloorName && _hitBottomCallback) _hitBottomCallback(this);
}

void DiceController::ApplyTransform(engine::Vector3 position, engine::Quaternion rotation) {
  transform()->SetPosition(position);
  if (rig) rig->SetRotation(rotation);
}

void DiceController::Reset() {
  // Only the local pose is reset; this sets no velocity.
  for (engine::Transform* t : {rig ? rig->transform() : nullptr, diceBody.Get()}) {
    if (t != nullptr) t->SetLocalPositionAndRotation(engine::Vector3::zero(), engine::Quaternion::identity());
  }
}

// A die without a rigid body counts as stopped; there is no tolerance, so a drift of 0.001 still
// counts as moving.
bool DiceController::IsStop() const {
  return !rig || rig->velocity().magnitude() <= 0;
}

void DiceController::PlayAnimation(const std::string& animationName) {
  if (animator) animator->Play(animationName);
}

}  // namespace ZuFramework
