// Audio sources: components that play an audio clip on the game clock. There
// is no sound device; a source plays from its start game time until the
// clip's length has passed (or on and on while it loops), and records each
// play (the game time it began and the volume it began at) for tests and tools.
//
//   auto* source = go->AddComponent<engine::AudioSource>();
//   source->SetClip(clip);
//   source->Play();                            // isPlaying() for clip->length() seconds of game time
//
// Disabling the source (or its object) stops it. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/component.h"

namespace engine {

class AudioSource final : public Component {
 public:
  struct PlayRecord {
    double gameTime;  // when the play began
    float volume;     // the volume it began with
  };

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // A new clip stops what plays.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);

  // From the clip's start; playing again restarts. A source without a clip,
  // or one that is not active and enabled, does not play (a warning line).
  void Play();
  void Stop();
  // Until the clip's length of game time has passed since the play began,
  // or while it loops.
  bool isPlaying() const;
  // Seconds into the clip (wrapped while looping); 0 when not playing.
  double time() const;

  const std::vector<PlayRecord>& plays() const { return plays_; }

  void OnDisable() override { Stop(); }
  std::unique_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool playing_ = false;
  double start_ = 0;
  std::vector<PlayRecord> plays_;
};

}  // namespace engine
