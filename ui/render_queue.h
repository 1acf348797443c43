// Sets the render queue of its renderer's materials once, when it wakes:
// the renderer's own material copies, or the shared materials (which changes
// them for every renderer that uses them). -1 is the shader's own queue.
//
//   auto* rq = effect->AddComponent<ZuFramework::UIKit::RenderQueue>();   // fields normally set in the scene
//   rq->_renderQueue = 3100;
//   rq->_targetMaterial = ZuFramework::UIKit::RenderQueue::MaterialType::Instance;
//
// Without a renderer on its object it does nothing. Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"

namespace ZuFramework::UIKit {

class RenderQueue : public engine::Component {
 public:
  enum class MaterialType { Shared = 0, Instance = 1 };

  void Awake() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

  int _renderQueue = -1;
  MaterialType _targetMaterial = MaterialType::Shared;
};

}  // namespace ZuFramework::UIKit
