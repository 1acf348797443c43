#include "engine/image_encoding.h"

#include <stb_image_write.h>

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

void Check(int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width < 1 || height < 1) throw std::invalid_argument("image size below 1");
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    throw std::invalid_argument("pixel bytes do not match the image size");
}

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  Check(width, height, rgba);
  std::string out;
  if (stbi_write_png_to_func(&Append, &out, width, height, 4, rgba.data(), width * 4) == 0)
    throw std::runtime_error("PNG encoding failed");
  return out;
}

std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality) {
  Check(width, height, rgba);
  std::string out;
  if (stbi_write_jpg_to_func(&Append, &out, width, height, 4, rgba.data(), std::clamp(quality, 1, 100)) == 0)
    throw std::runtime_error("JPEG encoding failed");
  return out;
}

}  // namespace engine
