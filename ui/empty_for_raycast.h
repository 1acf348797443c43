// An invisible graphic that only catches pointer raycasts: its mesh is always
// empty, so it draws nothing, yet presses on its rectangle hit it.
//
//   auto* blocker = overlay->AddComponent<ZuFramework::UIKit::EmptyForRaycast>();
//   // clicks on the overlay's rectangle go to the overlay's handlers
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/ui/graphic.h"

namespace ZuFramework::UIKit {

class EmptyForRaycast : public ui::MaskableGraphic {
 public:
  EmptyForRaycast() = default;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  void OnPopulateMesh(ui::VertexHelper& vh) override;
};

}  // namespace ZuFramework::UIKit
