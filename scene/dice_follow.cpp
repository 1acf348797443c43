/*
 * Moves an object onto its target along the flagged axes; the gap left on the other axes, plus the
 * target's latest movement, sets its size and alpha.
 */
#include "scene/dice_follow.h"

#include <algorithm>

#include "engine/mathf.h"

namespace ZuFramework {

void DiceFollow::RemapReferences(const engine::CloneMap& map) {
  target = map.Map(target);
  sprite = map.Map(sprite);
}

void DiceFollow::Update() {
  if (!target) return;
  engine::Transform* self = transform();
  engine::Vector3 own = self->position();
  engine::Vector3 goal = target->position();
  _distanceToTarget = engine::Vector3::Distance(own, goal);
  self->SetPosition({positionX ? goal.x : own.x, positionY ? goal.y : own.y, positionZ ? goal.z : own.z});
  // At distance 4 this is 0.6; beyond 10 it turns negative, and max and Clamp hold it at 0.
  float shrink = 1 - _distanceToTarget / kVanishDistance;
  float s = std::max(shrink, 0.0f);
  engine::Vector3 scale = self->localScale();
  self->SetLocalScale({scaleX ? s : scale.x, scaleY ? s : scale.y, scaleZ ? s : scale.z});
  if (isChangeAlpha && sprite) sprite->SetColor({1, 1, 1, engine::Mathf::Clamp(shrink, 0.0f, 1.0f)});
}

}  // namespace ZuFramework
