// DiceFollow: a die's shadow. Every frame it follows its target on the
// flagged world axes, shrinks on the flagged scale axes and fades its sprite
// with the distance it had to cover: full at 0, gone at 10 units or more.
//
//   auto* shadow = engine::Instantiate(*shadowTemplate)->GetComponent<ZuFramework::DiceFollow>();
//   shadow->target = die->transform();
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"

namespace ZuFramework {

class DiceFollow : public engine::Component {
 public:
  static constexpr float kVanishDistance = 10;

  DiceFollow() = default;

  bool positionX = false, positionY = false, positionZ = false;  // world axes that follow the target
  bool scaleX = false, scaleY = false, scaleZ = false;           // local scale axes that shrink
  bool isChangeAlpha = false;                                    // fade the sprite
  engine::Handle<engine::Transform> target;
  engine::Handle<engine::SpriteRenderer> sprite;
  float _distanceToTarget = 0;  // measured this frame, before moving

  void Update() override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuFramework
