// A sprite renderer: the picture of a scene object (a shadow, a marker) and
// the colour it is tinted with. Headless: the colour is what code reads.
//
//   auto* shadow = go->AddComponent<engine::SpriteRenderer>();
//   shadow->SetColor({1, 1, 1, 0.5f});             // white at half alpha
#pragma once

#include <memory>

#include "engine/color.h"
#include "engine/component.h"

namespace engine {

class SpriteRenderer final : public Component {
 public:
  // White by default.
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  Color color_{1, 1, 1, 1};
};

}  // namespace engine
