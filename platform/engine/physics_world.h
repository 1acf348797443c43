// The physics world of the engine's scene, over Bullet (single precision).
// Internal to the engine: scripts and scene code use Physics, Rigidbody and
// the colliders; the engine steps it from its fixed steps and starts a fresh
// world with every scene load.
//
//   detail::PhysicsWorld& world = engine.physics();
//   world.AutomaticStep(0.02f);   // Engine::RunFixedSteps, after FixedUpdate
//
// Bullet's objects are made on first use, so an engine without bodies or
// colliders costs nothing. Main thread only.
#pragma once

#include <memory>

#include "engine/physics.h"
#include "engine/quaternion.h"
#include "engine/rigidbody.h"
#include "engine/vector.h"

namespace engine {

class Collider;

namespace detail {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 gravity() const;
  void SetGravity(Vector3 gravity);
  bool autoSimulation() const;
  void SetAutoSimulation(bool on);

  void Simulate(float step);
  // One step when automatic stepping is on; nothing otherwise.
  void AutomaticStep(float step);
  bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask);
  // A new scene: a fresh Bullet world; bodies and colliders that survived
  // the load (persistent objects) join it, their contacts forgotten.
  void StartScene();

  // Components enter the world when enabled on an active object and leave
  // when disabled or destroyed.
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);

  // State of a body in the world (record_ set).
  Vector3 Velocity(const Rigidbody& body) const;
  void SetVelocity(Rigidbody& body, Vector3 velocity);
  Vector3 AngularVelocity(const Rigidbody& body) const;
  void SetAngularVelocity(Rigidbody& body, Vector3 angularVelocity);
  void ApplyMass(Rigidbody& body);
  void ApplyConstraints(Rigidbody& body);
  void AddForce(Rigidbody& body, Vector3 force);
  bool IsSleeping(const Rigidbody& body) const;
  void WakeUp(Rigidbody& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The current engine's world; std::logic_error without an engine.
PhysicsWorld& CurrentPhysics();
// The current engine's world, or null (components leaving during shutdown).
PhysicsWorld* CurrentPhysicsOrNull();

}  // namespace detail
}  // namespace engine
