/*
 * Points a mask's material at one or more UI targets by writing their centres and half sizes, and
 * lets touches through over the current target. GuideController first puts a material on the mask
 * image and then calls a guide, and that order matters because the guides read the material back
 * from the Image on their own object. A guide turns the target's world corners into canvas
 * coordinates, derives centre and half extents from them and writes these to the material. The
 * variants with a scale begin at a multiple of the size, and Update brings it back to the real
 * size over the given time.
 */
#include "scene/guide_mask.h"

#include <algorithm>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/mathf.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace ZuFramework {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

constexpr const char* kNoMaterial = "未获取到材质";
constexpr const char* kMaterialNotSet = "材质未赋值";

// Turns a null argument into std::invalid_argument, naming what is absent.
void Require(const void* p, const char* what) {
  if (p == nullptr) throw std::invalid_argument(std::string("Guide: no ") + what);
}

float FrameTime() {
  return static_cast<float>(engine::Time::deltaTime());
}

}  // namespace

// ---- GuideBase

void GuideBase::Start() {
  auto* image = gameObject()->GetComponent<ui::Image>();
  material = image != nullptr ? image->material() : nullptr;
}

// Reads the material again for each guide, because the controller swaps the mask's material
// between guides and a kept pointer could belong to one no longer shown. Unlike Start, it throws
// when there is none.
void GuideBase::GetTheMaterial() {
  auto* image = gameObject()->GetComponent<ui::Image>();
  material = image != nullptr ? image->material() : nullptr;
  if (material == nullptr) throw std::runtime_error(kNoMaterial);
}

// Goes from world to screen and from there into the canvas rectangle, so the result is a point in
// canvas coordinates and not on the screen.
Vector2 GuideBase::WorldToScreenPoint(ui::Canvas* canvas, Vector3 world) const {
  Require(canvas, "canvas");
  const engine::Camera* camera = canvas->worldCamera();
  Vector2 screen = ui::RectTransformUtility::WorldToScreenPoint(camera, world);
  Vector2 local;
  ui::RectTransform* canvasRect = ui::RectTransform::Of(canvas->gameObject());
  if (canvasRect != nullptr)
    ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, screen, camera, &local);
  return local;
}

// The corners keep the order the other methods count on: 0 bottom left, 1 top left, 2 top right, 3
// bottom right. Depth is dropped.
std::array<Vector3, 4> GuideBase::CornersOf(ui::Canvas* canvas, ui::RectTransform* rect) const {
  Require(rect, "target");
  std::array<Vector3, 4> corners = rect->GetWorldCorners();
  for (Vector3& c : corners) {
    Vector2 p = WorldToScreenPoint(canvas, c);
    c = {p.x, p.y, 0};
  }
  return corners;
}

// Pushes out one side per axis and leaves the opposite one, so the rectangle only grows: (20, -10)
// moves the right edge 20 to the right and the bottom edge 10 down.
void GuideBase::MoveEdges(std::array<Vector3, 4>& c, Vector2 d) {
  if (d.x > 0) {
    c[2].x += d.x;
    c[3].x += d.x;
  } else {
    c[0].x += d.x;
    c[1].x += d.x;
  }
  if (d.y > 0) {
    c[1].y += d.y;
    c[2].y += d.y;
  } else {
    c[0].y += d.y;
    c[3].y += d.y;
  }
}

// Builds the box around both rectangles, taking corner 0 as the minimum and corner 2 as the
// maximum, which holds for rectangles that are not rotated or mirrored on the canvas. Spans of 0
// to 10 and 30 to 40 give 0 to 40.
void GuideBase::UnionCorners(ui::Canvas* canvas, ui::RectTransform* a, ui::RectTransform* b) {
  std::array<Vector3, 4> ca = CornersOf(canvas, a), cb = CornersOf(canvas, b);
  const float minX = std::min(ca[0].x, cb[0].x), minY = std::min(ca[0].y, cb[0].y);
  const float maxX = std::max(ca[2].x, cb[2].x), maxY = std::max(ca[2].y, cb[2].y);
  targetCorners = {Vector3{minX, minY, 0}, Vector3{minX, maxY, 0}, Vector3{maxX, maxY, 0},
                   Vector3{maxX, minY, 0}};
}

// Halfway along the bottom and left edges: x from 100 to 300 gives 200.
void GuideBase::TakeCenter() {
  const auto& c = targetCorners;
  center = {c[0].x + (c[3].x - c[0].x) * 0.5f, c[0].y + (c[1].y - c[0].y) * 0.5f, 0};
}

Vector2 GuideBase::HalfExtents() const {
  const auto& c = targetCorners;
  return {(c[3].x - c[0].x) * 0.5f, (c[1].y - c[0].y) * 0.5f};
}

// targetCorners must be set before this call, since the centre comes from them. Afterwards
// material is not null, which WriteCenter relies on.
void GuideBase::Prepare(ui::RectTransform* rect) {
  target = rect;
  TakeCenter();
  GetTheMaterial();
}

void GuideBase::WriteCenter() {
  material->SetVector("_Center", {center.x, center.y, 0, 0});
}

void GuideBase::Guide(ui::Canvas* canvas, ui::RectTransform* rect) {
  targetCorners = CornersOf(canvas, rect);
  Prepare(rect);
  WriteCenter();
}

void GuideBase::Guide(ui::Canvas* canvas, ui::RectTransform* rect, Vector2 deltaRect) {
  targetCorners = CornersOf(canvas, rect);
  MoveEdges(targetCorners, deltaRect);
  Prepare(rect);
  WriteCenter();
}

// The hole spans both rectangles, but target stays the first one.
void GuideBase::GuideDrag(ui::Canvas* canvas, ui::RectTransform* rect, ui::RectTransform* other) {
  UnionCorners(canvas, rect, other);
  Prepare(rect);
  WriteCenter();
}

// The scaled variants do nothing here; each shape defines the ones it supports.
void GuideBase::Guide(ui::Canvas*, ui::RectTransform*, float, float) {}
void GuideBase::Guide(ui::Canvas*, ui::RectTransform*, float, float, Vector2) {}
void GuideBase::GuideDrag(ui::Canvas*, ui::RectTransform*, ui::RectTransform*, float, float) {}

// ---- CircleGuide

void CircleGuide::Guide(ui::Canvas* canvas, ui::RectTransform* rect) {
  GuideBase::Guide(canvas, rect);
  Vector2 half = HalfExtents();
  // The smaller half extent keeps the circle inside the target: 200 by 80 gives a radius of 40.
  r = std::min(half.x, half.y);
  material->SetFloat("_Slider", r);
}

void CircleGuide::Guide(ui::Canvas* canvas, ui::RectTransform* rect, float scale, float duration) {
  Guide(canvas, rect);  // the plain guide, through the virtual call
  // The plain guide has just stored the final radius in r; the animation starts from its multiple,
  // so 40 with scale 3 starts at 120.
  scaleR = r * scale;
  material->SetFloat("_Slider", scaleR);
  time = duration;
  isScaling = true;
  timer = 0;
}

void CircleGuide::Update() {
  if (!isScaling || material == nullptr) return;
  // timer is the share of the duration that has passed, not seconds: a 0.1 s frame of a 0.5 s
  // animation adds 0.2.
  timer += FrameTime() / time;
  // Halfway from 120 to 40 the radius is 80. The clamp keeps a long last frame from carrying it
  // past r.
  material->SetFloat("_Slider", scaleR + engine::Mathf::Clamp01(timer) * (r - scaleR));
  if (timer >= 1) {
    timer = 0;
    isScaling = false;
  }
}

// ---- RectGuide

void RectGuide::Guide(ui::Canvas* canvas, ui::RectTransform* rect) {
  // Names the base class so that only the centre step runs and not this override again.
  GuideBase::Guide(canvas, rect);
  Vector2 half = HalfExtents();
  width = half.x;
  height = half.y;
  material->SetFloat("_SliderX", width);
  material->SetFloat("_SliderY", height);
}

void RectGuide::GuideDrag(ui::Canvas* canvas, ui::RectTransform* rect, ui::RectTransform* other) {
  GuideBase::GuideDrag(canvas, rect, other);
  Vector2 half = HalfExtents();
  width = half.x;
  height = half.y;
  material->SetFloat("_SliderX", width);
  material->SetFloat("_SliderY", height);
}

// width and height must already hold the final half sizes: 100 and 40 with scale 2 start at 200
// and 80. Resetting the timer restarts an animation still under way.
void RectGuide::StartScaling(float scale, float duration) {
  scaleW = width * scale;
  scaleH = height * scale;
  material->SetFloat("_SliderX", scaleW);
  material->SetFloat("_SliderY", scaleH);
  time = duration;
  isScaling = true;
  timer = 0;
}

void RectGuide::Guide(ui::Canvas* canvas, ui::RectTransform* rect, float scale, float duration,
                      Vector2 deltaRect) {
  // The edges move before the sizes are taken, so the animation ends at the enlarged rectangle and
  // not at the target's own.
  GuideBase::Guide(canvas, rect, deltaRect);
  Vector2 half = HalfExtents();
  width = half.x;
  height = half.y;
  material->SetFloat("_SliderX", width);
  material->SetFloat("_SliderY", height);
  StartScaling(scale, duration);
}

void RectGuide::GuideDrag(ui::Canvas* canvas, ui::RectTransform* rect, ui::RectTransform* other, float scale,
                          float duration) {
  GuideDrag(canvas, rect, other);  // the drag guide, through the virtual call
  StartScaling(scale, duration);
}

void RectGuide::Update() {
  if (!isScaling || material == nullptr) return;
  timer += FrameTime() / time;
  // One share drives both axes, so the hole keeps its proportions while it changes size.
  const float t = engine::Mathf::Clamp01(timer);
  material->SetFloat("_SliderX", scaleW + t * (width - scaleW));
  material->SetFloat("_SliderY", scaleH + t * (height - scaleH));
  if (timer >= 1) {
    timer = 0;
    isScaling = false;
  }
}

// ---- MulRectGuide

void MulRectGuide::GuideMulTargets(ui::Canvas* canvas,
                                   const std::vector<engine::Handle<ui::RectTransform>>& list) {
  GetTheMaterial();
  // The shader is told of at most kMaxHoles holes, however many targets are listed.
  material->SetInt("_CenterCount", std::min(static_cast<int>(list.size()), kMaxHoles));
  std::vector<float> xs, ys, ws, hs;
  // Entry i of the four lists describes hole i, so each pass adds to all of them. A null target
  // ends the loop with the exception from CornersOf, before any list is written.
  for (const auto& rect : list) {
    targetCorners = CornersOf(canvas, rect.Get());
    TakeCenter();
    xs.push_back(center.x);
    ys.push_back(center.y);
    Vector2 half = HalfExtents();
    width = half.x;
    height = half.y;
    ws.push_back(width);
    hs.push_back(height);
  }
  // Empty lists are no material array; the material keeps what it had.
  material->SetFloatArray("_CenterXList", xs);
  material->SetFloatArray("_CenterYList", ys);
  material->SetFloatArray("_RectWidthList", ws);
  material->SetFloatArray("_RectHeightList", hs);
}

// Sets up a single hole as lists of one entry. It needs targetCorners and leaves the sizes
// unwritten, because the caller decides between the final size and a scaled start.
void MulRectGuide::SingleTargetStep() {
  TakeCenter();
  GetTheMaterial();
  centerList = {Vector4{center.x, center.y, 0, 0}};
  material->SetFloatArray("_CenterXList", {center.x});
  material->SetFloatArray("_CenterYList", {center.y});
  material->SetInt("_CenterCount", 1);
  Vector2 half = HalfExtents();
  width = half.x;
  height = half.y;
}

void MulRectGuide::WriteSizes(float w, float h) {
  material->SetFloatArray("_RectWidthList", {w});
  material->SetFloatArray("_RectHeightList", {h});
}

void MulRectGuide::StartScaling(float scale, float duration) {
  scaleW = width * scale;
  scaleH = height * scale;
  WriteSizes(scaleW, scaleH);
  time = duration;
  isScaling = true;
  timer = 0;
}

void MulRectGuide::Guide(ui::Canvas* canvas, ui::RectTransform* rect) {
  targetCorners = CornersOf(canvas, rect);
  target = rect;
  SingleTargetStep();
  WriteSizes(width, height);
}

void MulRectGuide::GuideDrag(ui::Canvas* canvas, ui::RectTransform* rect, ui::RectTransform* other) {
  UnionCorners(canvas, rect, other);
  target = rect;
  SingleTargetStep();
  WriteSizes(width, height);
}

void MulRectGuide::Guide(ui::Canvas* canvas, ui::RectTransform* rect, float scale, float duration,
                         Vector2 deltaRect) {
  targetCorners = CornersOf(canvas, rect);
  // Has to come before SingleTargetStep, which takes both centre and size from the corners.
  MoveEdges(targetCorners, deltaRect);
  target = rect;
  SingleTargetStep();
  StartScaling(scale, duration);
}

void MulRectGuide::GuideDrag(ui::Canvas* canvas, ui::RectTransform* rect, ui::RectTransform* other,
                             float scale, float duration) {
  UnionCorners(canvas, rect, other);
  target = rect;
  SingleTargetStep();
  StartScaling(scale, duration);
}

void MulRectGuide::Update() {
  if (!isScaling || material == nullptr) return;
  timer += FrameTime() / time;
  const float t = engine::Mathf::Clamp01(timer);
  // Only the sizes are written again; the centre stays where the guide put it, even if the target
  // moves meanwhile.
  WriteSizes(scaleW + t * (width - scaleW), scaleH + t * (height - scaleH));
  if (timer >= 1) {
    timer = 0;
    isScaling = false;
  }
}

// ---- GuideController

void GuideController::AddRequiredComponents(engine::GameObject& object) {
  // Adds only what is absent, so calling it twice makes no duplicates. MulRectGuide is not added
  // here, and Awake then finds none unless the object already has one.
  if (object.GetComponent<CircleGuide>() == nullptr) object.AddComponent<CircleGuide>();
  if (object.GetComponent<RectGuide>() == nullptr) object.AddComponent<RectGuide>();
}

void GuideController::Awake() {
  mask = gameObject()->GetComponent<ui::Image>();
  if (rectMat == nullptr || circleMat == nullptr) throw std::runtime_error(kMaterialNotSet);
  // The guides write into their material, so they get copies and the assigned ones keep their
  // values.
  rectMatIns = rectMat->Copy();
  if (mulRectMat == nullptr)
    throw std::invalid_argument("GuideController: the object to copy (mulRectMat) is null");
  mulRectMatIns = mulRectMat->Copy();
  circleMatIns = circleMat->Copy();
  circleGuide = gameObject()->GetComponent<CircleGuide>();
  rectGuide = gameObject()->GetComponent<RectGuide>();
  mulRectGuide = gameObject()->GetComponent<MulRectGuide>();
  targets.clear();
}

// A null material takes the guide's material off the mask.
void GuideController::SetMaskMaterial(engine::MaterialPtr m) {
  if (mask) mask->SetMaterial(std::move(m));
}

void GuideController::Guide(ui::Canvas* canvas, ui::RectTransform* rect, GuideType guideType) {
  target = rect;
  if (guideType == GuideType::Circle) {
    // A new copy each time starts from the assigned material's values, free of what earlier guides
    // wrote. It goes on the mask before the guide runs, since the guide fetches its material from
    // there.
    SetMaskMaterial(circleMat != nullptr ? circleMat->Copy() : nullptr);
    if (circleGuide) circleGuide->Guide(canvas, rect);
  } else if (guideType == GuideType::Rect) {
    SetMaskMaterial(rectMat != nullptr ? rectMat->Copy() : nullptr);
    if (rectGuide) rectGuide->Guide(canvas, rect);
  }
}

// Reuses the copies made in Awake. deltaRect reaches only the rectangle; the circle is sized from
// the target alone.
void GuideController::Guide(ui::Canvas* canvas, ui::RectTransform* rect, GuideType guideType, float scale,
                            float time, Vector2 deltaRect) {
  target = rect;
  if (guideType == GuideType::Circle) {
    SetMaskMaterial(circleMatIns);
    if (circleGuide) circleGuide->Guide(canvas, rect, scale, time);
  } else if (guideType == GuideType::Rect) {
    SetMaskMaterial(rectMatIns);
    if (rectGuide) rectGuide->Guide(canvas, rect, scale, time, deltaRect);
  }
}

void GuideController::GuideDrag(ui::Canvas* canvas, ui::RectTransform* rect, ui::RectTransform* other,
                                GuideType guideType, float scale, float time) {
  target = rect;
  if (guideType == GuideType::Circle) {
    SetMaskMaterial(circleMatIns);
    // The circle has no drag form and frames rect only, leaving other out.
    if (circleGuide) circleGuide->Guide(canvas, rect, scale, time);
  } else if (guideType == GuideType::Rect) {
    SetMaskMaterial(rectMatIns);
    if (rectGuide) rectGuide->GuideDrag(canvas, rect, other, scale, time);
  }
}

void GuideController::AddRectToTargets(ui::RectTransform* rect) {
  // Targets add up over calls; GuideMulTargets reads the list without emptying it.
  targets.emplace_back(rect);
}

void GuideController::GuideMulTargets(ui::Canvas* canvas) {
  SetMaskMaterial(mulRectMatIns);
  if (mulRectGuide) mulRectGuide->GuideMulTargets(canvas, targets);
}

// With no target the mask takes touches everywhere again. The list for several targets is kept.
void GuideController::ResetGuide() {
  SetMaskMaterial(nullptr);
  target = nullptr;
}

// True means the mask takes the touch, false lets it pass to what lies beneath. The test uses the
// target's own rectangle, so an edge moved by deltaRect or the circle's outline makes no
// difference here.
bool GuideController::IsRaycastLocationValid(Vector2 screenPoint, const engine::Camera* eventCamera) {
  ui::RectTransform* rect = target.Get();
  if (rect == nullptr) return true;
  return !ui::RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPoint, eventCamera);
}

// Only handles to scene objects are redirected; the materials are not part of the map.
void GuideController::RemapReferences(const engine::CloneMap& map) {
  circleGuide = map.Map(circleGuide);
  rectGuide = map.Map(rectGuide);
  mulRectGuide = map.Map(mulRectGuide);
  mask = map.Map(mask);
  target = map.Map(target);
  for (auto& t : targets) t = map.Map(t);
}

}  // namespace ZuFramework
