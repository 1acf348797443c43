// DiceController: one die of the dice scene. Its rigid body is thrown and
// recorded by the roll controller; the visual body under it is turned so the
// wanted face shows; floor touches (an object named exactly "Bottom") reach
// the hit-bottom callback.
//
//   die->SetHitBottomCallback([](DiceController* d) { ... });
//   die->SetColliderEnable(false);                  // collider off, body frozen
//   die->ApplyTransform(position, rotation);        // a recorded pose
//   bool resting = die->IsStop();                   // linear speed exactly zero
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/collision.h"
#include "engine/component.h"
#include "engine/quaternion.h"
#include "engine/rigidbody.h"
#include "engine/transform.h"
#include "engine/vector.h"
#include "scene/dice_rigidbody.h"

namespace ZuFramework {

class DiceController : public engine::Component, public engine::CollisionListener {
 public:
  static constexpr const char* kFloorName = "Bottom";

  DiceController() = default;

  engine::Handle<engine::Rigidbody> rig;       // set in the scene
  engine::Handle<DiceRigidbody> diceRig;       // the forwarder on rig's object (set in the scene)
  engine::Handle<engine::Transform> diceBody;  // the visual body under rig's object (set in the scene)
  engine::Handle<engine::Animator> animator;   // diceBody's, taken when the die wakes
  std::function<void(DiceController*)> _hitBottomCallback;
  engine::Handle<engine::Collider> _collider;  // rig's object's, taken when the die wakes

  // Points the forwarder at this die and takes the animator and the collider.
  void Awake() override;

  // Collider on and the body free, or collider off and every axis frozen.
  // Without a collider nothing changes.
  void SetColliderEnable(bool isEnable);
  void SetHitBottomCallback(std::function<void(DiceController*)> callback);
  // Calls the hit-bottom callback when the object hit is named "Bottom".
  void OnCollisionEnter(const engine::Collision& collision) override;
  // The die object's world position and the rigid body's world rotation.
  void ApplyTransform(engine::Vector3 position, engine::Quaternion rotation);
  // Rigid body and visual body back to their parent's origin, unturned.
  void Reset();
  // The rigid body's linear speed is exactly zero (spinning in place counts).
  bool IsStop() const;
  void PlayAnimation(const std::string& animationName);

  // The scene references; what the die takes when it wakes is taken anew.
  DiceController(const DiceController& other);
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuFramework
