// Canvases: where UI graphics draw. A root canvas covers the screen (its rect
// transform is driven: the screen's size in canvas units, centred, scaled by
// the scale factor, so world x and y are screen pixels); a nested canvas
// draws inside its parent, or by its own sorting with overrideSorting.
// Canvases draw in the order of their sorting layer, then sorting order.
//
//   auto* canvas = root->AddComponent<ui::Canvas>();
//   canvas->SetSortingLayerName("UI");
//   popup->AddComponent<ui::Canvas>()->SetOverrideSorting(true);
//   std::vector<ui::DrawnGraphic> drawn = ui::Canvas::DrawOrder();   // back to front
//
// docs/ui-engine.md gives the sorting rules. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
}

namespace ui {

class Graphic;
class RectTransform;

// The sorting layers, in drawing order. "Default" is always one of them.
class SortingLayer {
 public:
  static const std::vector<std::string>& layers();
  // Sets the layers in drawing order; "Default" is put first when missing.
  // Duplicate names are std::invalid_argument.
  static void SetLayers(std::vector<std::string> names);
  // The layer's place in the drawing order; an unknown name counts as "Default".
  static int GetLayerValueFromName(std::string_view name);
  static void ResetForTests();
};

// A graphic in drawing order, with the canvas whose sorting it draws by.
struct DrawnGraphic {
  Graphic* graphic = nullptr;
  const class Canvas* sortingCanvas = nullptr;
  const class Canvas* canvas = nullptr;  // its nearest enabled canvas
  int depth = 0;                         // its place among the graphics of that sorting canvas
};

class Canvas : public engine::Component {
 public:
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
  int sortingLayerValue() const;  // the place of its layer in the drawing order
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // A nested canvas that overrides sorting draws by its own layer and order;
  // without, it draws in place among its parent canvas's graphics.
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool on) { overrideSorting_ = on; }

  // The root canvas's scale factor (its canvas scaler's when it has an
  // enabled one, else its own, 1 by default).
  float scaleFactor() const;
  // The root's own factor; above 0, else std::invalid_argument.
  void SetScaleFactor(float factor);
  // Pixels of a sprite per canvas unit: the root's canvas scaler's, else 100.
  float referencePixelsPerUnit() const;

  // The camera the canvas is seen through: screen points reach its elements
  // along that camera's rays (RectTransformUtility, raycasts). Null (the
  // default, or once the camera is destroyed): an overlay canvas, whose world
  // x and y are screen pixels. A nested canvas is seen through its root's.
  engine::Camera* worldCamera() const;
  void SetWorldCamera(engine::Camera* camera);

  // No enabled canvas above it.
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The canvas whose sorting this one draws by: itself when root or
  // overriding, else its parent canvas's.
  const Canvas* sortingCanvas() const;
  // The nearest enabled canvas on the object or above it; null when none.
  static Canvas* NearestCanvas(const engine::GameObject* object);

  // Drives the rect transforms of the root canvases from the screen now
  // (also done at every frame's EarlyUpdate and when a canvas is enabled).
  static void ForceUpdateCanvases();
  // Every graphic that draws (active, enabled, under an enabled canvas),
  // back to front.
  static std::vector<DrawnGraphic> DrawOrder();
  // Enabled canvases in the order they were enabled.
  static const std::vector<Canvas*>& enabledCanvases();

  ~Canvas() override;
  // Lists the canvas for the drawing order; a subclass that overrides it calls it first.
  void PostConstruct() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  friend class CanvasScaler;
  void DriveRootRect();

  std::string sortingLayerName_ = "Default";
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float scaleFactor_ = 1;
  engine::Handle<engine::Camera> worldCamera_;
};

}  // namespace ui
