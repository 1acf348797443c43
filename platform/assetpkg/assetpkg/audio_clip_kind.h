// The audio-clip kind of the typed loads: assets ending in ".wav", ".ogg" or
// ".mp3" (the content's audio); PCM WAV files read as clips, Ogg Vorbis and
// MP3 files fail their load with that reason.
//
//   auto handle = assetpkg::LoadAssetAsync<engine::AudioClip>("Audio/Click.wav", onLoaded);
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assetpkg/asset_handle.h"
#include "engine/audio_clip.h"

namespace assetpkg {

template <>
struct AssetKind<engine::AudioClip> {
  static constexpr std::string_view kName = "AudioClip";
  static constexpr std::string_view kEndings[] = {".wav", ".ogg", ".mp3"};
  static std::shared_ptr<engine::AudioClip> Read(const std::string& assetPath, std::string_view bytes) {
    std::string error;
    std::shared_ptr<engine::AudioClip> clip = engine::ReadAudioClip(bytes, assetPath, &error);
    if (!clip) throw std::runtime_error(error);
    return clip;
  }
};

}  // namespace assetpkg
