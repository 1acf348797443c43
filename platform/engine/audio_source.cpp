/*
 * Playback is computed, not ticked: Play stores the game time, and isPlaying and time compare it
 * with the clock when asked. So playing_ stays true after a clip runs out, and only isPlaying
 * gives the real state.
 */
#include "engine/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Console::Warning("Can not play a disabled audio source (on \"" + gameObject()->name() + "\")");
    return;
  }
  if (!clip_) {
    Console::Warning("The audio source on \"" + gameObject()->name() + "\" has no clip to play");
    return;
  }
  playing_ = true;
  start_ = Time::time();
  plays_.push_back({start_, volume_});
}

void AudioSource::Stop() {
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip_ || clip_->length() <= 0) return false;
  return loop_ || Time::time() - start_ < clip_->length();
}

double AudioSource::time() const {
  if (!isPlaying()) return 0;
  const double elapsed = Time::time() - start_;
  // Five seconds into a looping 2-second clip gives 1.
  return loop_ ? std::fmod(elapsed, static_cast<double>(clip_->length())) : elapsed;
}

std::unique_ptr<Component> AudioSource::Clone() const {
  // The copy starts silent, with no play records; only the clip and settings carry over.
  auto copy = std::make_unique<AudioSource>();
  copy->clip_ = clip_;
  copy->loop_ = loop_;
  copy->volume_ = volume_;
  return copy;
}

}  // namespace engine
