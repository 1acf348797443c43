// The UI's texture: the engine's 2D texture (engine/texture.h: 8-bit
// pixels in memory, y from the bottom, uploaded by Apply), made from a
// decoded web texture or from pixels, shared through std::shared_ptr.
//
//   auto tex = ui::Texture2D::FromWebTexture(*request.texture());
//   auto blank = std::make_shared<ui::Texture2D>(64, 32);       // transparent black
//   engine::Color32 c = tex->GetPixel(0, 0);                    // the bottom-left pixel
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/texture.h"
#include "engine/web_request.h"

namespace ui {

class Texture2D : public engine::Texture2D {
 public:
  using engine::Texture2D::Texture2D;
  static std::shared_ptr<Texture2D> FromWebTexture(const engine::WebTexture& texture) {
    return std::make_shared<Texture2D>(texture.width, texture.height, texture.rgba);
  }
};

}  // namespace ui
