/*
 * Moves a camera rig by a drag, a smoothed follow or a tween. Start records the offset between
 * Target and the rig, and Goal subtracts it from Target's current position, so FixedUpdate and
 * Recover head for the same point. A drag runs from OnGesture through the delta fields to Move, as
 * long as the subscription made in OnEnable is held. The movement limits are applied in Move only.
 */
#include "scene/camera_controller.h"

#include <utility>

#include "engine/engine.h"
#include "engine/mathf.h"
#include "scene/game_entry.h"
#include "tasks/main_thread_check.h"
#include "touch/gestures.h"
#include "tween/property_tweens.h"

namespace Zuvanti::Pgame {

namespace {

float ClampInto(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

}  // namespace

void CameraController::OnEnable() {
  gestureToken_ = touch::Gestures::OnGesture().Add(
      [this](const std::vector<touch::FingerPtr>& fingers) { OnGesture(fingers); });
}

void CameraController::OnDisable() {
  if (gestureToken_ != 0) touch::Gestures::OnGesture().Remove(gestureToken_);
  gestureToken_ = 0;
}

void CameraController::Start() {
  if (Target) offset = Target->position() - transform()->position();
  if (TheCamera) TheCamera->SetFieldOfView(Zoom);
}

void CameraController::OnGesture(const std::vector<touch::FingerPtr>& fingers) {
  if (fingers.empty()) return;
  for (const auto& finger : fingers)
    if (finger->isOverGui) return;
  const engine::Vector2 d = fingers.front()->screenDelta();
  const float dt = static_cast<float>(engine::Time::deltaTime());
  // Negated so that the rig goes against the finger and the board seems to go with it: a delta of
  // 100 in a frame of 0.02 s at speed 0.8 gives -1.6.
  fMoveDeltaX = -(d.x * dt * MoveSpeed);
  fMoveDeltaZ = -(d.y * dt * MoveSpeed);
  Move();
}

void CameraController::Move() {
  if (fMoveDeltaX == 0 && fMoveDeltaZ == 0) return;
  engine::Transform* rig = transform();
  const engine::Vector3 p = rig->position();
  const engine::Vector3 r = rig->right();
  engine::Vector3 f = rig->forward();
  // Without the height taken out and the length restored, a rig that looks down would pan more
  // slowly the steeper it is tilted.
  f.y = 0;
  f = f.normalized();
  const float x = ClampInto(p.x + r.x * fMoveDeltaX + f.x * fMoveDeltaZ, MinMoveX, MaxMoveX);
  const float z = ClampInto(p.z + r.z * fMoveDeltaX + f.z * fMoveDeltaZ, MinMoveZ, MaxMoveZ);
  const float y = p.y + r.y * fMoveDeltaX;
  rig->SetPosition({x, y, z});
}

engine::Vector3 CameraController::Goal() const {
  const engine::Vector3 p = transform()->position();
  if (!Target) return p;
  const engine::Vector3 t = Target->position();
  return {t.x - offset.x, p.y, t.z - offset.z};
}

void CameraController::FixedUpdate() {
  GameEntry* entry = GameEntry::Instance.Get();
  if (entry == nullptr || !entry->isJumping) return;
  const engine::Vector3 p = transform()->position();
  // With Smoothing 5 and a step of 0.02 s the rig covers a tenth of the remaining way; the cap at
  // 1 keeps a long step from overshooting.
  const float k = engine::Mathf::Clamp01(Smoothing * static_cast<float>(engine::Time::deltaTime()));
  transform()->SetPosition(p + (Goal() - p) * k);
}

void CameraController::Recover(std::function<void()> callBack) {
  ZU_DCHECK_MAIN_THREAD();
  auto move = tween::props::Move(transform(), Goal(), kRecoverSeconds, false, "CameraController.Recover");
  move->OnComplete([callBack = std::move(callBack)] {
    if (callBack) callBack();
  });
}

std::unique_ptr<engine::Component> CameraController::Clone() const {
  auto copy = std::make_unique<CameraController>(*this);
  // With the token kept, disabling the copy would remove this rig's listener.
  copy->gestureToken_ = 0;
  return copy;
}

void CameraController::RemapReferences(const engine::CloneMap& map) {
  Target = map.Map(Target);
  TheCamera = map.Map(TheCamera);
}

}  // namespace Zuvanti::Pgame
