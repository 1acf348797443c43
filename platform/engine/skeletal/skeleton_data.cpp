#include "engine/skeletal/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace skeletal {

namespace {

void CheckTime(float t, const std::string& what) {
  if (!std::isfinite(t) || t < 0) throw std::invalid_argument(what + " must be a finite time of 0 or more");
}

}  // namespace

void SkeletonData::AddAnimation(std::string name, float duration, std::vector<EventData> events) {
  CheckTime(duration, "the duration of animation '" + name + "'");
  for (const EventData& e : events) CheckTime(e.time, "the time of event '" + e.name + "'");
  std::stable_sort(events.begin(), events.end(),
                   [](const EventData& a, const EventData& b) { return a.time < b.time; });
  AnimationData animation{std::move(name), duration, std::move(events)};
  for (AnimationData& existing : animations_) {
    if (existing.name == animation.name) {
      existing = std::move(animation);
      return;
    }
  }
  animations_.push_back(std::move(animation));
}

void SkeletonData::AddSlot(std::string name) {
  for (const SlotData& s : slots_) {
    if (s.name == name) throw std::invalid_argument("the skeleton already has a slot '" + name + "'");
  }
  slots_.push_back({std::move(name)});
}

const AnimationData* SkeletonData::FindAnimation(std::string_view name) const {
  for (const AnimationData& a : animations_) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

}  // namespace skeletal
