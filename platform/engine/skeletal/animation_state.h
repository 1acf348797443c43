// The animation state of the skeletal-animation stand-in: numbered tracks,
// each playing one animation of the skeleton data as a track entry. Time
// moves only through Update (the components call it with the frame's game
// time); entries and the state tell their listeners of timed events, of each
// completed pass and of the end of an entry.
//
//   auto entry = state->SetAnimation(0, "attack", false);    // std::invalid_argument for an unknown name
//   entry->onComplete.Add([](skeletal::TrackEntry& e) { ... });
//   state->onEvent.Add([](skeletal::TrackEntry&, const skeletal::SkeletonEvent& ev) { ... });
//   state->Update(0.5f);
//
// Main thread only.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/skeletal/skeleton_data.h"

namespace skeletal {

class TrackEntry;

// A timed event as it fires: its data and the entry's time of that pass.
struct SkeletonEvent {
  const EventData* data = nullptr;
  const std::string& name() const { return data->name; }
};

using EntryEvent = engine::Event<TrackEntry&>;
using TimedEvent = engine::Event<TrackEntry&, const SkeletonEvent&>;

class TrackEntry {
 public:
  int trackIndex() const { return trackIndex_; }
  const AnimationData& animation() const { return *animation_; }
  const std::string& animationName() const { return animation_->name; }
  bool loop() const { return loop_; }
  // Seconds since the entry started (not wrapped by loops).
  float trackTime() const { return trackTime_; }
  float duration() const { return animation_->duration; }
  // The first pass has been played through.
  bool IsComplete() const { return trackTime_ >= animation_->duration; }
  // Replaced by another entry or cleared from its track.
  bool ended() const { return ended_; }

  EntryEvent onComplete;  // each completed pass; once for an entry that does not loop
  EntryEvent onEnd;       // once, when replaced or cleared
  TimedEvent onEvent;     // each timed event passed

 private:
  friend class AnimationState;
  TrackEntry(int track, const AnimationData* animation, bool loop)
      : trackIndex_(track), animation_(animation), loop_(loop) {}

  int trackIndex_;
  const AnimationData* animation_;
  bool loop_;
  float trackTime_ = 0;
  bool completed_ = false;  // a non-looping entry completes once
  bool ended_ = false;
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
 public:
  // Null data is std::invalid_argument.
  explicit AnimationState(SkeletonDataPtr data);
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  const SkeletonDataPtr& data() const { return data_; }

  // Starts the named animation on the track from time 0; the entry that was
  // there ends first. An unknown name or a negative track is
  // std::invalid_argument and changes nothing.
  TrackEntryPtr SetAnimation(int track, std::string_view animationName, bool loop);
  // The entry playing on the track; null when none (or no such track).
  TrackEntryPtr GetCurrent(int track) const;
  // Ends the track's entry (nothing when there is none).
  void ClearTrack(int track);
  void ClearTracks();

  // Moves every track on by delta x timeScale seconds, in track order. For
  // each entry: the timed events of every pass whose time lies in [t0, t1),
  // in order, then the completion of each pass that ended (an entry that
  // does not loop has one pass, which completes at its duration; a
  // zero-length looping animation completes once per update). The entry's
  // listeners hear first, then the state's. A listener that replaces or
  // clears the entry stops that entry's update. A frame longer than 1,000
  // passes of a looping animation plays the last 1,000 only. A delta that is
  // negative or not finite is std::invalid_argument.
  void Update(float delta);

  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale; }

  EntryEvent onComplete;
  EntryEvent onEnd;
  TimedEvent onEvent;

 private:
  bool Current(int track, const TrackEntry* entry) const;
  void End(const TrackEntryPtr& entry);
  void Advance(int track, const TrackEntryPtr& entry, float t0, float t1);
  // False when a listener replaced or cleared the entry.
  bool FireEvents(int track, const TrackEntryPtr& entry, float from, float to, bool includeEnd);
  bool FireComplete(int track, const TrackEntryPtr& entry);

  SkeletonDataPtr data_;
  std::vector<TrackEntryPtr> tracks_;
  float timeScale_ = 1;
};

using AnimationStatePtr = std::shared_ptr<AnimationState>;

}  // namespace skeletal
