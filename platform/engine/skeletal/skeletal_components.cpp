#include "engine/engine.h"
#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"

namespace skeletal {

void SkeletalAnimation::SetSkeletonData(SkeletonDataPtr data) {
  data_ = std::move(data);
  skeleton_ = data_ ? std::make_unique<Skeleton>(data_) : nullptr;
  state_ = data_ ? std::make_shared<skeletal::AnimationState>(data_) : nullptr;
}

void SkeletalAnimation::Update() {
  if (state_) state_->Update(static_cast<float>(engine::Time::deltaTime()));
}

SkeletalGraphic::SkeletalGraphic(const SkeletalGraphic& other)
    : MaskableGraphic(other),
      data_(other.data_),
      startingAnimation_(other.startingAnimation_),
      startingLoop_(other.startingLoop_) {
  Initialize();
}

void SkeletalGraphic::SetSkeletonData(SkeletonDataPtr data) {
  data_ = std::move(data);
  Initialize();
}

void SkeletalGraphic::Initialize() {
  skeleton_ = data_ ? std::make_unique<Skeleton>(data_) : nullptr;
  state_ = data_ ? std::make_shared<skeletal::AnimationState>(data_) : nullptr;
  if (state_ && !startingAnimation_.empty() && data_->FindAnimation(startingAnimation_) != nullptr) {
    state_->SetAnimation(0, startingAnimation_, startingLoop_);
  }
  SetVerticesDirty();
}

void SkeletalGraphic::Update() {
  if (state_) state_->Update(static_cast<float>(engine::Time::deltaTime()));
}

}  // namespace skeletal
