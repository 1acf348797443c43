/*
 * Keeps a list of layout roots and runs the pass over them. MarkLayoutForRebuild climbs from a
 * changed rectangle through the groups directly above it and queues the topmost; PerformPending
 * hands each queued root to ForceRebuildLayoutImmediate, which runs the replacement pass if one is
 * set and the built-in one otherwise. The built-in pass goes from parents to children, so a size
 * given by a group is in place before the child's own group uses it. Preferred sizes are gathered
 * the other way, from the children up.
 */
#include "engine/ui/layout_rebuilder.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace ui {

namespace {

using Group = HorizontalOrVerticalLayoutGroup;

LayoutRebuilder::Rebuild& Replacement() {
  static LayoutRebuilder::Rebuild rebuild;
  return rebuild;
}

std::vector<engine::Handle<RectTransform>>& Pending() {
  static std::vector<engine::Handle<RectTransform>> pending;
  return pending;
}

// Set while a pass runs, so the sizes it sets do not mark layouts again.
bool g_inPass = false;

template <class T>
T* Working(const RectTransform& rect) {
  const engine::GameObject* object = rect.gameObject();
  if (object == nullptr) return nullptr;
  T* component = object->GetComponent<T>();
  return component != nullptr && component->isActiveAndEnabled() ? component : nullptr;
}

RectTransform* ParentRect(const RectTransform& rect) {
  const engine::Transform* t = rect.transform();
  const engine::Transform* parent = t != nullptr ? t->parent() : nullptr;
  return parent != nullptr ? RectTransform::Of(parent->gameObject()) : nullptr;
}

// The children that take part: active, with a rect transform, in sibling order.
std::vector<RectTransform*> LayoutChildren(const RectTransform& rect) {
  std::vector<RectTransform*> out;
  const engine::Transform* t = rect.transform();
  if (t == nullptr) return out;
  for (engine::Transform* child : t->children()) {
    engine::GameObject* object = child->gameObject();
    if (child->IsDestroyed() || object == nullptr || !object->activeInHierarchy()) continue;
    if (RectTransform* rt = RectTransform::Of(object)) out.push_back(rt);
  }
  return out;
}

float RectSize(const RectTransform& rect, int axis) {
  Rect r = rect.rect();
  return axis == 0 ? r.width : r.height;
}

// What a child counts for along an axis: its preferred size when the group
// sets its size there, else its own size.
float ChildSize(const Group& group, const RectTransform& child, int axis) {
  return group.childControl(axis) ? LayoutRebuilder::GetPreferredSize(child, axis) : RectSize(child, axis);
}

// For a row with padding 10 left and 10 right, spacing 4 and children 50 and 30 wide, the width is
// 20 + 80 + 4 = 104; the height takes only the tallest child. A controlled child that is itself a
// group is asked through GetPreferredSize, so nested groups add up recursively.
float GroupPreferred(const Group& group, const RectTransform& rect, int axis) {
  RectOffset pad = group.padding();
  float size = static_cast<float>(axis == 0 ? pad.horizontal() : pad.vertical());
  std::vector<RectTransform*> children = LayoutChildren(rect);
  if (children.empty()) return size;
  float along = 0, across = 0;
  for (RectTransform* child : children) {
    float s = ChildSize(group, *child, axis);
    along += s;
    across = std::max(across, s);
  }
  if (axis != group.axis()) return size + across;
  // The empty case returned above, so size() - 1 cannot wrap around.
  return size + along + group.spacing() * static_cast<float>(children.size() - 1);
}

// The alignment's fraction on an axis: 0 left (top), 0.5 middle, 1 right (bottom).
float AlignmentFraction(TextAnchor anchor, int axis) {
  // The enum is read as three columns by three rows: value 5 is column 2 and row 1, which gives 1
  // across and 0.5 down.
  int a = static_cast<int>(anchor);
  return 0.5f * static_cast<float>(axis == 0 ? a % 3 : a / 3);
}

float& At(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// Anchors the child to the parent's top left on the axis and puts its leading
// edge pos from the parent's leading edge (left, or top downwards), with the
// size given, or its own size when size is below 0.
void Place(RectTransform& child, int axis, float pos, float size) {
  float extent = size >= 0 ? size : RectSize(child, axis);
  Vector2 anchorMin = child.anchorMin(), anchorMax = child.anchorMax();
  // With both anchors at one point on this axis, sizeDelta is the size itself.
  At(anchorMin, axis) = At(anchorMax, axis) = axis == 0 ? 0.0f : 1.0f;
  if (child.anchorMin() != anchorMin) child.SetAnchorMin(anchorMin);
  if (child.anchorMax() != anchorMax) child.SetAnchorMax(anchorMax);
  Vector2 delta = child.sizeDelta();
  At(delta, axis) = extent;
  if (child.sizeDelta() != delta) child.SetSizeDelta(delta);
  Vector2 at = child.anchoredPosition();
  // The anchored position is that of the pivot, and y grows upwards: pos 10, extent 40 and pivot y
  // 0.5 give -10 - 40 * 0.5 = -30.
  At(at, axis) = axis == 0 ? pos + extent * child.pivot().x : -pos - extent * (1 - child.pivot().y);
  if (child.anchoredPosition() != at) child.SetAnchoredPosition(at);
}

void LayOutAlong(const Group& group, const std::vector<RectTransform*>& children, float inner, float start,
                 int axis) {
  float align = AlignmentFraction(group.childAlignment(), axis);
  std::vector<float> sizes;
  float total = group.spacing() * static_cast<float>(children.size() - 1);
  for (RectTransform* child : children) total += sizes.emplace_back(ChildSize(group, *child, axis));
  float extra = inner - total;
  // With 200 inside, spacing 10 and two children of 50, total is 110 and extra is 90: expanding
  // makes each slot 95, while middle alignment without it starts the row 45 in. When the children
  // do not fit, extra is negative, nothing is shared out and the start moves back by the aligned
  // fraction.
  bool expand = group.childForceExpand(axis) && extra > 0;
  float share = expand ? extra / static_cast<float>(children.size()) : 0;
  float pos = start + (expand ? 0 : extra * align);
  bool control = group.childControl(axis);
  for (std::size_t i = 0; i < children.size(); ++i) {
    float slot = sizes[i] + share;
    float size = control ? slot : RectSize(*children[i], axis);
    Place(*children[i], axis, pos + (slot - size) * align, control ? size : -1);
    pos += slot + group.spacing();
  }
}

void LayOutAcross(const Group& group, const std::vector<RectTransform*>& children, float inner, float start,
                  int axis) {
  float align = AlignmentFraction(group.childAlignment(), axis);
  bool control = group.childControl(axis);
  for (RectTransform* child : children) {
    float size = RectSize(*child, axis);
    if (control) {
      size = group.childForceExpand(axis) ? inner
                                          : std::min(LayoutRebuilder::GetPreferredSize(*child, axis), inner);
      // Padding wider than the rectangle makes inner negative, and Place would take a negative
      // size to mean the child's own.
      size = std::max(size, 0.0f);
    }
    Place(*child, axis, start + (inner - size) * align, control ? size : -1);
  }
}

void LayOut(const Group& group, const RectTransform& rect) {
  std::vector<RectTransform*> children = LayoutChildren(rect);
  if (children.empty()) return;
  RectOffset pad = group.padding();
  Rect r = rect.rect();
  float innerX = r.width - static_cast<float>(pad.horizontal());
  float innerY = r.height - static_cast<float>(pad.vertical());
  // Both branches settle x before y, so a preferred height that depends on the width sees the new
  // width.
  if (group.axis() == 0) {
    LayOutAlong(group, children, innerX, static_cast<float>(pad.left), 0);
    LayOutAcross(group, children, innerY, static_cast<float>(pad.top), 1);
  } else {
    LayOutAcross(group, children, innerX, static_cast<float>(pad.left), 0);
    LayOutAlong(group, children, innerY, static_cast<float>(pad.top), 1);
  }
}

void Fit(const ContentSizeFitter& fitter, RectTransform& rect) {
  for (int axis = 0; axis < 2; ++axis) {
    if (fitter.fit(axis) != ContentSizeFitter::FitMode::PreferredSize) continue;
    float size = LayoutRebuilder::GetPreferredSize(rect, axis);
    if (size != RectSize(rect, axis))
      rect.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
  }
}

// The rectangle's own size first (its fitter), then its children's places,
// then the same under each child.
void Visit(RectTransform& rect) {
  // The fitter goes first because LayOut measures its inner room from the rectangle the fitter has
  // just sized.
  if (const ContentSizeFitter* fitter = Working<ContentSizeFitter>(rect)) Fit(*fitter, rect);
  if (const Group* group = Working<Group>(rect)) LayOut(*group, rect);
  // Handles rather than pointers, so a child that is gone by its turn is skipped.
  std::vector<engine::Handle<RectTransform>> children;
  for (RectTransform* child : LayoutChildren(rect)) children.emplace_back(child);
  for (auto& handle : children) {
    if (RectTransform* child = handle.Get()) Visit(*child);
  }
}

void BuiltInPass(RectTransform& root) {
  const engine::GameObject* object = root.gameObject();
  if (object == nullptr || !object->activeInHierarchy()) return;
  // Only the outermost pass clears the flag, so a nested one leaves it set. The destructor does
  // the clearing, so an exception cannot leave later marks blocked.
  bool outer = !g_inPass;
  g_inPass = true;
  struct Reset {
    bool outer;
    ~Reset() {
      if (outer) g_inPass = false;
    }
  } reset{outer};
  Visit(root);
}

bool IsLayoutNode(const RectTransform& rect) {
  return Working<Group>(rect) != nullptr || Working<ContentSizeFitter>(rect) != nullptr;
}

}  // namespace

void LayoutRebuilder::SetRebuild(Rebuild rebuild) {
  Replacement() = std::move(rebuild);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  if (const Rebuild& rebuild = Replacement()) {
    rebuild(root);
    return;
  }
  BuiltInPass(root);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (rect == nullptr || g_inPass || rect->IsDestroyed() || rect->gameObject() == nullptr) return;
  const engine::Engine* engine = engine::Engine::Current();
  if (engine == nullptr || engine->isDisposing()) return;
  // A text in a row inside a column queues the column, so both groups are laid out anew. The climb
  // stops at the first parent without a working group; a rectangle with no group above it and no
  // group or fitter of its own queues nothing.
  RectTransform* root = IsLayoutNode(*rect) ? rect : nullptr;
  for (RectTransform* up = ParentRect(*rect); up != nullptr && Working<Group>(*up) != nullptr;
       up = ParentRect(*up))
    root = up;
  if (root == nullptr) return;
  auto& pending = Pending();
  if (std::any_of(pending.begin(), pending.end(), [root](const auto& h) { return h.Get() == root; })) return;
  pending.emplace_back(root);
  CanvasUpdateRegistry::Hook();
}

void LayoutRebuilder::PerformPending() {
  std::vector<engine::Handle<RectTransform>> batch;
  // Taking the list out first keeps the loop's iterators valid if a rebuild marks something; such
  // marks wait for the next call.
  batch.swap(Pending());
  for (auto& handle : batch) {
    if (RectTransform* rect = handle.Get()) ForceRebuildLayoutImmediate(*rect);
  }
}

void LayoutRebuilder::ForgetPending() {
  Pending().clear();
}

float LayoutRebuilder::GetPreferredSize(const RectTransform& rect, int axis) {
  if (const LayoutElement* element = Working<LayoutElement>(rect)) {
    // Each axis is decided alone: an element with width 80 and height -1 gives 80 across, while
    // its height falls through to the group, text or rectangle.
    if (element->preferredSize(axis) >= 0) return element->preferredSize(axis);
  }
  if (const Group* group = Working<Group>(rect)) return GroupPreferred(*group, rect, axis);
  if (const Text* text = Working<Text>(rect))
    return axis == 0 ? text->preferredWidth() : text->preferredHeight();
  return RectSize(rect, axis);
}

}  // namespace ui
