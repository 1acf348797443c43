/*
 * Works from one list of enabled canvases, which OnEnable and OnDisable maintain, to size the root
 * canvases and to order the graphics. Enabling a canvas also hooks ForceUpdateCanvases into the
 * current engine's EarlyUpdate. DrawOrder sorts the canvases that have their own place in the
 * order, then Collect walks down from each one and leaves nested sorting canvases to their own
 * turn. Questions about nesting are answered by walking up the parents at each call, so no cached
 * answer has to follow a change of parent.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/component_index.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace ui {

// ---- Sorting layers

namespace {

std::vector<std::string>& Layers() {
  static std::vector<std::string> layers{"Default"};
  return layers;
}

}  // namespace

const std::vector<std::string>& SortingLayer::layers() {
  return Layers();
}

// The names are checked before the list is replaced, so a duplicate leaves the current layers as
// they were. {"UI", "Popups"} becomes Default, UI, Popups with the values 0, 1, 2.
void SortingLayer::SetLayers(std::vector<std::string> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::find(names.begin() + static_cast<std::ptrdiff_t>(i) + 1, names.end(), names[i]) != names.end())
      throw std::invalid_argument("SortingLayer: the layer \"" + names[i] + "\" is named twice");
  }
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  Layers() = std::move(names);
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
  const auto& layers = Layers();
  auto it = std::find(layers.begin(), layers.end(), name);
  // SetLayers keeps "Default" in the list, so this second search finds an entry and the result is
  // a valid index.
  if (it == layers.end()) it = std::find(layers.begin(), layers.end(), "Default");
  return static_cast<int>(it - layers.begin());
}

void SortingLayer::ResetForTests() {
  Layers() = {"Default"};
}

// ---- The enabled canvases and the frame step that drives the roots

namespace {

std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// The engine whose EarlyUpdate drives the root canvases (steps end with their
// engine; disposing forgets it, so a new engine at the same address hooks again).
engine::Engine* g_hookedEngine = nullptr;

// Hooks an engine once. Without a current engine nothing is hooked, and the next canvas to be
// enabled tries again.
void HookFrame() {
  engine::Engine* engine = engine::Engine::Current();
  if (engine == nullptr || engine == g_hookedEngine) return;
  g_hookedEngine = engine;
  engine->AddFrameStep(engine::FrameStepPoint::EarlyUpdate, [] { Canvas::ForceUpdateCanvases(); });
  engine->disposing().Add([] { g_hookedEngine = nullptr; });
}

// Sibling places from the scene root down: canvases compare by this where
// their sorting ties (the later in the hierarchy draws on top).
std::vector<int> HierarchyPath(const engine::Transform* t) {
  std::vector<int> path;
  for (; t != nullptr; t = t->parent()) path.push_back(t->GetSiblingIndex());
  // Root first, so that paths compare from the top of the scene. The second child of the first
  // root object has {0, 1}, which sorts after its parent's {0}: a nested canvas that ties with its
  // ancestor draws over it.
  std::reverse(path.begin(), path.end());
  return path;
}

bool IsSortingRoot(const Canvas* c) {
  return c->isRootCanvas() || c->overrideSorting();
}

// `nearest` is the nearest enabled canvas above the object.
void Collect(const engine::GameObject* object, const Canvas* group, const Canvas* nearest,
             std::vector<DrawnGraphic>& out, int& depth) {
  if (!object->activeInHierarchy()) return;
  for (const Canvas* canvas : detail::ComponentIndex<Canvas>::On(object)) {
    if (!canvas->isActiveAndEnabled()) continue;
    if (canvas != group && IsSortingRoot(canvas)) return;  // draws in its own place of the order
    // The first enabled canvas on an object stays the nearest one; another on the same object does
    // not replace it.
    if (nearest->gameObject() != object) nearest = canvas;
  }
  for (Graphic* g : detail::ComponentIndex<Graphic>::On(object)) {
    // Depth counts the graphics before their children's: a panel gets 0, its first child 1, that
    // child's own child 2, and the panel's second child 3. Disabled graphics take no number.
    if (g->isActiveAndEnabled()) out.push_back({g, group, nearest, depth++});
  }
  for (engine::Transform* child : object->transform()->children())
    Collect(child->gameObject(), group, nearest, out, depth);
}

}  // namespace

const std::vector<Canvas*>& Canvas::enabledCanvases() {
  return Enabled();
}

Canvas::~Canvas() {
  detail::ComponentIndex<Canvas>::Remove(gameObject(), this);
}

void Canvas::PostConstruct() {
  detail::ComponentIndex<Canvas>::Add(gameObject(), this);
}

void Canvas::Awake() {
  RectTransform::GetOrAdd(gameObject());
}

void Canvas::OnEnable() {
  Enabled().push_back(this);
  HookFrame();
  if (isRootCanvas()) DriveRootRect();
}

void Canvas::OnDisable() {
  std::erase(Enabled(), this);
}

void Canvas::OnTransformParentChanged() {
  if (isRootCanvas()) DriveRootRect();
}

Canvas* Canvas::NearestCanvas(const engine::GameObject* object) {
  for (engine::Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr;
       t = t->parent()) {
    for (Canvas* c : detail::ComponentIndex<Canvas>::On(t->gameObject())) {
      if (c->isActiveAndEnabled()) return c;
    }
  }
  return nullptr;
}

bool Canvas::isRootCanvas() const {
  // The search starts at the parent, so a second canvas on the same object does not make this one
  // nested.
  engine::Transform* parent = transform() != nullptr ? transform()->parent() : nullptr;
  return parent == nullptr || NearestCanvas(parent->gameObject()) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
  // A canvas that is not a root has a parent with an enabled canvas on it or above, so each step
  // up finds one and the walk ends at a root.
  const Canvas* c = this;
  while (!c->isRootCanvas()) c = NearestCanvas(c->transform()->parent()->gameObject());
  return const_cast<Canvas*>(c);
}

const Canvas* Canvas::sortingCanvas() const {
  const Canvas* c = this;
  while (!IsSortingRoot(c)) c = NearestCanvas(c->transform()->parent()->gameObject());
  return c;
}

int Canvas::sortingLayerValue() const {
  return SortingLayer::GetLayerValueFromName(sortingLayerName_);
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  const auto* scaler = root->GetComponent<CanvasScaler>();
  // A disabled scaler does not count, and the root's own factor applies again.
  if (scaler != nullptr && scaler->isActiveAndEnabled())
    return scaler->ScaleFactorFor(static_cast<float>(engine::Screen::width()),
                                  static_cast<float>(engine::Screen::height()));
  return root->scaleFactor_;
}

void Canvas::SetScaleFactor(float factor) {
  // Written as a negation so that NaN, which fails every comparison, is refused as well.
  if (!(factor > 0) || !std::isfinite(factor))
    throw std::invalid_argument("Canvas: the scale factor must be above 0");
  scaleFactor_ = factor;
  // A nested or disabled canvas only stores the factor; it comes into use when the canvas is
  // driven as an enabled root.
  if (isActiveAndEnabled() && isRootCanvas()) DriveRootRect();
}

float Canvas::referencePixelsPerUnit() const {
  const auto* scaler = rootCanvas()->GetComponent<CanvasScaler>();
  return scaler != nullptr && scaler->isActiveAndEnabled() ? scaler->referencePixelsPerUnit() : 100.0f;
}

void Canvas::DriveRootRect() {
  auto* rt = RectTransform::GetOrAdd(gameObject());
  if (rt == nullptr) return;
  float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  float s = scaleFactor();
  // Anchored to the lower left corner with a centred pivot. For a 1080 x 1920 screen at scale 2
  // the size is 540 x 960 units and the pivot sits at (540, 960); scaled by 2, the rectangle spans
  // 0 to 1080 and 0 to 1920 in pixels.
  RectTransform::Layout layout{{0, 0}, {0, 0}, {0.5f, 0.5f}, {w / s, h / s}, {w / 2, h / 2}};
  engine::Transform* t = transform();
  if (t->localScale() != engine::Vector3{s, s, s}) t->SetLocalScale({s, s, s});
  if (t->localRotation() != engine::Quaternion::identity())
    t->SetLocalRotation(engine::Quaternion::identity());
  // This runs every frame, so a rectangle that already fits is left untouched and its size
  // listeners are not told again.
  RectTransform::Layout now = rt->CurrentLayout();
  bool same = now.anchorMin == layout.anchorMin && now.anchorMax == layout.anchorMax &&
              now.pivot == layout.pivot && now.sizeDelta == layout.sizeDelta &&
              now.anchored == layout.anchored && t->localPosition().z == 0;
  if (same) return;
  // The layout holds only x and y, so depth is put back to 0 separately.
  if (t->localPosition().z != 0) t->SetLocalPosition({t->localPosition().x, t->localPosition().y, 0});
  rt->Apply(layout);
}

void Canvas::ForceUpdateCanvases() {
  // A copy: driving a rectangle tells size listeners, which may enable or
  // disable canvases.
  std::vector<engine::Handle<Canvas>> canvases(Enabled().begin(), Enabled().end());
  // Each canvas is tested again at its turn, because driving an earlier one may have destroyed,
  // disabled or moved it.
  for (auto& c : canvases) {
    if (c && c->isActiveAndEnabled() && c->isRootCanvas()) c->DriveRootRect();
  }
}

std::vector<DrawnGraphic> Canvas::DrawOrder() {
  std::vector<const Canvas*> groups;
  for (const Canvas* c : Enabled()) {
    if (c->isActiveAndEnabled() && IsSortingRoot(c)) groups.push_back(c);
  }
  using Key = std::tuple<int, int, std::vector<int>>;
  std::vector<std::pair<Key, const Canvas*>> keyed;
  keyed.reserve(groups.size());
  for (const Canvas* c : groups) {
    // Compared from left to right: layer 0 with order 5 still draws before layer 1 with order -3,
    // and the hierarchy path decides only when both numbers are equal.
    keyed.push_back({Key{c->sortingLayerValue(), c->sortingOrder(), HierarchyPath(c->transform())}, c});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DrawnGraphic> out;
  for (const auto& [key, canvas] : keyed) {
    int depth = 0;
    Collect(canvas->gameObject(), canvas, canvas, out, depth);
  }
  return out;
}

engine::Camera* Canvas::worldCamera() const {
  const Canvas* root = isRootCanvas() ? this : rootCanvas();
  return root != nullptr ? root->worldCamera_.Get() : worldCamera_.Get();
}

void Canvas::SetWorldCamera(engine::Camera* camera) {
  worldCamera_ = camera;
}

}  // namespace ui
