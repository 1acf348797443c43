// PNG and JPEG encoding of 8-bit RGBA pixels (stb), for saving textures, and
// the decoding of PNG or JPEG file bytes into such pixels.
//
//   std::string png = engine::EncodePng(width, height, rgba);        // lossless, keeps alpha
//   std::string jpg = engine::EncodeJpeg(width, height, rgba, 75);   // alpha dropped
//   std::string error;
//   std::optional<engine::DecodedImage> image = engine::DecodeImage(bytes, &error);
//
// `rgba` holds width * height * 4 bytes, rows top to bottom; a size that does
// not match, or a size below 1, is std::invalid_argument. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
// quality 1 to 100 (clamped).
std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality = 75);

// Decoded pixels: width * height * 4 bytes of RGBA, rows top to bottom.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// PNG or JPEG bytes (other formats are refused even where the decoder knows
// them). None on failure, with the reason in *error when given: "Texture data
// is neither PNG nor JPEG" or "Texture could not be decoded: <reason>".
std::optional<DecodedImage> DecodeImage(std::string_view bytes, std::string* error = nullptr);

}  // namespace engine
