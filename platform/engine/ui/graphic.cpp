#include "engine/ui/graphic.h"

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/component_index.h"
#include "engine/ui/rect_transform.h"

namespace ui {

Graphic::~Graphic() {
  detail::ComponentIndex<Graphic>::Remove(gameObject(), this);
}

void Graphic::PostConstruct() {
  detail::ComponentIndex<Graphic>::Add(gameObject(), this);
}

void Graphic::Awake() {
  RectTransform::GetOrAdd(gameObject());
}

RectTransform* Graphic::rectTransform() const {
  return RectTransform::GetOrAdd(gameObject());
}

Canvas* Graphic::canvas() const {
  return Canvas::NearestCanvas(gameObject());
}

int Graphic::depth() const {
  for (const DrawnGraphic& d : Canvas::DrawOrder()) {
    if (d.graphic == this) return d.depth;
  }
  return -1;
}

bool Graphic::Raycast(engine::Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  if (rt == nullptr || !RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint)) return false;
  if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
  for (engine::Transform* t = transform(); t != nullptr; t = t->parent()) {
    for (engine::Component* c : t->gameObject()->components()) {
      auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
      if (filter != nullptr && c->isActiveAndEnabled() && !filter->IsRaycastLocationValid(screenPoint))
        return false;
    }
  }
  return true;
}

}  // namespace ui
