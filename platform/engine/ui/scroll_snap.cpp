/*
 * Turns the content of the ScrollRect on the same object into a row of pages, one view width
 * apart, and moves it so that a chosen page fills the view. UpdateChildObjects, DistributePages
 * and SetScrollContainerPosition rebuild the row after a change of children. GoToScreen starts a
 * move that Update eases towards its target and Settle ends; releasing a drag goes the same way,
 * with the nearest page as target. The flags moving_, moveStarted_ and settled_ tie these
 * together, so a drag and the move that follows it raise one start and one end event.
 */
#include "engine/ui/scroll_snap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace ui {

namespace {

struct Box {
  // Starts inside out, so the first point added sets both corners.
  engine::Vector2 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  engine::Vector2 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  void Add(engine::Vector3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
};

// The box is aligned to the world axes, so for a rotated rectangle it is larger than the rectangle
// itself.
Box WorldBox(const RectTransform& rt) {
  Box box;
  for (const auto& corner : rt.GetWorldCorners()) box.Add(corner);
  return box;
}

// The rectangle's box in the space of another transform.
Box BoxIn(const RectTransform& rt, const engine::Transform& space) {
  Box box;
  for (const auto& corner : rt.GetWorldCorners()) box.Add(space.InverseTransformPoint(corner));
  return box;
}

// A shift along x of the view's space, along x of the content parent's space.
float ViewXToParentX(const RectTransform& view, const engine::Transform& content, float x) {
  // Goes through world space as a direction, so positions do not matter but scales do: with an
  // unscaled view and a parent scaled by 2, 100 becomes 50.
  engine::Vector3 world = view.transform()->TransformVector({x, 0, 0});
  engine::Transform* parent = content.parent();
  return (parent != nullptr ? parent->InverseTransformVector(world) : world).x;
}

// Fast at first, then slowing: 0 gives 0, 0.5 gives 1 - 0.125 = 0.875, and 1 gives 1.
float EaseOutCubic(float t) {
  float u = 1 - t;
  return 1 - u * u * u;
}

}  // namespace

ScrollRect* ScrollSnap::scrollRect() const {
  return gameObject() != nullptr ? gameObject()->GetComponent<ScrollRect>() : nullptr;
}

RectTransform* ScrollSnap::content() const {
  ScrollRect* scroll = scrollRect();
  return scroll != nullptr ? scroll->content() : nullptr;
}

std::vector<engine::GameObject*> ScrollSnap::ChildObjects() const {
  std::vector<engine::GameObject*> out;
  for (const auto& page : pages_) {
    // Handles that no longer resolve are skipped, so the result can be shorter than pages_.
    if (engine::GameObject* go = page.Get()) out.push_back(go);
  }
  return out;
}

void ScrollSnap::SetMoveDuration(float seconds) {
  // Rejects NaN and infinity. Zero and negative values pass, and Update treats them as an
  // immediate move.
  if (!std::isfinite(seconds)) throw std::invalid_argument("ScrollSnap: the move duration is not finite");
  moveDuration_ = seconds;
}

void ScrollSnap::Awake() {
  RectTransform::GetOrAdd(gameObject());
}

void ScrollSnap::Start() {
  // The list has to be refreshed first, since the steps below read it, and the content resized
  // before it is positioned, since a new width can shift its left edge.
  UpdateChildObjects();
  DistributePages();
  UpdateVisible();
  SetScrollContainerPosition();
}

void ScrollSnap::AddChild(engine::GameObject* page, bool worldPositionStays) {
  if (page == nullptr) throw std::invalid_argument("ScrollSnap.AddChild: no page object");
  RectTransform* container = content();
  if (container == nullptr) return;
  page->transform()->SetParent(container->transform(), worldPositionStays);
  UpdateChildObjects();
  DistributePages();
  UpdateVisible();
  SetScrollContainerPosition();
}

engine::GameObject* ScrollSnap::RemoveChild(int index) {
  RectTransform* container = content();
  // A missing content and an index outside the children both give null, with nothing changed.
  if (container == nullptr || index < 0 || index >= static_cast<int>(container->transform()->childCount()))
    return nullptr;
  engine::GameObject* page = container->transform()->GetChild(static_cast<std::size_t>(index))->gameObject();
  page->transform()->SetParent(nullptr, true);
  // Later pages move down by one, so the index follows: on page 3, removing page 1 leaves the same
  // page current as number 2. Removing the current page keeps the index, and the next page takes
  // its place.
  if (index < currentPage_) --currentPage_;
  UpdateChildObjects();
  DistributePages();
  UpdateVisible();
  SetScrollContainerPosition();
  return page;
}

void ScrollSnap::UpdateChildObjects() {
  pages_.clear();
  if (RectTransform* container = content()) {
    for (engine::Transform* child : container->transform()->children())
      pages_.emplace_back(child->gameObject());
  }
  // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs its bounds in
  // order.
  currentPage_ = std::clamp(currentPage_, 0, std::max(0, static_cast<int>(pages_.size()) - 1));
}

void ScrollSnap::DistributePages() {
  ScrollRect* scroll = scrollRect();
  RectTransform* container = content();
  if (scroll == nullptr || container == nullptr || scroll->viewRect() == nullptr) return;
  float width = scroll->viewRect()->rect().width;
  int index = 0;
  for (engine::GameObject* page : ChildObjects()) {
    RectTransform* rt = RectTransform::GetOrAdd(page);
    // Size is read before the anchors change, because a stretched page would get another size from
    // them. With both anchors at one point, sizeDelta is the size itself.
    engine::Vector2 size = rt->rect().size();
    engine::Vector2 pivot = rt->pivot();
    rt->SetAnchorMin({0, 0.5f});
    rt->SetAnchorMax({0, 0.5f});
    rt->SetSizeDelta(size);
    // Centres the page in its slot whatever its pivot. With a view width of 400, page 1, 300 wide
    // with pivot x 0, goes to 600 - 150 = 450 and covers 450 to 750 of the slot 400 to 800.
    rt->SetAnchoredPosition(
        {(static_cast<float>(index) + 0.5f) * width + (pivot.x - 0.5f) * size.x, (pivot.y - 0.5f) * size.y});
    ++index;
  }
  container->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, static_cast<float>(index) * width);
}

void ScrollSnap::UpdateVisible() {
  RectTransform* mask = maskArea_.Get();
  if (mask == nullptr) return;
  Box area = WorldBox(*mask);
  for (engine::GameObject* page : ChildObjects()) {
    RectTransform* rt = RectTransform::Of(page);
    if (rt == nullptr) continue;
    Box box = WorldBox(*rt);
    // Strict comparisons: a page that merely touches the mask's edge does not count as visible, so
    // the neighbours of a page that fits exactly are switched off.
    bool meets =
        box.min.x < area.max.x && box.max.x > area.min.x && box.min.y < area.max.y && box.max.y > area.min.y;
    if (page->activeSelf() != meets) page->SetActive(meets);
  }
}

void ScrollSnap::SetScrollContainerPosition() {
  RectTransform* container = content();
  if (container == nullptr) return;
  // GetPositionForPage changes x alone, and leaves it as it is when the view cannot be found, so
  // the vector starts from the current position.
  engine::Vector3 position = container->transform()->localPosition();
  GetPositionForPage(currentPage_, position);
  container->transform()->SetLocalPosition(position);
}

float ScrollSnap::PageStep() const {
  ScrollRect* scroll = scrollRect();
  RectTransform* container = content();
  // Zero stands for an unknown step; GetPageForPosition tests for it before dividing.
  if (scroll == nullptr || container == nullptr || scroll->viewRect() == nullptr) return 0;
  RectTransform* view = scroll->viewRect();
  return ViewXToParentX(*view, *container->transform(), view->rect().width);
}

void ScrollSnap::GetPositionForPage(int page, engine::Vector3& position) const {
  ScrollRect* scroll = scrollRect();
  RectTransform* container = content();
  if (scroll == nullptr || container == nullptr || scroll->viewRect() == nullptr) return;
  RectTransform* view = scroll->viewRect();
  // The content's left edge one view width left of the view's per page.
  float wantedMin = view->rect().x - static_cast<float>(page) * view->rect().width;
  // With a view from -200 to 200, page 2 wants the left edge at -200 - 2 * 400 = -1000; content
  // now at -200 needs a shift of -800.
  float shift = wantedMin - BoxIn(*container, *view->transform()).min.x;
  position.x =
      container->transform()->localPosition().x + ViewXToParentX(*view, *container->transform(), shift);
}

int ScrollSnap::GetPageForPosition(engine::Vector3 position) const {
  int count = pageCount();
  float step = PageStep();
  if (count == 0 || step == 0) return 0;
  engine::Vector3 first = position;
  GetPositionForPage(0, first);
  // Counts the steps from where page 0 would sit. With that at 0, a step of 400 and x at -900, 900
  // / 400 = 2.25 rounds to page 2. The clamp comes before the cast, so a far overshoot still gives
  // an end page.
  float page = std::nearbyint((first.x - position.x) / step);
  return static_cast<int>(std::clamp(page, 0.0f, static_cast<float>(count - 1)));
}

void ScrollSnap::NextScreen() {
  if (currentPage_ + 1 < pageCount()) GoToScreen(currentPage_ + 1);
}

void ScrollSnap::PreviousScreen() {
  if (currentPage_ > 0) GoToScreen(currentPage_ - 1);
}

void ScrollSnap::GoToScreen(int page) {
  if (page < 0 || page >= pageCount()) return;
  StartMove();
  // Asking for the current page raises no page event but still starts a move, which brings the
  // content back after a short drag.
  if (page != currentPage_) {
    currentPage_ = page;
    onPageChanged_->Invoke(page);
  }
  RectTransform* container = content();
  if (container == nullptr) {
    Settle();
    return;
  }
  moveFrom_ = container->transform()->localPosition();
  moveTo_ = moveFrom_;
  // Reads currentPage_ and not the argument, since a listener may have chosen another page during
  // the event.
  GetPositionForPage(currentPage_, moveTo_);
  moveTime_ = 0;
  moving_ = true;
}

void ScrollSnap::StartMove() {
  settled_ = false;
  // Stays set until Settle, so releasing a drag into a move does not raise the start event again.
  if (moveStarted_) return;
  moveStarted_ = true;
  onChangeStart_->Invoke();
}

void ScrollSnap::Settle() {
  // The flags are cleared before the event, so a listener can start a new move from it without
  // having it undone.
  moving_ = false;
  settled_ = true;
  moveStarted_ = false;
  onChangeEnd_->Invoke(currentPage_);
}

void ScrollSnap::Update() {
  if (!moving_) return;
  RectTransform* container = content();
  if (container == nullptr) {
    Settle();
    return;
  }
  moveTime_ += engine::Time::deltaTime();
  float t = moveDuration_ > 0 ? static_cast<float>(std::min(1.0, moveTime_ / moveDuration_)) : 1.0f;
  // The last step uses the target itself, so rounding in the interpolation leaves no offset.
  engine::Vector3 at = t >= 1 ? moveTo_ : moveFrom_ + (moveTo_ - moveFrom_) * EaseOutCubic(t);
  container->transform()->SetLocalPosition(at);
  UpdateVisible();
  if (t >= 1) Settle();
}

void ScrollSnap::OnBeginDrag(PointerEventData&) {
  moving_ = false;  // the finger takes over from a running move
  StartMove();
}

void ScrollSnap::OnDrag(PointerEventData&) {
  UpdateVisible();
}

void ScrollSnap::OnEndDrag(PointerEventData&) {
  RectTransform* container = content();
  // With no page to go to, the change is ended here, or the start event from OnBeginDrag would
  // have no matching end.
  if (container == nullptr || pageCount() == 0) {
    Settle();
    return;
  }
  GoToScreen(GetPageForPosition(container->transform()->localPosition()));
}

void ScrollSnap::RemapReferences(const engine::CloneMap& map) {
  maskArea_ = map.Map(maskArea_);
  // The page handles are remapped along with the mask, so that a clone's list can refer to its own
  // pages.
  for (auto& page : pages_) page = map.Map(page);
}

std::unique_ptr<engine::Component> ScrollSnap::Clone() const {
  auto copy = CloneOf(*this);
  auto& snap = static_cast<ScrollSnap&>(*copy);
  // Copying a shared_ptr shares what it points to, so each event is replaced; otherwise listeners
  // added to the clone would also hear the original.
  snap.onPageChanged_ = std::make_shared<UIEvent<int>>();
  snap.onChangeStart_ = std::make_shared<UIEvent<>>();
  snap.onChangeEnd_ = std::make_shared<UIEvent<int>>();
  return copy;
}

}  // namespace ui
