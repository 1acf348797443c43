/*
 * Turns the canvases' drawing order into a list of hits under a screen point, front first. Both
 * public calls go through Hits: Raycast passes itself as the one raycaster to accept and appends
 * to the caller's list, while RaycastAll passes null and so accepts every canvas with an enabled
 * raycaster.
 */
#include "engine/ui/graphic_raycaster.h"

#include <unordered_map>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace ui {

namespace {

// The enabled raycaster on the canvas's object, or null.
GraphicRaycaster* RaycasterOf(const Canvas* canvas) {
  if (canvas == nullptr) return nullptr;
  for (GraphicRaycaster* r : canvas->gameObject()->GetComponents<GraphicRaycaster>()) {
    if (r->isActiveAndEnabled()) return r;
  }
  return nullptr;
}

std::vector<RaycastResult> Hits(engine::Vector2 screenPoint, const GraphicRaycaster* only) {
  std::vector<RaycastResult> out;
  Canvas::ForceUpdateCanvases();
  std::vector<DrawnGraphic> drawn = Canvas::DrawOrder();
  std::unordered_map<const Canvas*, GraphicRaycaster*> raycasters;  // looked up once per canvas
  // What is drawn last lies in front, so the order is walked backwards.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g->raycastTarget()) continue;
    auto found = raycasters.find(it->canvas);
    // A null result is stored too, so a canvas without a raycaster is not searched again for each
    // of its graphics.
    if (found == raycasters.end()) found = raycasters.emplace(it->canvas, RaycasterOf(it->canvas)).first;
    GraphicRaycaster* raycaster = found->second;
    if (raycaster == nullptr || (only != nullptr && raycaster != only)) continue;
    if (!g->Raycast(screenPoint)) continue;
    RaycastResult hit;
    hit.gameObject = g->gameObject();
    hit.module = raycaster;
    hit.depth = it->depth;
    // Sorting values come from the sorting canvas, whereas the raycaster was looked up on the
    // graphic's own canvas.
    hit.sortingLayer = it->sortingCanvas->sortingLayerValue();
    hit.sortingOrder = it->sortingCanvas->sortingOrder();
    hit.screenPosition = screenPoint;
    hit.index = static_cast<int>(out.size());
    out.push_back(hit);
  }
  return out;
}

}  // namespace

void GraphicRaycaster::Raycast(engine::Vector2 screenPoint, std::vector<RaycastResult>& results) const {
  auto hits = Hits(screenPoint, this);
  for (auto& h : hits) {
    // Renumbered to the place in the caller's list: with three results already there, the first
    // hit gets index 3.
    h.index = static_cast<int>(results.size());
    results.push_back(h);
  }
}

std::vector<RaycastResult> GraphicRaycaster::RaycastAll(engine::Vector2 screenPoint) {
  return Hits(screenPoint, nullptr);
}

}  // namespace ui
