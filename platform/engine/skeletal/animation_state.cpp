#include "engine/skeletal/animation_state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace skeletal {

namespace {

constexpr double kMaxPassesPerUpdate = 1000;

}  // namespace

AnimationState::AnimationState(SkeletonDataPtr data) : data_(std::move(data)) {
  if (!data_) throw std::invalid_argument("an animation state needs skeleton data");
}

TrackEntryPtr AnimationState::SetAnimation(int track, std::string_view animationName, bool loop) {
  if (track < 0) throw std::invalid_argument("SetAnimation: the track index must be 0 or more");
  const AnimationData* animation = data_->FindAnimation(animationName);
  if (animation == nullptr) {
    throw std::invalid_argument("SetAnimation: skeleton '" + data_->name() + "' has no animation '" +
                                std::string(animationName) + "'");
  }
  if (tracks_.size() <= static_cast<std::size_t>(track)) tracks_.resize(static_cast<std::size_t>(track) + 1);
  TrackEntryPtr entry(new TrackEntry(track, animation, loop));
  TrackEntryPtr previous = std::exchange(tracks_[static_cast<std::size_t>(track)], entry);
  if (previous) End(previous);
  return entry;
}

TrackEntryPtr AnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<std::size_t>(track)];
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return;
  TrackEntryPtr previous = std::exchange(tracks_[static_cast<std::size_t>(track)], nullptr);
  if (previous) End(previous);
}

void AnimationState::ClearTracks() {
  for (std::size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

void AnimationState::End(const TrackEntryPtr& entry) {
  entry->ended_ = true;
  entry->onEnd.Invoke(*entry);
  onEnd.Invoke(*entry);
}

bool AnimationState::Current(int track, const TrackEntry* entry) const {
  return static_cast<std::size_t>(track) < tracks_.size() &&
         tracks_[static_cast<std::size_t>(track)].get() == entry;
}

void AnimationState::Update(float delta) {
  if (!std::isfinite(delta) || delta < 0)
    throw std::invalid_argument("AnimationState.Update: a delta of 0 or more");
  float step = delta * timeScale_;
  if (!(step > 0)) return;
  // Tracks added by listeners during this update wait for the next one.
  std::size_t count = tracks_.size();
  for (std::size_t i = 0; i < count && i < tracks_.size(); ++i) {
    TrackEntryPtr entry = tracks_[i];
    if (!entry) continue;
    float t0 = entry->trackTime_;
    entry->trackTime_ = t0 + step;
    Advance(static_cast<int>(i), entry, t0, entry->trackTime_);
  }
}

void AnimationState::Advance(int track, const TrackEntryPtr& entry, float t0, float t1) {
  double d = entry->duration();
  if (!entry->loop_) {
    if (!FireEvents(track, entry, t0, t1, false)) return;
    if (!entry->completed_ && t1 >= d) {
      entry->completed_ = true;
      FireComplete(track, entry);
    }
    return;
  }
  if (d <= 0) {
    if (t0 == 0 && !FireEvents(track, entry, 0, 0, true)) return;
    FireComplete(track, entry);
    return;
  }
  double k0 = std::floor(t0 / d), k1 = std::floor(t1 / d);
  k0 = std::max(k0, k1 - kMaxPassesPerUpdate);
  for (double k = k0; k <= k1; ++k) {
    double start = k * d, end = start + d;
    double from = std::max<double>(t0, start) - start, to = std::min<double>(t1, end) - start;
    if (!FireEvents(track, entry, static_cast<float>(from), static_cast<float>(to), false)) return;
    if (end > t0 && end <= t1 && !FireComplete(track, entry)) return;
  }
}

bool AnimationState::FireEvents(int track, const TrackEntryPtr& entry, float from, float to,
                                bool includeEnd) {
  for (const EventData& e : entry->animation().events) {
    bool inside = e.time >= from && (e.time < to || (includeEnd && e.time <= to));
    if (!inside) continue;
    SkeletonEvent fired{&e};
    entry->onEvent.Invoke(*entry, fired);
    if (!Current(track, entry.get())) return false;
    onEvent.Invoke(*entry, fired);
    if (!Current(track, entry.get())) return false;
  }
  return true;
}

bool AnimationState::FireComplete(int track, const TrackEntryPtr& entry) {
  entry->onComplete.Invoke(*entry);
  if (!Current(track, entry.get())) return false;
  onComplete.Invoke(*entry);
  return Current(track, entry.get());
}

}  // namespace skeletal
