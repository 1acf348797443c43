// Skeleton data of the skeletal-animation stand-in: the animations (each with
// a duration in seconds and timed events) and the slots a skeleton is made of.
// Shared and read-only once built; skeletons and animation states read it.
//
//   auto data = std::make_shared<skeletal::SkeletonData>("Hero");
//   data->AddSlot("weapon");
//   data->AddAnimation("attack", 1.2f, {{"hit", 0.4f}});
//   const skeletal::AnimationData* attack = data->FindAnimation("attack");   // null when missing
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skeletal {

// A timed event of an animation: fired when the animation's time passes it.
struct EventData {
  std::string name;
  float time = 0;
};

struct AnimationData {
  std::string name;
  float duration = 0;
  std::vector<EventData> events;  // in time order
};

struct SlotData {
  std::string name;
};

class SkeletonData {
 public:
  explicit SkeletonData(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // An animation of a name already there replaces it. A duration or an event
  // time that is negative or not finite is std::invalid_argument; events are
  // kept sorted by time (equal times keep their order).
  void AddAnimation(std::string name, float duration, std::vector<EventData> events = {});
  // A second slot of the same name is std::invalid_argument.
  void AddSlot(std::string name);

  const AnimationData* FindAnimation(std::string_view name) const;
  const std::vector<AnimationData>& animations() const { return animations_; }
  const std::vector<SlotData>& slots() const { return slots_; }

 private:
  std::string name_;
  std::vector<AnimationData> animations_;
  std::vector<SlotData> slots_;
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

}  // namespace skeletal
