/*
 * Writes the configured queue into each non-null material during Awake alone, so fields changed or
 * materials swapped in afterwards have no effect here.
 */
#include "ui/render_queue.h"

#include "engine/game_object.h"
#include "engine/material.h"

namespace ZuFramework::UIKit {

void RenderQueue::Awake() {
  auto* renderer = gameObject()->GetComponent<engine::Renderer>();
  if (renderer == nullptr) return;
  const auto& materials =
      _targetMaterial == MaterialType::Instance ? renderer->InstanceMaterials() : renderer->materials();
  for (const engine::MaterialPtr& material : materials)
    if (material) material->SetRenderQueue(_renderQueue);
}

}  // namespace ZuFramework::UIKit
