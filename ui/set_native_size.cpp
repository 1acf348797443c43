/*
 * Sizes the image in Start if there is one; with or without it, the component then destroys
 * itself.
 */
#include "ui/set_native_size.h"

#include "engine/component_lookup.h"
#include "engine/ui/image.h"

namespace ZuFramework::UIKit {

void SetNativeSize::AddRequiredComponents(engine::GameObject& object) {
  engine::RequireComponent<ui::Image>(object);
}

void SetNativeSize::Start() {
  if (auto* image = gameObject()->GetComponent<ui::Image>()) image->SetNativeSize();
  engine::Destroy(this);
}

}  // namespace ZuFramework::UIKit
