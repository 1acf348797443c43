/*
 * Applies small changes to UI objects for callers that may hold a missing or destroyed one: each
 * method checks the thread, then returns quietly if its target is gone. SetOverrideSorting and
 * ResetOverrideSorting work as a pair, the first giving an object its own canvas and the second
 * removing it. No state is kept between calls.
 */
#include "script/ui_utils.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

void UIUtils::ForceRebuildLayoutImmediate(ui::RectTransform* rect) {
  ZU_DCHECK_MAIN_THREAD();
  if (rect != nullptr && !rect->IsDestroyed()) ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

void UIUtils::SetGraphicAlpha(ui::Graphic* graphic, float alpha) {
  ZU_DCHECK_MAIN_THREAD();
  if (graphic == nullptr || graphic->IsDestroyed()) return;
  engine::Color color = graphic->color();
  // Works on a copy so that red, green and blue stay as they were.
  color.a = alpha;
  graphic->SetColor(color);
}

void UIUtils::SetOverrideSorting(engine::GameObject* object, bool addRaycaster, int sortingOrder,
                                 const std::string& sortingLayerName) {
  ZU_DCHECK_MAIN_THREAD();
  if (object == nullptr || object->IsDestroyed()) return;
  auto* canvas = object->GetComponent<ui::Canvas>();
  // An existing canvas is reused, so repeated calls only update its layer and order.
  if (canvas == nullptr) canvas = object->AddComponent<ui::Canvas>();
  if (addRaycaster && object->GetComponent<ui::GraphicRaycaster>() == nullptr) {
    object->AddComponent<ui::GraphicRaycaster>();
  }
  canvas->SetSortingLayerName(sortingLayerName);
  canvas->SetSortingOrder(sortingOrder);
  canvas->SetOverrideSorting(true);
}

void UIUtils::ResetOverrideSorting(engine::GameObject* object) {
  ZU_DCHECK_MAIN_THREAD();
  if (object == nullptr || object->IsDestroyed()) return;
  // The raycaster goes first because it works through the canvas on the same object.
  if (auto* raycaster = object->GetComponent<ui::GraphicRaycaster>()) engine::DestroyImmediate(raycaster);
  if (auto* canvas = object->GetComponent<ui::Canvas>()) engine::DestroyImmediate(canvas);
}

}  // namespace ZuFramework
