// The skeletal-animation stand-in's UI graphic: a skeleton drawn on a canvas
// (headless: its rectangle), with a colour and a starting animation that
// plays on track 0 whenever the graphic is (re)built from its data. The state
// moves on by the frame's game time in the component's Update.
//
//   auto* g = go->AddComponent<skeletal::SkeletalGraphic>();
//   g->SetStartingAnimation("idle");
//   g->SetStartingLoop(true);
//   g->SetSkeletonData(data);               // builds: "idle" now plays on track 0
//   g->SetColor({1, 1, 1, 0.5f});
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/skeletal/animation_state.h"
#include "engine/skeletal/skeleton.h"
#include "engine/ui/graphic.h"

namespace skeletal {

class SkeletalGraphic : public ui::MaskableGraphic {
 public:
  SkeletalGraphic() = default;
  // A copy has the data, colour and starting animation, and is built anew.
  SkeletalGraphic(const SkeletalGraphic& other);

  const SkeletonDataPtr& skeletonData() const { return data_; }
  // Sets the data and builds the graphic from it (null: no skeleton, no state).
  void SetSkeletonData(SkeletonDataPtr data);
  // Makes a new skeleton and animation state from the data and starts the
  // starting animation on track 0 when the data has it.
  void Initialize();

  Skeleton* skeleton() const { return skeleton_.get(); }
  // Null without skeleton data.
  const AnimationStatePtr& AnimationState() const { return state_; }

  // Read when the graphic is built; setting it plays nothing by itself.
  const std::string& startingAnimation() const { return startingAnimation_; }
  void SetStartingAnimation(std::string name) { startingAnimation_ = std::move(name); }
  bool startingLoop() const { return startingLoop_; }
  void SetStartingLoop(bool loop) { startingLoop_ = loop; }

  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  SkeletonDataPtr data_;
  std::unique_ptr<Skeleton> skeleton_;
  AnimationStatePtr state_;
  std::string startingAnimation_;
  bool startingLoop_ = false;
};

}  // namespace skeletal
