// DiceRigidbody: sits on a die's rigid-body object and forwards the
// collisions that enter it to the die (DiceController sets the callback).
//
//   auto* forwarder = body->AddComponent<ZuFramework::DiceRigidbody>();
//   forwarder->onColliderEnterCallback = [](const engine::Collision& c) { ... };
#pragma once

#include <functional>
#include <memory>

#include "engine/collision.h"
#include "engine/component.h"
#include "engine/rigidbody.h"

namespace ZuFramework {

class DiceRigidbody : public engine::Component, public engine::CollisionListener {
 public:
  DiceRigidbody() = default;

  engine::Handle<engine::Rigidbody> rig;  // taken from its own object when it wakes
  std::function<void(const engine::Collision&)> onColliderEnterCallback;

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // A copy has no callback: its die sets one when it wakes.
  DiceRigidbody(const DiceRigidbody& other) : engine::Component(other) {}
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework
