// The scene's physics settings and queries: gravity, automatic stepping,
// one step by hand, and raycasts against the colliders of the scene.
//
//   engine::Physics::SetAutoSimulation(false);     // the fixed steps no longer move the world
//   engine::Physics::Simulate(0.02f);              // exactly one step, events included
//   engine::RaycastHit hit;
//   if (engine::Physics::Raycast(camera->ScreenPointToRay(tap), &hit, engine::Physics::kInfinity,
//                                ~(1 << 8))) { ... hit.collider ... }
//
// Every member works on the current engine's world (docs/engine.md,
// "Physics"); without an engine they throw std::logic_error. Main thread only.
#pragma once

#include <limits>

#include "engine/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// A half-line: origin and a unit direction.
struct Ray {
  Vector3 origin;
  Vector3 direction;  // normalised by the constructor

  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// What a raycast met first. The pointers are valid until the end of the frame.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // the surface's outward normal at the point
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, or null for a static one
  Transform* transform = nullptr;  // the body's transform, else the collider's
};

class Physics {
 public:
  static constexpr int kAllLayers = ~0;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // How far an "unlimited" raycast reaches: Bullet needs an end point.
  static constexpr float kRaycastReach = 100000.0f;

  // (0, -9.81, 0) until set; a non-finite value is std::invalid_argument.
  static Vector3 gravity();
  static void SetGravity(Vector3 gravity);

  // On (the default): every fixed step of the engine advances the world once,
  // after the FixedUpdate calls. Off: only Simulate moves it.
  static bool autoSimulation();
  static void SetAutoSimulation(bool on);

  // Advances the world by exactly one step of `step` seconds, then writes the
  // bodies' poses to their transforms and calls the contact events. A step
  // that is not a positive finite number is std::invalid_argument; calling it
  // from inside a contact event is std::logic_error.
  static void Simulate(float step);

  // The nearest collider the ray meets within maxDistance (infinity reaches
  // kRaycastReach) whose object's layer is in layerMask; triggers count.
  static bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = kInfinity,
                      int layerMask = kAllLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance = kInfinity,
                      int layerMask = kAllLayers);
};

}  // namespace engine
