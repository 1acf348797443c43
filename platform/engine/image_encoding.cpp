#include "engine/image_encoding.h"

#include <stb_image.h>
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

bool LooksLikePng(std::string_view data) {
  return data.size() >= 8 && data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

bool LooksLikeJpeg(std::string_view data) {
  return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
         static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
}

std::nullopt_t Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return std::nullopt;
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

std::optional<DecodedImage> DecodeImage(std::string_view bytes, std::string* error) {
  if (!LooksLikePng(bytes) && !LooksLikeJpeg(bytes))
    return Fail(error, "Texture data is neither PNG nor JPEG");
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    return Fail(error, std::string("Texture could not be decoded: ") + (reason ? reason : "unknown reason"));
  }
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace engine
