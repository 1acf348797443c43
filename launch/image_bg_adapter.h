// ImageBGAdapter: scales a full-screen background picture up, uniformly, until
// it covers the whole canvas (the 810 x 1440 reference fitted to the screen),
// once, when the engine wakes it; it never shrinks it.
//
//   auto* adapter = background->AddComponent<ZuFramework::ImageBGAdapter>();   // its own rectangle
//   auto canvas = ZuFramework::ImageBGAdapter::CanvasSizeFor(1200, 1920);      // (900, 1440)
//
// A zero-size screen or rectangle is nothing to fit: the scale stays. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/vector.h"

namespace ZuFramework {

class ImageBGAdapter : public engine::Component {
 public:
  static constexpr float kReferenceWidth = 810;
  static constexpr float kReferenceHeight = 1440;

  // The canvas in reference units: width 810 on a tall screen, height 1440
  // otherwise; none for a screen without size.
  static std::optional<engine::Vector2> CanvasSizeFor(int screenWidth, int screenHeight);
  // The larger of canvas / rectangle on the two axes; none when either size
  // has a zero (or negative) side.
  static std::optional<float> CoverFactor(engine::Vector2 canvas, engine::Vector2 rectangle);

  // The rectangle to scale; when empty, the behaviour's own.
  engine::Handle<ui::RectTransform> imageBGRect;

  void Awake() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuFramework
