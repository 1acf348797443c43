// CanvasAdapter: fits the 810 x 1440 portrait reference canvas to the device
// once, when the engine wakes it: on a normal screen (height less than twice
// the width) the canvas scaler matches the height; on a tall one the scaler
// keeps its configured match (the width).
//
//   auto* adapter = canvasObject->AddComponent<ZuFramework::CanvasAdapter>();   // uses the scaler beside it
//   bool tall = ZuFramework::CanvasAdapter::IsTallScreen(1080, 2400);            // true
//
// A zero-size screen is nothing to fit: the scaler is left as it is. Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/canvas_scaler.h"

namespace ZuFramework {

class CanvasAdapter : public engine::Component {
 public:
  // The ratio test: height / width in whole numbers, the remainder dropped;
  // 2 or more is tall. A screen without size is neither (see IsNormalScreen).
  static bool IsTallScreen(int screenWidth, int screenHeight);
  static bool IsNormalScreen(int screenWidth, int screenHeight);

  // The scaler to set; when empty, the one on the same object.
  engine::Handle<ui::CanvasScaler> canvasScaler;

  void Awake() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuFramework
