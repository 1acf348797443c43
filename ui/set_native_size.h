// Resizes its image to the sprite's native size once, at start, then removes
// itself.
//
//   icon->AddComponent<ZuFramework::UIKit::SetNativeSize>();   // the image is added when missing
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"

namespace ZuFramework::UIKit {

class SetNativeSize : public engine::Component {
 public:
  // Adds the image it needs.
  void AddRequiredComponents(engine::GameObject& object) override;
  void Start() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework::UIKit
