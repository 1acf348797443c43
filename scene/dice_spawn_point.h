// DiceSpawnPoint: where one die is placed and thrown from, with its throw
// parameters; DiceSpawnPointParam: a snapshot of one, so two points can swap.
//
//   point->ApplyParam(*other);                      // other's parameters, height, depth and mirrored yaw
//   ZuFramework::SwapDiceSpawnPoints(*first, *second);
//
// The point's transform counts too: its world position is where the die
// stands, its forward axis the throw direction.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/quaternion.h"
#include "engine/vector.h"

namespace ZuFramework {

class DiceSpawnPoint;

struct DiceSpawnPointParam {
  float throwForce = 0;
  engine::Vector3 angular;
  float angularForce = 0;
  engine::Vector3 initRotation;
  float delay = 0;
  engine::Quaternion transformRotation;  // the point's world rotation
  engine::Vector3 transformPosition;     // the point's world position
  bool canChangeMesh = false;

  // The point's parameters and its current world pose.
  explicit DiceSpawnPointParam(const DiceSpawnPoint& spawnPoint);
};

class DiceSpawnPoint : public engine::Component {
 public:
  DiceSpawnPoint() = default;

  float throwForce = 700;
  engine::Vector3 angular{90, 150, 0};  // spin direction, normalised when thrown
  float angularForce = 500;
  engine::Vector3 initRotation;  // Euler degrees
  float delay = 0;               // seconds of simulated time before the throw
  float remainTime = 0;          // the countdown of delay during a roll
  bool isShooted = false;        // thrown in the current roll
  bool canChangeMesh = false;    // takes the special mesh in a special roll

  // Takes the source's parameters (not remainTime and isShooted), its world
  // height and depth (keeping its own x), and its yaw negated (keeping its
  // own pitch and roll). The point itself as source keeps all but the yaw,
  // which it negates.
  void ApplyParam(const DiceSpawnPoint& spawnPoint);
  void ApplyParam(const DiceSpawnPointParam& param);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

// The swap of two points: each takes the other's parameters, height, depth
// and negated yaw. The second reads a snapshot of the first taken before it changed.
void SwapDiceSpawnPoints(DiceSpawnPoint& first, DiceSpawnPoint& second);

}  // namespace ZuFramework
