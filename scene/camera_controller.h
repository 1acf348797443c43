// CameraController: the dice-board scene's camera rig. One finger dragged
// over the board pans the rig inside a rectangle of the board's plane; while
// the player's piece jumps the rig follows it at each fixed step; before a
// roll Recover tweens the rig back above the piece.
//
//   rig->Target = piece->transform();
//   rig->MinMoveX = -20; rig->MaxMoveX = 20; rig->MinMoveZ = -30; rig->MaxMoveZ = 10;
//   rig->Recover([] { Roll(); });        // 0.8 s later the rig is above the piece
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/vector.h"
#include "touch/finger.h"

namespace Zuvanti::Pgame {

class CameraController : public engine::Component {
 public:
  static constexpr float kRecoverSeconds = 0.8f;

  engine::Handle<engine::Transform> Target;
  engine::Handle<engine::Camera> TheCamera;
  float Smoothing = 5;
  engine::Vector3 offset{};  // Target's position minus the rig's, taken at start
  float Zoom = 30;           // field of view, degrees
  float MoveSpeed = 0.8f;
  float MaxMoveX = 0;
  float MinMoveX = 0;
  float MaxMoveZ = 0;
  float MinMoveZ = 0;
  float fMoveDeltaX = 0;
  float fMoveDeltaZ = 0;

  // Tweens the rig back above Target over 0.8 s, then calls callBack (may be empty).
  void Recover(std::function<void()> callBack);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void FixedUpdate() override;

  // A copy has the fields, not this rig's subscription.
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  void OnGesture(const std::vector<touch::FingerPtr>& fingers);
  void Move();
  engine::Vector3 Goal() const;

  engine::EventToken gestureToken_ = 0;  // 0: not listening
};

}  // namespace Zuvanti::Pgame
