/*
 * Converts between where the content lies in the view and a position from 0 to 1 per axis. Measure
 * brings both rectangles into the view's space, Normalized reads the position from them, and Place
 * works out a shift that MoveContent applies to the content's transform. The setters take the
 * position before moving and pass it to Finish, which records the new bounds and raises the event.
 * LateUpdate compares against those same bounds, so a change already announced is not announced
 * twice.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

namespace ui {

namespace {

// Returns a reference so that one axis can be assigned as well as read.
float& On(engine::Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// std::clamp lets a NaN through, so without this check it would end up in the content's position.
void RequireNumber(float value) {
  if (std::isnan(value)) throw std::invalid_argument("ScrollRect: the normalized position is not a number");
}

}  // namespace

void ScrollRect::Awake() {
  RectTransform::GetOrAdd(gameObject());
}

void ScrollRect::SetContent(RectTransform* content) {
  content_ = content;
  Record();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
  viewport_ = viewport;
  Record();
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return RectTransform::Of(gameObject());
}

// Returns false without touching the outputs when there is no view or no content.
bool ScrollRect::Measure(Bounds* view, Bounds* content) const {
  RectTransform* v = viewRect();
  RectTransform* c = content_.Get();
  if (v == nullptr || c == nullptr) return false;
  engine::Rect r = v->rect();
  *view = {r.position(), r.position() + r.size()};
  // The content's corners in the view's space; their box.
  auto corners = c->GetWorldCorners();
  v->GetWorldCorners();  // the view's chain is current too
  // The inverted infinities make the first corner set both ends. Taking the box of all corners
  // also covers content that is rotated against the view.
  engine::Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const auto& world : corners) {
    engine::Vector3 p = v->transform()->InverseTransformPoint(world);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  *content = {lo, hi};
  return true;
}

float ScrollRect::Normalized(int axis) const {
  Bounds view, content;
  if (!Measure(&view, &content)) return 0;
  // With a view from 0 to 100 and content from -50 to 250, hidden is 300 - 100 = 200 and the
  // result is 50 / 200 = 0.25.
  float hidden = On(content.max, axis) - On(content.min, axis) - (On(view.max, axis) - On(view.min, axis));
  // Written as a negation so that a NaN is turned away along with zero and negative sizes.
  if (!(hidden > 0)) return 0;
  return (On(view.min, axis) - On(content.min, axis)) / hidden;
}

engine::Vector2 ScrollRect::normalizedPosition() const {
  return {Normalized(0), Normalized(1)};
}

bool ScrollRect::Place(int axis, float value) {
  RequireNumber(value);
  Bounds view, content;
  if (!Measure(&view, &content)) return false;
  float hidden = On(content.max, axis) - On(content.min, axis) - (On(view.max, axis) - On(view.min, axis));
  if (!(hidden > 0)) return false;
  // The inverse of Normalized: in the same example 0.25 asks for a left edge at 0 - 0.25 * 200 =
  // -50.
  float wantedMin = On(view.min, axis) - std::clamp(value, 0.0f, 1.0f) * hidden;
  engine::Vector2 shift{};
  On(shift, axis) = wantedMin - On(content.min, axis);
  if (shift == engine::Vector2{}) return false;
  MoveContent(shift);
  return true;
}

// Uses content_ and the view unchecked, so call it only after Measure has succeeded.
void ScrollRect::MoveContent(engine::Vector2 shift) {
  // The shift is in the view's space; the content moves in its parent's.
  engine::Transform* contentTransform = content_->transform();
  engine::Vector3 world = viewRect()->transform()->TransformVector({shift.x, shift.y, 0});
  engine::Transform* parent = contentTransform->parent();
  engine::Vector3 local = parent != nullptr ? parent->InverseTransformVector(world) : world;
  contentTransform->SetLocalPosition(contentTransform->localPosition() + local);
}

void ScrollRect::Finish(engine::Vector2 before) {
  // Recording comes before the event, or LateUpdate would report this move again.
  Record();
  engine::Vector2 now = normalizedPosition();
  if (now != before) onValueChanged_->Invoke(now);
}

void ScrollRect::SetNormalizedPosition(engine::Vector2 position) {
  // Both numbers are checked before anything moves, so a bad y cannot leave x already changed.
  RequireNumber(position.x);
  RequireNumber(position.y);
  engine::Vector2 before = normalizedPosition();
  bool moved = Place(0, position.x);
  // Place stands left of the || so that it runs even when the first axis has moved.
  moved = Place(1, position.y) || moved;
  if (moved) Finish(before);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  engine::Vector2 before = normalizedPosition();
  if (Place(0, value)) Finish(before);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  engine::Vector2 before = normalizedPosition();
  if (Place(1, value)) Finish(before);
}

void ScrollRect::Record() {
  if (!Measure(&lastView_, &lastContent_)) lastView_ = lastContent_ = {};
}

void ScrollRect::LateUpdate() {
  Bounds view{}, content{};
  if (!Measure(&view, &content)) return;
  if (view == lastView_ && content == lastContent_) return;
  // Stored before the event, so a listener that scrolls again has its newer bounds kept.
  lastView_ = view;
  lastContent_ = content;
  onValueChanged_->Invoke(normalizedPosition());
}

void ScrollRect::RemapReferences(const engine::CloneMap& map) {
  content_ = map.Map(content_);
  viewport_ = map.Map(viewport_);
}

// Members not listed take their default initializers: a new event, and dragging_ false even when
// the original is being dragged.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other),
      IInitializePotentialDragHandler(other),
      IBeginDragHandler(other),
      IDragHandler(other),
      IEndDragHandler(other),
      content_(other.content_),
      viewport_(other.viewport_),
      horizontal_(other.horizontal_),
      vertical_(other.vertical_),
      lastView_(other.lastView_),
      lastContent_(other.lastContent_) {}

std::unique_ptr<engine::Component> ScrollRect::Clone() const {
  return CloneOf(*this);
}

}  // namespace ui
