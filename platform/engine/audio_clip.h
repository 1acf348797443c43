// Audio clips: the sound data an audio source plays. Headless, a clip keeps
// its format and its frame count, not its samples; its length in seconds is
// frames / sample rate. Clips are read from PCM WAV files (integer or float
// samples); Ogg Vorbis and MP3 files are recognised and refused by name.
//
//   std::string error;
//   std::shared_ptr<const engine::AudioClip> clip = engine::ReadAudioClip(bytes, "Click", &error);
//   if (clip) clip->length();                  // seconds
//
// Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int channels, int frequency, std::int64_t samples)
      : name_(std::move(name)), channels_(channels), frequency_(frequency), samples_(samples) {}

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }       // frames per second
  std::int64_t samples() const { return samples_; }  // frames (one sample per channel each)
  float length() const { return static_cast<float>(static_cast<double>(samples_) / frequency_); }

 private:
  std::string name_;
  int channels_;
  int frequency_;
  std::int64_t samples_;
};

// The clip a WAV file's bytes describe, or null with the reason in *error
// (when given): not a WAV file (Ogg Vorbis and MP3 named as such), a sample
// format other than PCM or float, a damaged or truncated chunk.
std::shared_ptr<AudioClip> ReadAudioClip(std::string_view bytes, std::string name,
                                         std::string* error = nullptr);

}  // namespace engine
