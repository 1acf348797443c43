// A texture: 8-bit RGBA pixels in memory, made from a decoded web texture or
// from pixels. Textures are shared assets held through std::shared_ptr.
//
//   auto tex = ui::Texture2D::FromWebTexture(*request.texture());
//   auto blank = std::make_shared<ui::Texture2D>(64, 32);       // transparent black
//   engine::Color32 c = tex->GetPixel(0, 0);                    // the bottom-left pixel
//
// Rows are stored top to bottom, as decoders give them; GetPixel and SetPixel
// count y from the bottom, as the engine's coordinates do. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"

namespace engine {
struct WebTexture;
}

namespace ui {

class Texture2D {
 public:
  // Sizes below 1 are std::invalid_argument.
  Texture2D(int width, int height);
  // rgba holds width * height * 4 bytes, rows top to bottom, else std::invalid_argument.
  Texture2D(int width, int height, std::vector<std::uint8_t> rgba);
  static std::shared_ptr<Texture2D> FromWebTexture(const engine::WebTexture& texture);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

  // Outside the texture: std::out_of_range.
  engine::Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, engine::Color32 color);

 private:
  std::size_t Offset(int x, int y) const;

  std::string name_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace ui
