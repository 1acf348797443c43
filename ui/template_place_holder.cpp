/*
 * Makes sure the place holder's object has a rect transform, adding one if missing.
 */
#include "ui/template_place_holder.h"

#include "engine/ui/rect_transform.h"

namespace ZuFramework::UIKit {

void TemplatePlaceHolder::AddRequiredComponents(engine::GameObject& object) {
  ui::RectTransform::GetOrAdd(&object);
}

}  // namespace ZuFramework::UIKit
