// UI graphics: what draws on a canvas (images, texts) and what pointer
// raycasts hit. A graphic has a colour, a raycast-target switch and a rect
// transform (added when its object has none).
//
//   auto* image = button->AddComponent<ui::Image>();
//   image->SetColor({1, 1, 1, 0.5f});
//   image->SetRaycastTarget(false);       // presses pass through to what lies behind
//
// Components on a graphic's object or above it that are raycast filters
// decide where it can be hit. A graphic whose look changed is rebuilt once
// in the frame's canvas step after LateUpdate: it fills a mesh and every
// active mesh effect on its object changes it (docs/ui-engine.md, "Meshes").
// Main thread only.
#pragma once

#include <memory>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_vertex.h"
#include "engine/vector.h"

namespace ui {

class Canvas;
class VertexHelper;

// A component that decides whether a screen point may hit the graphics of its
// object and of the objects below it: false refuses the hit, and the point
// goes on to what lies behind. `eventCamera` is the camera the canvas is
// seen through (null for an overlay canvas).
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) = 0;
};

class Graphic : public engine::Component, public IRectTransformDimensionsListener {
 public:
  engine::Color color() const { return color_; }
  // A new colour marks the mesh for a rebuild.
  virtual void SetColor(engine::Color color);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }
  // The material it draws with; null: the default UI material.
  const engine::MaterialPtr& material() const { return material_; }
  void SetMaterial(engine::MaterialPtr material) { material_ = std::move(material); }

  // The object's rect transform, added when it has none.
  RectTransform* rectTransform() const;
  // The nearest enabled canvas on the object or above it.
  Canvas* canvas() const;
  // Its place among the graphics of its sorting canvas; -1 when it does not draw.
  int depth() const;

  // Whether a raycast at the screen point may hit it: inside its rectangle
  // (seen through its canvas's world camera, when it has one), no canvas
  // group above blocks raycasts, and every enabled raycast filter on its
  // object and above agrees. The raycast-target switch is the raycaster's
  // to check.
  virtual bool Raycast(engine::Vector2 screenPoint) const;

  // ---- The mesh
  // Asks for a rebuild in the next canvas step (the one of this frame when
  // it has not run yet). Marking twice rebuilds once.
  void SetVerticesDirty();
  bool verticesDirty() const { return verticesDirty_; }
  // Fills the mesh now: the graphic's own population, then each active mesh
  // effect on its object in component order. An effect's exception is
  // written to the console and the next effect still runs.
  void Rebuild();
  // The mesh of the last rebuild (empty before the first).
  const UIMesh& mesh() const { return mesh_; }
  // How many times the mesh was rebuilt.
  int meshRebuildCount() const { return rebuildCount_; }

  ~Graphic() override;
  // Lists the graphic for the drawing order; a subclass that overrides it
  // calls it first.
  void PostConstruct() override;
  void Awake() override;
  void OnEnable() override;
  void OnRectTransformDimensionsChange() override { SetVerticesDirty(); }

 protected:
  Graphic() = default;
  // A copy starts with no mesh of its own and rebuilds when it is enabled.
  Graphic(const Graphic& other)
      : Component(other),
        color_(other.color_),
        raycastTarget_(other.raycastTarget_),
        material_(other.material_) {}

  // Fills the builder with the graphic's own mesh. The base draws its
  // rectangle as one quad (upper left, upper right, lower right, lower left)
  // in its colour.
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  engine::Color color_ = engine::Color::white();
  bool raycastTarget_ = true;
  engine::MaterialPtr material_;
  bool verticesDirty_ = false;
  int rebuildCount_ = 0;
  UIMesh mesh_;
};

// A graphic that a mask can cut (masks are not drawn here; the switch is kept
// for the components that read it).
class MaskableGraphic : public Graphic {
 public:
  bool maskable() const { return maskable_; }
  void SetMaskable(bool on) { maskable_ = on; }

 protected:
  MaskableGraphic() = default;
  MaskableGraphic(const MaskableGraphic&) = default;

 private:
  bool maskable_ = true;
};

}  // namespace ui
