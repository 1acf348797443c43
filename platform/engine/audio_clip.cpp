/*
 * Finds a clip's channel count, sample rate and frame count by walking the chunks of a WAV file;
 * the samples are never copied or decoded. ReadAudioClip first turns away other formats, then
 * needs a valid format chunk before the data chunk, whose size gives the frame count. Refusals go
 * through Fail, which words the reason and returns null.
 */
#include "engine/audio_clip.h"

#include <optional>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Does no bounds check: the caller must know that at + width lies within bytes. Width may be at
// most 4.
std::uint32_t Le(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Other audio formats the content may hold, by their leading bytes.
std::optional<std::string_view> OtherFormat(std::string_view bytes) {
  if (StartsWith(bytes, "OggS")) return "an Ogg Vorbis file";
  if (StartsWith(bytes, "ID3")) return "an MP3 file";
  // An MPEG frame without a tag starts with eleven set bits: FF, then a byte whose top three bits
  // are set, such as FB.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0)
    return "an MP3 file";
  return std::nullopt;
}

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  int rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

// The format chunk's fields, or the reason it cannot be played.
std::optional<Format> ReadFormat(std::string_view chunk, std::string& why) {
  if (chunk.size() < 16) {
    why = "its format chunk is shorter than 16 bytes";
    return std::nullopt;
  }
  Format f;
  f.tag = static_cast<std::uint16_t>(Le(chunk, 0, 2));
  f.channels = static_cast<int>(Le(chunk, 2, 2));
  f.rate = static_cast<int>(Le(chunk, 4, 4));
  f.blockAlign = static_cast<int>(Le(chunk, 12, 2));
  f.bits = static_cast<int>(Le(chunk, 14, 2));
  // The extensible format keeps the real tag in the first two bytes of its sub-format field, at
  // offset 24. A chunk too short for that keeps 0xFFFE and is refused below.
  if (f.tag == kFormatExtensible && chunk.size() >= 26) f.tag = static_cast<std::uint16_t>(Le(chunk, 24, 2));
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
    why = "its sample format " + std::to_string(f.tag) + " is neither PCM nor float";
    return std::nullopt;
  }
  const bool bitsFit = f.tag == kFormatPcm ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                           : (f.bits == 32 || f.bits == 64);
  // 16-bit stereo needs a block of 2 * 16 / 8 = 4. Passing this check also means that blockAlign
  // and rate are at least 1, which the later divisions by them depend on.
  if (f.channels < 1 || f.rate < 1 || !bitsFit || f.blockAlign != f.channels * f.bits / 8) {
    why = "its format chunk is inconsistent (" + std::to_string(f.channels) + " channels, " +
          std::to_string(f.rate) + " Hz, " + std::to_string(f.bits) + " bits, block " +
          std::to_string(f.blockAlign) + ")";
    return std::nullopt;
  }
  return f;
}

std::shared_ptr<AudioClip> Fail(std::string* error, const std::string& name, const std::string& why) {
  if (error) *error = "audio clip \"" + name + "\" cannot be read: " + why;
  return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> ReadAudioClip(std::string_view bytes, std::string name, std::string* error) {
  if (auto other = OtherFormat(bytes))
    return Fail(error, name, "it is " + std::string(*other) + "; only PCM WAV files are supported");
  if (bytes.size() < 12 || !StartsWith(bytes, "RIFF") || bytes.substr(8, 4) != "WAVE")
    return Fail(error, name, "it is not a WAV file");
  std::optional<Format> format;
  std::string why;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = Le(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    // The loop condition ensures body is not past the end, so the subtraction cannot wrap.
    if (size > bytes.size() - body)
      return Fail(error, name, "its \"" + std::string(id) + "\" chunk is truncated");
    if (id == "fmt ") {
      format = ReadFormat(bytes.substr(body, size), why);
      if (!format) return Fail(error, name, why);
    } else if (id == "data") {
      if (!format) return Fail(error, name, "its data chunk comes before its format chunk");
      // A partial last frame is dropped: 10 bytes in blocks of 4 give 2 frames. Chunks after the
      // data are not read.
      const std::int64_t frames = size / static_cast<std::uint32_t>(format->blockAlign);
      return std::make_shared<AudioClip>(std::move(name), format->channels, format->rate, frames);
    }
    // A 5-byte body advances by 8 + 5 + 1 = 14.
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  return Fail(error, name, format ? "it has no data chunk" : "it has no format chunk");
}

}  // namespace engine
