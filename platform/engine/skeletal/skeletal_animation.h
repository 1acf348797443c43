// The skeletal-animation stand-in's scene component: a skeleton and its
// animation state made from skeleton data; the state moves on by the frame's
// game time in the component's Update.
//
//   auto* hero = go->AddComponent<skeletal::SkeletalAnimation>();
//   hero->SetSkeletonData(data);                       // a new skeleton and state
//   hero->AnimationState()->SetAnimation(0, "run", true);
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/skeletal/animation_state.h"
#include "engine/skeletal/skeleton.h"

namespace skeletal {

class SkeletalAnimation : public engine::Component {
 public:
  SkeletalAnimation() = default;
  // A copy has the data and a fresh skeleton and state.
  SkeletalAnimation(const SkeletalAnimation& other) : Component(other) { SetSkeletonData(other.data_); }

  const SkeletonDataPtr& skeletonData() const { return data_; }
  // Makes a new skeleton and animation state from the data (null: none).
  void SetSkeletonData(SkeletonDataPtr data);
  // Null without skeleton data.
  Skeleton* skeleton() const { return skeleton_.get(); }
  const AnimationStatePtr& AnimationState() const { return state_; }

  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  SkeletonDataPtr data_;
  std::unique_ptr<Skeleton> skeleton_;
  AnimationStatePtr state_;
};

}  // namespace skeletal
