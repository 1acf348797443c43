// Tutorial guide masks: a full-screen UI image darkens the screen except a
// hole over one UI element (or several); the shapes compute the hole in the
// canvas rectangle's local space and write it into the mask's material, and
// the controller lets touches inside the target through to the UI below.
//
//   auto* guide = mask->AddComponent<ZuFramework::GuideController>();   // adds the circle and rect shapes
//   guide->Guide(canvas, button, ZuFramework::GuideType::Rect);         // hole over the button
//   guide->Guide(canvas, button, ZuFramework::GuideType::Rect, 2, 0.5f, {0, 0});  // shrinks from twice the
//   size guide->ResetGuide();                                                // swallows every touch again
//
// The shaders and template materials are scene content. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "engine/vector.h"

namespace ui {
class Canvas;
class Image;
class RectTransform;
}  // namespace ui

namespace ZuFramework {

enum class GuideType : std::int32_t { Rect = 0, Circle = 1 };

// The base of the hole shapes: the target's corners in canvas space (0 bottom
// left, 1 top left, 2 top right, 3 bottom right), its centre, and "_Center".
class GuideBase : public engine::Component {
 public:
  // Reads the material of the object's UI image (none is no error here).
  void Start() override;

  // Plain guide: corners, centre, "_Center" = (centre x, centre y, 0, 0).
  virtual void Guide(ui::Canvas* canvas, ui::RectTransform* target);
  // Delta guide: as the plain guide with the edges moved by d (d.x > 0 the
  // right edge, else the left; d.y > 0 the top, else the bottom).
  virtual void Guide(ui::Canvas* canvas, ui::RectTransform* target, engine::Vector2 deltaRect);
  // Drag guide: the union rectangle of both targets.
  virtual void GuideDrag(ui::Canvas* canvas, ui::RectTransform* target, ui::RectTransform* targetOther);
  // The animated forms do nothing here; the shapes that animate override them.
  virtual void Guide(ui::Canvas* canvas, ui::RectTransform* target, float scale, float time);
  virtual void Guide(ui::Canvas* canvas, ui::RectTransform* target, float scale, float time,
                     engine::Vector2 deltaRect);
  virtual void GuideDrag(ui::Canvas* canvas, ui::RectTransform* target, ui::RectTransform* targetOther,
                         float scale, float time);

  // The world point seen through the canvas's world camera, as a point of the
  // canvas's own rectangle (origin at its pivot).
  engine::Vector2 WorldToScreenPoint(ui::Canvas* canvas, engine::Vector3 world) const;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override { target = map.Map(target); }

 protected:
  // material = the object's UI image's material; none: std::runtime_error "未获取到材质".
  void GetTheMaterial();
  // The target's world corners in canvas space, z 0.
  std::array<engine::Vector3, 4> CornersOf(ui::Canvas* canvas, ui::RectTransform* rect) const;
  static void MoveEdges(std::array<engine::Vector3, 4>& corners, engine::Vector2 delta);
  // targetCorners = the union of both rectangles in canvas space.
  void UnionCorners(ui::Canvas* canvas, ui::RectTransform* a, ui::RectTransform* b);
  // centre from targetCorners.
  void TakeCenter();
  // (w, h): half the corners' width and height.
  engine::Vector2 HalfExtents() const;
  // The base forms' step before "_Center": target, corners, centre, material.
  void Prepare(ui::RectTransform* rect);
  void WriteCenter();

  engine::MaterialPtr material;
  engine::Vector3 center{};
  engine::Handle<ui::RectTransform> target;
  std::array<engine::Vector3, 4> targetCorners{};
};

class CircleGuide : public GuideBase {
 public:
  using GuideBase::Guide;
  // + radius: "_Slider" = the smaller half extent.
  void Guide(ui::Canvas* canvas, ui::RectTransform* target) override;
  // Opens at radius x scale and reaches the radius in `time` seconds.
  void Guide(ui::Canvas* canvas, ui::RectTransform* target, float scale, float time) override;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  float r = 0, scaleR = 0, timer = 0, time = 0;
  bool isScaling = false;
};

class RectGuide : public GuideBase {
 public:
  using GuideBase::Guide;
  using GuideBase::GuideDrag;
  // + half extents: "_SliderX", "_SliderY".
  void Guide(ui::Canvas* canvas, ui::RectTransform* target) override;
  void GuideDrag(ui::Canvas* canvas, ui::RectTransform* target, ui::RectTransform* targetOther) override;
  void Guide(ui::Canvas* canvas, ui::RectTransform* target, float scale, float time,
             engine::Vector2 deltaRect) override;
  void GuideDrag(ui::Canvas* canvas, ui::RectTransform* target, ui::RectTransform* targetOther, float scale,
                 float time) override;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  void StartScaling(float scale, float time);
  float width = 0, height = 0, scaleW = 0, scaleH = 0, timer = 0, time = 0;
  bool isScaling = false;
};

// Up to 20 rectangular holes ("_CenterCount"), as four float arrays.
class MulRectGuide : public GuideBase {
 public:
  static constexpr int kMaxHoles = 20;
  using GuideBase::Guide;
  using GuideBase::GuideDrag;

  // "_CenterCount" = min(count, 20); the four lists with one entry per
  // target (also beyond 20); no targets: the lists are left as they were.
  void GuideMulTargets(ui::Canvas* canvas, const std::vector<engine::Handle<ui::RectTransform>>& targets);

  // The single-target forms, written as one-entry lists.
  void Guide(ui::Canvas* canvas, ui::RectTransform* target) override;
  void GuideDrag(ui::Canvas* canvas, ui::RectTransform* target, ui::RectTransform* targetOther) override;
  void Guide(ui::Canvas* canvas, ui::RectTransform* target, float scale, float time,
             engine::Vector2 deltaRect) override;
  void GuideDrag(ui::Canvas* canvas, ui::RectTransform* target, ui::RectTransform* targetOther, float scale,
                 float time) override;
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  std::vector<engine::Vector4> centerList;

 private:
  // The common step after the corners: centre, material, centre lists, count 1.
  void SingleTargetStep();
  void WriteSizes(float w, float h);
  void StartScaling(float scale, float time);
  float width = 0, height = 0, scaleW = 0, scaleH = 0, timer = 0, time = 0;
  bool isScaling = false;
};

// The script-facing guide on the mask object, also the mask's raycast filter.
class GuideController : public engine::Component, public ui::ICanvasRaycastFilter {
 public:
  // Set in the scene: the three template materials.
  engine::MaterialPtr rectMat, mulRectMat, circleMat;
  std::vector<engine::Handle<ui::RectTransform>> targets;

  void AddRequiredComponents(engine::GameObject& object) override;
  // The image, the three copies (rect, multi-rect, circle), the shapes, an
  // empty target list. No rect or circle template: std::runtime_error
  // "材质未赋值" and nothing else.
  void Awake() override;

  void Guide(ui::Canvas* canvas, ui::RectTransform* target, GuideType guideType);
  void Guide(ui::Canvas* canvas, ui::RectTransform* target, GuideType guideType, float scale, float time,
             engine::Vector2 deltaRect);
  void GuideDrag(ui::Canvas* canvas, ui::RectTransform* target, ui::RectTransform* targetOther,
                 GuideType guideType, float scale, float time);
  void AddRectToTargets(ui::RectTransform* rect);
  void ClearTargets() { targets.clear(); }
  void GuideMulTargets(ui::Canvas* canvas);
  // The image's material cleared, no target.
  void ResetGuide();
  // True (the mask takes the touch) with no target, or outside the target.
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) override;

  ui::RectTransform* currentTarget() const { return target.Get(); }
  const engine::MaterialPtr& rectMatInstance() const { return rectMatIns; }
  const engine::MaterialPtr& mulRectMatInstance() const { return mulRectMatIns; }
  const engine::MaterialPtr& circleMatInstance() const { return circleMatIns; }

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  void SetMaskMaterial(engine::MaterialPtr m);

  engine::Handle<CircleGuide> circleGuide;
  engine::Handle<RectGuide> rectGuide;
  engine::Handle<MulRectGuide> mulRectGuide;
  engine::MaterialPtr rectMatIns, mulRectMatIns, circleMatIns;
  engine::Handle<ui::Image> mask;
  engine::Handle<ui::RectTransform> target;
};

}  // namespace ZuFramework
