// The rectangle of a UI element, placed relative to its parent's rectangle:
// anchors (fractions of the parent's rectangle), a pivot (a fraction of its
// own), a size delta and an anchored position. It sits beside the object's
// transform and keeps the transform's local position in step with it.
//
//   auto* rt = ui::RectTransform::GetOrAdd(panel);
//   rt->SetAnchorMin({0, 0}); rt->SetAnchorMax({1, 1});    // stretch over the parent
//   rt->SetSizeDelta({-40, -40});                            // 20 in from every edge
//   engine::Rect r = rt->rect();                             // local, about the pivot
//   auto corners = rt->GetWorldCorners();                    // bottom left, top left, top right, bottom
//   right
//
// docs/ui-engine.md gives the geometry. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/rect.h"
#include "engine/transform.h"
#include "engine/vector.h"

namespace engine {
class Camera;
}

namespace ui {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

// Components told when the rectangle of their object changes size (its own
// size delta or anchors, or a parent's size under stretching anchors).
class IRectTransformDimensionsListener {
 public:
  virtual ~IRectTransformDimensionsListener() = default;
  virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform final : public engine::Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  // The object's rect transform, added when it has none (null for a missing
  // or destroyed object). An object has at most one; add it through here.
  static RectTransform* GetOrAdd(engine::GameObject* object);
  // The object's rect transform or null (a hash look-up).
  static RectTransform* Of(const engine::GameObject* object);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  // The pivot's position relative to the anchors' reference point (the
  // anchors' rectangle in the parent, at the pivot's fractions).
  Vector2 anchoredPosition() const;
  Vector3 anchoredPosition3D() const;
  // The lower left and upper right corners relative to the anchors'.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  // Each keeps the anchored position (and so moves the rectangle about it),
  // except the offsets, which keep the opposite corner. A value that is not
  // finite is std::invalid_argument and nothing changes.
  void SetAnchorMin(Vector2 value);
  void SetAnchorMax(Vector2 value);
  void SetPivot(Vector2 value);
  void SetSizeDelta(Vector2 value);
  void SetAnchoredPosition(Vector2 value);
  void SetAnchoredPosition3D(Vector3 value);
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);

  // In the object's local space, about the pivot: x = -pivot.x * width.
  Rect rect() const;
  // Bottom left, top left, top right, bottom right; local, or through the
  // transform and its parents.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  // The parent's rectangle (a zero one at the origin when the parent has no
  // rect transform or there is no parent).
  Rect parentRect() const;

  // Sets the size on the axis by the size delta, the anchors kept.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors both ends of the axis to the parent's edge, inset from it, with
  // that size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Moves the object first or last among its siblings (the transform's
  // sibling order) and marks the layout of its parent.
  void SetAsFirstSibling();
  void SetAsLastSibling();

  ~RectTransform() override;
  void PostConstruct() override;
  void Awake() override;
  void OnTransformParentChanged() override;
  // Activation and deactivation mark the layout around it.
  void OnEnable() override;
  void OnDisable() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  friend class Canvas;
  friend struct RectTransformUtility;

  struct Layout {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
  };
  Layout CurrentLayout() const;
  // Places the rectangle as given: the transform's local position follows,
  // size listeners are told, and the children follow their parent.
  void Apply(const Layout& layout);
  // Brings the anchored position and the transform's local position into
  // step: a local position moved from outside moves the anchored position; a
  // new parent or parent rectangle moves the local position. Returns whether
  // the rectangle (its size or its place about the pivot) changed.
  bool Sync() const;
  // The same with the parent's rectangle given (current, the caller knows).
  bool SyncWith(const Rect& parent) const;
  // Ancestors' rect transforms first, so the world pose is current.
  void SyncChain() const;
  void FollowParent() const;  // children after a change of this rectangle
  void TellSizeListeners() const;
  Vector2 SizeIn(const Rect& parent) const;
  Vector2 AnchorReference(const Rect& parent) const;
  // Marks the layout it belongs to and remembers the parent for the next move.
  void MarkLayout();

  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  // Kept in step with the transform by Sync.
  mutable Vector2 anchored_{};
  mutable bool synced_ = false;
  mutable Vector3 lastLocal_{};
  mutable const engine::Transform* lastParent_ = nullptr;
  mutable Rect lastParentRect_{};
  mutable Rect lastRect_{};
  mutable bool telling_ = false;
  engine::Handle<RectTransform> layoutParent_;
};

// Screen points and UI rectangles. The screen-space canvases place their
// elements so that world x and y are screen pixels (docs/ui-engine.md);
// a screen point is a ray along +z through (x, y). With a camera (a canvas's
// world camera), a screen point is that camera's ray through it.
//
//   engine::Camera* cam = canvas->worldCamera();            // null: overlay
//   ui::Vector2 local;
//   if (ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, tap, cam, &local)) ...
struct RectTransformUtility {
  // The point in the rectangle's local space where the ray meets its plane;
  // false when the plane is edge-on to the screen (or, through a camera,
  // lies behind it).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 Vector2* localPoint);
  // The same given the camera that saw the point (a press's pressEventCamera,
  // a canvas's world camera); a null camera is the overlay conversion.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const engine::Camera* camera, Vector2* localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                           const engine::Camera* camera);
  // A world point's screen point: through the camera when there is one (a
  // world object seen by the scene's camera), else as an overlay canvas sees it.
  static Vector2 WorldToScreenPoint(const engine::Camera* camera, Vector3 world);
};

}  // namespace ui
