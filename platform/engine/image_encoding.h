// PNG and JPEG encoding of 8-bit RGBA pixels (stb), for saving textures.
//
//   std::string png = engine::EncodePng(width, height, rgba);        // lossless, keeps alpha
//   std::string jpg = engine::EncodeJpeg(width, height, rgba, 75);   // alpha dropped
//
// `rgba` holds width * height * 4 bytes, rows top to bottom; a size that does
// not match, or a size below 1, is std::invalid_argument. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
// quality 1 to 100 (clamped).
std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality = 75);

}  // namespace engine
