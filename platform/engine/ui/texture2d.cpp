/*
 * Stores an image as one byte array, four bytes a pixel, with the top row first although callers
 * count y from the bottom. Both constructors refuse a width or height below 1, and GetPixel and
 * SetPixel go through Offset, which checks the coordinates and flips the row.
 */
#include "engine/ui/texture2d.h"

#include <stdexcept>
#include <string>

#include "engine/web_request.h"

namespace ui {

namespace {

void RequireSize(int width, int height) {
  if (width < 1 || height < 1)
    throw std::invalid_argument("Texture2D: size " + std::to_string(width) + " x " + std::to_string(height));
}

}  // namespace

Texture2D::Texture2D(int width, int height) : width_(width), height_(height) {
  RequireSize(width, height);
  // Each factor is widened before multiplying, so a large image does not overflow int.
  rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
  // Comes before the byte count check, because a negative size would turn into a huge unsigned
  // number there.
  RequireSize(width, height);
  if (rgba_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    throw std::invalid_argument("Texture2D: " + std::to_string(rgba_.size()) + " bytes for " +
                                std::to_string(width) + " x " + std::to_string(height) + " pixels");
}

std::shared_ptr<Texture2D> Texture2D::FromWebTexture(const engine::WebTexture& texture) {
  return std::make_shared<Texture2D>(texture.width, texture.height, texture.rgba);
}

std::size_t Texture2D::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw std::out_of_range("Texture2D: pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  // In a 4 x 3 image, pixel (1, 0) lies in stored row 2, so its bytes start at (2 * 4 + 1) * 4 =
  // 36.
  std::size_t row = static_cast<std::size_t>(height_ - 1 - y);
  return (row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
}

engine::Color32 Texture2D::GetPixel(int x, int y) const {
  std::size_t at = Offset(x, y);
  return {rgba_[at], rgba_[at + 1], rgba_[at + 2], rgba_[at + 3]};
}

void Texture2D::SetPixel(int x, int y, engine::Color32 color) {
  std::size_t at = Offset(x, y);
  rgba_[at] = color.r;
  rgba_[at + 1] = color.g;
  rgba_[at + 2] = color.b;
  rgba_[at + 3] = color.a;
}

}  // namespace ui
