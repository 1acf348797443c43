/*
 * Keeps a rectangle, described by anchors, pivot, size delta and anchored position, in step with
 * an engine transform's local position. Getters sync on demand: a transform moved from outside
 * gives a new anchored position, while a changed parent makes the transform move. Setters edit a
 * copy of the whole layout, and Apply stores it, places the transform and passes a changed
 * rectangle on to the children. A new size also marks the layout for rebuild and tells listeners
 * on the same object. The screen point functions sync the parent chain before they meet a ray with
 * the rectangle's plane.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/ui/component_index.h"
#include "engine/ui/layout_rebuilder.h"

namespace ui {

namespace {

// Refuses NaN and infinity before anything is stored; such a value could spread from this
// rectangle into its transform and its children.
void RequireFinite(Vector2 v, const char* what) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y))
    throw std::invalid_argument(std::string("RectTransform: ") + what + " is not finite");
}

// Returns a reference, so callers can assign one axis and leave the other alone.
float& At(Vector2& v, RectTransform::Axis axis) {
  return axis == RectTransform::Axis::Horizontal ? v.x : v.y;
}

}  // namespace

RectTransform::~RectTransform() {
  // Of finds rectangles through this index, so the pointer that PostConstruct added must not
  // outlive the object.
  detail::ComponentIndex<RectTransform>::Remove(gameObject(), this);
}

RectTransform* RectTransform::Of(const engine::GameObject* object) {
  if (object == nullptr || object->IsDestroyed()) return nullptr;
  for (RectTransform* rt : detail::ComponentIndex<RectTransform>::On(object)) {
    // A destroyed component can still be in the index until its destructor runs, so it is passed
    // over here.
    if (!rt->IsDestroyed()) return rt;
  }
  return nullptr;
}

// Gives null for a null or destroyed object; otherwise a second call returns the rectangle that is
// already there.
RectTransform* RectTransform::GetOrAdd(engine::GameObject* object) {
  if (object == nullptr || object->IsDestroyed()) return nullptr;
  if (auto* rt = Of(object)) return rt;
  return object->AddComponent<RectTransform>();
}

std::unique_ptr<engine::Component> RectTransform::Clone() const {
  auto copy = CloneOf(*this);
  auto* rt = static_cast<RectTransform*>(copy.get());
  // It also makes the copy's first sync count as a first one, which reports no change and tells no
  // listeners.
  rt->synced_ = false;  // the copy reads its place from its own transform
  rt->lastParent_ = nullptr;
  rt->layoutParent_ = nullptr;
  return copy;
}

// The first sync takes the transform's present position as the anchored position and does not move
// the transform.
void RectTransform::PostConstruct() {
  detail::ComponentIndex<RectTransform>::Add(gameObject(), this);
  Sync();
}

void RectTransform::Awake() {
  // Templates and copies are placed under their parent after construction:
  // this keeps the anchored position under the new parent.
  if (Sync()) FollowParent();
}

void RectTransform::OnTransformParentChanged() {
  if (Sync()) FollowParent();
  // The group it left and the one it joined lay out again.
  LayoutRebuilder::MarkLayoutForRebuild(layoutParent_.Get());
  // MarkLayout overwrites layoutParent_ with the new parent, so it has to come after the old one
  // has been marked.
  MarkLayout();
}

void RectTransform::OnEnable() {
  MarkLayout();
}

void RectTransform::OnDisable() {
  MarkLayout();
}

void RectTransform::SetAsFirstSibling() {
  if (transform() == nullptr) return;
  transform()->SetAsFirstSibling();
  MarkLayout();
}

void RectTransform::SetAsLastSibling() {
  if (transform() == nullptr) return;
  transform()->SetAsLastSibling();
  MarkLayout();
}

// Remembers the parent's rectangle as well, so that OnTransformParentChanged can still reach it
// once the transform has a new parent. The value is null under a plain transform.
void RectTransform::MarkLayout() {
  const engine::Transform* parent = transform() != nullptr ? transform()->parent() : nullptr;
  layoutParent_ = parent != nullptr ? Of(parent->gameObject()) : nullptr;
  LayoutRebuilder::MarkLayoutForRebuild(this);
}

// ---- Geometry

Vector2 RectTransform::SizeIn(const Rect& parent) const {
  // With a parent 1000 wide, anchors 0 and 1 and a sizeDelta of -20, the width is 980. With equal
  // anchors the span is zero and sizeDelta is the size itself.
  return Vector2::Scale(parent.size(), anchorMax_ - anchorMin_) + sizeDelta_;
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  // The reference point lies between the anchors at the pivot's fraction: anchors 0.2 and 0.8 with
  // pivot 0.5 give 0.5, which is x = 0 in a parent running from -500 to 500.
  Vector2 fraction = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return parent.position() + Vector2::Scale(parent.size(), fraction);
}

// Asking the parent for its rectangle syncs it too, and so on up the chain. With no parent, or a
// parent without a rectangle, the result is an empty one.
Rect RectTransform::parentRect() const {
  engine::Transform* t = transform();
  if (t == nullptr || t->parent() == nullptr) return {};
  const RectTransform* parent = Of(t->parent()->gameObject());
  return parent != nullptr ? parent->rect() : Rect{};
}

Rect RectTransform::rect() const {
  // lastRect_ is a cached value and is current only after a sync.
  Sync();
  return lastRect_;
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return anchored_;
}

Vector3 RectTransform::anchoredPosition3D() const {
  Sync();
  return {anchored_.x, anchored_.y, transform() != nullptr ? transform()->localPosition().z : 0};
}

Vector2 RectTransform::offsetMin() const {
  // With an anchored x of 100, sizeDelta 200 and pivot 0.5, offsetMin is 0 and offsetMax is 200.
  return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
          Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  // World corners depend on the position of every transform above, so the ancestors must be placed
  // first.
  SyncChain();
  auto corners = GetLocalCorners();
  for (auto& c : corners) c = transform()->TransformPoint(c);
  return corners;
}

// ---- Keeping the transform in step

bool RectTransform::Sync() const {
  return SyncWith(parentRect());
}

// Returns true when the rectangle differs from the one last known, which tells the caller to run
// FollowParent. The first sync returns false.
bool RectTransform::SyncWith(const Rect& parent) const {
  engine::Transform* t = transform();
  if (t == nullptr) return false;
  Vector3 local = t->localPosition();
  // A transform moved from outside wins, even if the parent changed too: with the reference at 500
  // and local x at 520, the anchored x becomes 20.
  if (!synced_ || local != lastLocal_) {
    anchored_ = Vector2{local.x, local.y} - AnchorReference(parent);
  } else if (t->parent() != lastParent_ || parent != lastParentRect_) {
    // Here only the parent changed, so the anchored position is kept and the transform moves: if
    // the reference goes from 500 to 600, an anchored x of 20 gives local x 620.
    Vector2 at = AnchorReference(parent) + anchored_;
    Vector3 placed{at.x, at.y, local.z};
    if (placed != local) t->SetLocalPosition(placed);
    local = placed;
  }
  lastLocal_ = local;
  lastParent_ = t->parent();
  lastParentRect_ = parent;
  Vector2 size = SizeIn(parent);
  // The local origin sits at the pivot, so a size of 200 by 100 with pivot (0.5, 0.5) starts at
  // (-100, -50).
  Rect now{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  bool first = !synced_;
  synced_ = true;
  bool changed = !first && now != lastRect_;
  // Kept apart from changed: a new pivot alone shifts the rectangle, which children must follow,
  // but leaves the size as it was.
  bool resized = !first && now.size() != lastRect_.size();
  lastRect_ = now;
  // Comes after all cached values are stored, because a listener may read or sync this rectangle
  // again.
  if (resized) TellSizeListeners();
  return changed;
}

void RectTransform::SyncChain() const {
  // Each level's transform with its rect transform (or null), from this one up.
  std::vector<std::pair<engine::Transform*, const RectTransform*>> chain;
  for (engine::Transform* t = transform(); t != nullptr; t = t->parent())
    chain.emplace_back(t, Of(t->gameObject()));
  // From the top down; a level under a synced rect transform takes its
  // rectangle as it stands instead of asking up the chain again.
  const RectTransform* above = nullptr;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const RectTransform* rt = it->second;
    if (rt != nullptr && (above != nullptr ? rt->SyncWith(above->lastRect_) : rt->SyncWith(Rect{})))
      rt->FollowParent();
    // A plain transform sets this to null, so a rectangle right below it is measured against an
    // empty one, as parentRect does.
    above = rt;
  }
}

void RectTransform::FollowParent() const {
  engine::Transform* t = transform();
  if (t == nullptr) return;
  // A copy: a listener told of a size change may re-parent children.
  std::vector<engine::Transform*> children = t->children();
  for (engine::Transform* child : children) {
    const RectTransform* rt = Of(child->gameObject());
    // SyncWith can move the child even when it returns false. The descent stops there because an
    // unchanged rectangle gives the grandchildren nothing new to follow.
    if (rt != nullptr && rt->SyncWith(lastRect_)) rt->FollowParent();
  }
}

void RectTransform::TellSizeListeners() const {
  // A listener that resizes this rectangle again does not start a second round inside the first.
  if (telling_ || gameObject() == nullptr) return;
  // A group above that does not set this size places it anew.
  LayoutRebuilder::MarkLayoutForRebuild(const_cast<RectTransform*>(this));
  telling_ = true;
  struct Done {
    bool& flag;
    // Clears the flag on every way out, including an exception.
    ~Done() { flag = false; }
  } done{telling_};
  // Collected before any call, since a listener may add or remove components. Handles are used
  // because a listener may destroy one whose turn is still to come.
  std::vector<engine::Handle<engine::Component>> listeners;
  for (engine::Component* c : gameObject()->components()) {
    if (dynamic_cast<IRectTransformDimensionsListener*>(c) != nullptr) listeners.emplace_back(c);
  }
  for (auto& handle : listeners) {
    engine::Component* c = handle.Get();
    if (c == nullptr || !c->isActiveAndEnabled()) continue;
    // An exception from one listener goes to the console, so the others are still told.
    try {
      dynamic_cast<IRectTransformDimensionsListener*>(c)->OnRectTransformDimensionsChange();
    } catch (...) {
      engine::Console::Exception(std::current_exception());
    }
  }
}

RectTransform::Layout RectTransform::CurrentLayout() const {
  // Reads the anchored position through its getter, which syncs first; otherwise a setter would
  // undo a move made directly on the transform.
  return {anchorMin_, anchorMax_, pivot_, sizeDelta_, anchoredPosition()};
}

// Stores all the values before placing the transform, so no state with half of them changed is
// ever synced.
void RectTransform::Apply(const Layout& layout) {
  engine::Transform* t = transform();
  anchorMin_ = layout.anchorMin;
  anchorMax_ = layout.anchorMax;
  pivot_ = layout.pivot;
  sizeDelta_ = layout.sizeDelta;
  anchored_ = layout.anchored;
  Rect parent = parentRect();
  Vector3 local = t->localPosition();
  Vector2 at = AnchorReference(parent) + anchored_;
  Vector3 placed{at.x, at.y, local.z};
  if (placed != local) t->SetLocalPosition(placed);
  // Sync now sees the transform where this rectangle wants it and only
  // works out the size and tells who must know.
  lastLocal_ = placed;
  lastParent_ = t->parent();
  lastParentRect_ = parent;
  if (Sync()) FollowParent();
}

// ---- Setters

void RectTransform::SetAnchorMin(Vector2 value) {
  RequireFinite(value, "anchorMin");
  // sizeDelta and the anchored position are kept, so the rectangle itself changes: in a parent
  // 1000 wide, with anchors 0 and 1 and sizeDelta 0, an anchorMin.x of 0.25 cuts the width to 750.
  Layout l = CurrentLayout();
  l.anchorMin = value;
  Apply(l);
}

void RectTransform::SetAnchorMax(Vector2 value) {
  RequireFinite(value, "anchorMax");
  Layout l = CurrentLayout();
  l.anchorMax = value;
  Apply(l);
}

void RectTransform::SetPivot(Vector2 value) {
  RequireFinite(value, "pivot");
  Layout l = CurrentLayout();
  l.pivot = value;
  Apply(l);
}

void RectTransform::SetSizeDelta(Vector2 value) {
  RequireFinite(value, "sizeDelta");
  Layout l = CurrentLayout();
  l.sizeDelta = value;
  Apply(l);
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
  RequireFinite(value, "anchoredPosition");
  Layout l = CurrentLayout();
  l.anchored = value;
  Apply(l);
}

void RectTransform::SetAnchoredPosition3D(Vector3 value) {
  if (!value.isFinite()) throw std::invalid_argument("RectTransform: anchoredPosition3D is not finite");
  engine::Transform* t = transform();
  Vector3 local = t->localPosition();
  // The layout holds just x and y, so z goes straight to the transform; Apply later keeps the z it
  // finds there.
  t->SetLocalPosition({local.x, local.y, value.z});
  SetAnchoredPosition({value.x, value.y});
}

void RectTransform::SetOffsetMin(Vector2 value) {
  RequireFinite(value, "offsetMin");
  Layout l = CurrentLayout();
  Vector2 max = offsetMax();
  // Keeps the opposite edge in place. From offsets 0 and 200 with pivot 0.5, a new minimum of 50
  // gives sizeDelta 150 and anchored 125, and the maximum stays 200.
  l.sizeDelta = max - value;
  l.anchored = value + Vector2::Scale(l.sizeDelta, pivot_);
  Apply(l);
}

void RectTransform::SetOffsetMax(Vector2 value) {
  RequireFinite(value, "offsetMax");
  Layout l = CurrentLayout();
  Vector2 min = offsetMin();
  l.sizeDelta = value - min;
  l.anchored = value - Vector2::Scale(l.sizeDelta, Vector2::one() - pivot_);
  Apply(l);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  if (!std::isfinite(size)) throw std::invalid_argument("RectTransform: size is not finite");
  Layout l = CurrentLayout();
  Vector2 parentSize = parentRect().size();
  Vector2 span = anchorMax_ - anchorMin_;
  // Solves SizeIn for sizeDelta: for size 300 in a parent of 1000 with anchors 0.5 apart, it is
  // 300 - 500 = -200.
  At(l.sizeDelta, axis) = size - At(parentSize, axis) * At(span, axis);
  Apply(l);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  if (!std::isfinite(inset) || !std::isfinite(size))
    throw std::invalid_argument("RectTransform: inset or size is not finite");
  Axis axis = (edge == Edge::Left || edge == Edge::Right) ? Axis::Horizontal : Axis::Vertical;
  bool fromEnd = edge == Edge::Right || edge == Edge::Top;
  Layout l = CurrentLayout();
  // Both anchors go to the chosen edge, so their span is zero and sizeDelta is the size itself.
  float anchor = fromEnd ? 1.0f : 0.0f;
  At(l.anchorMin, axis) = anchor;
  At(l.anchorMax, axis) = anchor;
  At(l.sizeDelta, axis) = size;
  float pivot = At(l.pivot, axis);
  // Right edge, inset 10, size 100, pivot 0.5: -10 - 50 = -60, so the rectangle runs from 110 to
  // 10 before that edge. From the left it is 10 + 50 = 60.
  At(l.anchored, axis) = fromEnd ? -inset - size * (1 - pivot) : inset + size * pivot;
  Apply(l);
}

// ---- Screen points

namespace {

// Where the world ray origin + s * direction meets the rectangle's plane,
// in its local space; false when edge-on, or behind the origin when
// `forwardOnly`.
bool MeetPlane(const engine::Transform& t, Vector3 origin, Vector3 direction, bool forwardOnly,
               Vector2* localPoint) {
  Vector3 o = t.InverseTransformPoint(origin);
  Vector3 along = t.InverseTransformVector(direction);
  // The limit grows with the length of the direction, so the transform's scale does not decide
  // what counts as edge-on.
  if (std::fabs(along.z) < 1e-6f * along.magnitude()) return false;  // edge-on to the screen
  // Solves o.z + s * along.z = 0: with o.z = -5 and along.z = 1, s is 5.
  float s = -o.z / along.z;
  if (forwardOnly && s < 0) return false;
  if (localPoint != nullptr) *localPoint = {o.x + along.x * s, o.y + along.y * s};
  return true;
}

}  // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Vector2* localPoint) {
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, nullptr, localPoint);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const engine::Camera* camera,
                                                              Vector2* localPoint) {
  engine::Transform* t = rect.transform();
  if (t == nullptr) return false;
  rect.SyncChain();
  // Overlay: the ray (x, y, 0) + s (0, 0, 1), met with the plane z = 0 of
  // the rectangle's local space.
  if (camera == nullptr)
    return MeetPlane(*t, {screenPoint.x, screenPoint.y, 0}, {0, 0, 1}, false, localPoint);
  engine::Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  return MeetPlane(*t, ray.origin, ray.direction, true, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
  return RectangleContainsScreenPoint(rect, screenPoint, nullptr);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const engine::Camera* camera) {
  Vector2 local;
  // The call on the left has synced the chain and filled in the point, so lastRect_ is current
  // when it is read here.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, &local) &&
         rect.lastRect_.Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const engine::Camera* camera, Vector3 world) {
  // Without a camera, world x and y are taken as screen coordinates and z is dropped.
  if (camera == nullptr) return {world.x, world.y};
  Vector3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

}  // namespace ui
