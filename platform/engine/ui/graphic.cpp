/*
 * Keeps a graphic's mesh up to date and answers whether a screen point may hit it. Changes go
 * through SetVerticesDirty, which queues the graphic with the canvas update registry; Rebuild then
 * runs OnPopulateMesh and the mesh effects over one vertex builder and stores the result.
 * PostConstruct enters the graphic in the component index, and the destructor takes it out of both
 * index and registry so that neither keeps a dangling pointer.
 */
#include "engine/ui/graphic.h"

#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/base_mesh_effect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/component_index.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"

namespace ui {

Graphic::~Graphic() {
  detail::ComponentIndex<Graphic>::Remove(gameObject(), this);
  CanvasUpdateRegistry::Forget(this);
}

void Graphic::PostConstruct() {
  detail::ComponentIndex<Graphic>::Add(gameObject(), this);
}

void Graphic::Awake() {
  RectTransform::GetOrAdd(gameObject());
}

void Graphic::OnEnable() {
  SetVerticesDirty();
}

void Graphic::SetColor(engine::Color color) {
  if (color == color_) return;
  color_ = color;
  SetVerticesDirty();
}

// ---- The mesh

void Graphic::SetVerticesDirty() {
  // Set before the early return, so a graphic that cannot be queued still reports itself dirty.
  verticesDirty_ = true;
  // A dying object (its own destruction, or its engine's) never draws again;
  // queueing it while its engine goes would hook the canvas step on that engine.
  if (gameObject() == nullptr || gameObject()->IsDying() || IsDying()) return;
  CanvasUpdateRegistry::Queue(this);
}

void Graphic::Rebuild() {
  VertexHelper vh;
  OnPopulateMesh(vh);
  // The effects share one builder, so each works on the vertices that the ones before it left.
  for (BaseMeshEffect* effect : gameObject()->GetComponents<BaseMeshEffect>()) {
    if (!effect->IsActive()) continue;
    try {
      effect->ModifyMesh(vh);
    } catch (...) {
      engine::Console::Exception(std::current_exception());
    }
  }
  // Reached only when OnPopulateMesh has returned; if it throws, the old mesh, the dirty flag and
  // the count stay as they were.
  vh.FillMesh(mesh_);
  verticesDirty_ = false;
  ++rebuildCount_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const engine::Rect r = rectTransform()->rect();
  UIVertex v = UIVertex::simpleVert;
  v.color = color_.ToColor32();
  const float left = r.x, right = r.x + r.width, bottom = r.y, top = r.y + r.height;
  // A rect at (-50, -20) of 100 by 40 gives (-50, 20), (50, 20), (50, -20), (-50, -20); the uvs
  // follow the same order, with v = 1 at the top.
  const engine::Vector2 corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const engine::Vector2 uvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    v.position = {corners[i].x, corners[i].y, 0};
    v.uv0 = {uvs[i].x, uvs[i].y, 0, 0};
    vh.AddVert(v);
  }
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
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
  Canvas* nearest = canvas();
  // Null both without a canvas and for a canvas that has no world camera; the filters below
  // receive it as it is.
  const engine::Camera* camera = nearest != nullptr ? nearest->worldCamera() : nullptr;
  if (rt == nullptr || !RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, camera))
    return false;
  if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
  // The walk does not stop at the canvas but goes on to the root, so a filter above the canvas can
  // refuse the hit as well.
  for (engine::Transform* t = transform(); t != nullptr; t = t->parent()) {
    for (engine::Component* c : t->gameObject()->components()) {
      auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
      if (filter != nullptr && c->isActiveAndEnabled() &&
          !filter->IsRaycastLocationValid(screenPoint, camera))
        return false;
    }
  }
  return true;
}

}  // namespace ui
