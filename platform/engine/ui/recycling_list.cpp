/*
 * Turns a row count, per-row sizes and a scroll position into a small set of live row objects.
 * Each change of count rebuilds the tables of row starts and sizes, resizes the content, clamps
 * the scroll and then refreshes the visible rows. Scrolling and the per-frame update go straight
 * to that last step, which retires holders that left the view before it reuses or creates holders
 * for rows that entered. Until initialization only the count is recorded, and the layout is made
 * from it later.
 */
#include "engine/ui/recycling_list.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace ui {

namespace {
constexpr float kEdgeSlack = 0.5f;  // pixels
}  // namespace

RectTransform* ItemViewsHolder::rectTransform() const {
  engine::GameObject* r = root();
  return r != nullptr ? RectTransform::Of(r) : nullptr;
}

ScrollRect* RecyclingListBase::scrollRect() const {
  return gameObject()->GetComponent<ScrollRect>();
}

void RecyclingListBase::Start() {
  if (!initialized_) Init();
}

void RecyclingListBase::Init() {
  ScrollRect* scroll = scrollRect();
  if (scroll == nullptr) throw std::logic_error("RecyclingListBase needs a ScrollRect on its object");
  // Settings given here override the scroll view's own; the content is then read back, so the
  // later steps use one handle whichever side supplied it.
  if (Parameters.content) scroll->SetContent(Parameters.content.Get());
  if (Parameters.viewport) scroll->SetViewport(Parameters.viewport.Get());
  RectTransform* content = scroll->content();
  if (content == nullptr) throw std::logic_error("RecyclingListBase needs the scroll view's content");
  Parameters.content = content;
  // The content stretches across the list and is pinned with its pivot at the start edge, so a
  // change of length grows it away from the first row and leaves the start in place.
  if (Parameters.orientation == ListOrientation::Vertical) {
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, content->sizeDelta().y});
  } else {
    content->SetAnchorMin({0, 0});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({content->sizeDelta().x, 0});
  }
  content->SetAnchoredPosition({0, 0});
  // The guard keeps a second Init from adding a second listener.
  if (!onScroll_) {
    onScroll_ = MakeAction([this](engine::Vector2) { UpdateVisible(); });
    scroll->onValueChanged()->AddListener(onScroll_);
  }
  // Set before the calls below, because Relayout skips sizing the content and UpdateVisible
  // returns at once while this is false.
  initialized_ = true;
  Relayout();
  ClampScroll();
  UpdateVisible(0);
}

// A positive default size wins over the template's measured one. With neither available the row
// gets size 0.
float RecyclingListBase::GetItemSize(int /*index*/) const {
  if (Parameters.defaultItemSize > 0) return Parameters.defaultItemSize;
  engine::GameObject* prefab = Parameters.itemPrefab.Get();
  RectTransform* rect = prefab != nullptr ? RectTransform::Of(prefab) : nullptr;
  if (rect == nullptr) return 0;
  engine::Rect r = rect->rect();
  return Axis() == 1 ? r.height : r.width;
}

void RecyclingListBase::Relayout() {
  starts_.resize(static_cast<std::size_t>(count_));
  sizes_.resize(static_cast<std::size_t>(count_));
  float at = 0;
  for (int i = 0; i < count_; ++i) {
    // Spacing goes only between rows: three rows of 100 with spacing 10 start at 0, 110 and 220,
    // and the total is 320.
    if (i > 0) at += Parameters.spacing;
    starts_[static_cast<std::size_t>(i)] = at;
    // A negative size counts as zero, so with non-negative spacing the starts never decrease,
    // which the binary searches in UpdateVisible depend on.
    float size = std::max(0.0f, GetItemSize(i));
    sizes_[static_cast<std::size_t>(i)] = size;
    at += size;
  }
  total_ = at;
  if (!initialized_) return;
  RectTransform* content = Parameters.content.Get();
  if (content != nullptr) {
    content->SetSizeWithCurrentAnchors(
        Axis() == 1 ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, total_);
  }
}

float RecyclingListBase::ContentSize() const {
  return total_;
}

float RecyclingListBase::ViewportSize() const {
  ScrollRect* scroll = scrollRect();
  RectTransform* view = scroll != nullptr ? scroll->viewRect() : nullptr;
  if (view == nullptr) return 0;
  engine::Rect r = view->rect();
  return Axis() == 1 ? r.height : r.width;
}

float RecyclingListBase::ScrollOffset() const {
  ScrollRect* scroll = scrollRect();
  float hidden = ContentSize() - ViewportSize();
  if (scroll == nullptr || hidden <= 0) return 0;
  // The vertical position is 1 at the top, so it is flipped: content 1000 in a viewport of 400
  // hides 600, and position 0.75 gives an offset of 150.
  if (Axis() == 1) return (1 - scroll->verticalNormalizedPosition()) * hidden;
  return scroll->horizontalNormalizedPosition() * hidden;
}

void RecyclingListBase::SetScrollOffset(float offset) {
  ScrollRect* scroll = scrollRect();
  float hidden = ContentSize() - ViewportSize();
  // Content that fits has nothing to scroll, and returning here also avoids dividing by zero.
  if (scroll == nullptr || hidden <= 0) return;
  float normalized = std::clamp(offset / hidden, 0.0f, 1.0f);
  if (Axis() == 1) {
    scroll->SetVerticalNormalizedPosition(1 - normalized);
  } else {
    scroll->SetHorizontalNormalizedPosition(normalized);
  }
}

void RecyclingListBase::ClampScroll() {
  ScrollRect* scroll = scrollRect();
  if (scroll == nullptr) return;
  // A content that shrank may leave the view past its end: back inside.
  if (ContentSize() - ViewportSize() <= 0) {
    // SetScrollOffset does nothing when the content fits, so the content is put back at its start
    // directly.
    if (RectTransform* content = Parameters.content.Get()) content->SetAnchoredPosition({0, 0});
    return;
  }
  SetScrollOffset(ScrollOffset());
}

float RecyclingListBase::GetNormalizedPosition() const {
  ScrollRect* scroll = scrollRect();
  if (scroll == nullptr) return 0;
  return Axis() == 1 ? scroll->verticalNormalizedPosition() : scroll->horizontalNormalizedPosition();
}

void RecyclingListBase::SetNormalizedPosition(float position) {
  // A smooth scroll left running would overwrite this position on its next frame.
  if (smooth_.IsRunning()) StopRoutine(smooth_);
  ScrollRect* scroll = scrollRect();
  if (scroll == nullptr) return;
  if (Axis() == 1) {
    scroll->SetVerticalNormalizedPosition(position);
  } else {
    scroll->SetHorizontalNormalizedPosition(position);
  }
  UpdateVisible();
}

// The limit is inclusive: insertion passes the count, so appending is allowed, while scrolling
// passes count - 1, which for an empty list is -1 and rejects every index.
void RecyclingListBase::CheckIndex(int index, int limit, const char* what) const {
  if (index < 0 || index > limit) {
    throw std::out_of_range(std::string("RecyclingListBase.") + what + ": index " + std::to_string(index) +
                            " outside 0.." + std::to_string(limit));
  }
}

void RecyclingListBase::ResetItems(int count) {
  if (count < 0) throw std::invalid_argument("RecyclingListBase.ResetItems: a negative count");
  count_ = count;
  if (!initialized_) return;
  Relayout();
  ClampScroll();
  UpdateVisible(0);
}

void RecyclingListBase::InsertItems(int index, int count) {
  CheckIndex(index, count_, "InsertItems");
  if (count < 0) throw std::invalid_argument("RecyclingListBase.InsertItems: a negative count");
  count_ += count;
  if (!initialized_) return;
  Relayout();
  ClampScroll();
  // Holders keep their row numbers while the data shifts beneath them: after inserting 2 rows at
  // 5, the old row 5 is row 7. Visible rows from the insertion point on therefore need placing and
  // filling again.
  UpdateVisible(index);
}

void RecyclingListBase::RemoveItems(int index, int count) {
  if (count < 0 || index < 0 || index + count > count_) {
    throw std::out_of_range("RecyclingListBase.RemoveItems: range outside the list");
  }
  count_ -= count;
  if (!initialized_) return;
  Relayout();
  ClampScroll();
  UpdateVisible(index);
}

void RecyclingListBase::Refresh() {
  if (initialized_) UpdateVisible(0);
}

// Needs itemIndex already set and within the current tables. Vertical rows hang from the content's
// top edge, where y points up, so a start of 220 becomes y = -220.
void RecyclingListBase::Place(ItemViewsHolder& holder) const {
  RectTransform* rect = holder.rectTransform();
  if (rect == nullptr) return;
  float start = RowStart(holder.itemIndex);
  float size = sizes_[static_cast<std::size_t>(holder.itemIndex)];
  if (Axis() == 1) {
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, size});
    rect->SetAnchoredPosition({0, -start});
  } else {
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 1});
    rect->SetPivot({0, 0.5f});
    rect->SetSizeDelta({size, 0});
    rect->SetAnchoredPosition({start, 0});
  }
}

void RecyclingListBase::UpdateVisible(int dirtyFrom) {
  if (!initialized_) return;
  float offset = ScrollOffset();
  float view = ViewportSize();
  // A negative dirtyFrom means nothing needs refilling, so an unchanged offset and viewport make
  // the per-frame call cheap.
  if (dirtyFrom < 0 && offset == lastOffset_ && view == lastView_) return;
  lastOffset_ = offset;
  lastView_ = view;

  // The visible range: rows whose extent meets [offset, offset + view) by
  // more than kEdgeSlack (the offset's float round trip through the
  // normalized position is not exact far down a long list).
  float from = offset + kEdgeSlack, to = offset + view - kEdgeSlack;
  // Finds the last row starting at or before the view's edge. With rows of 100, no spacing, offset
  // 250 and view 300, the edges are 250.5 and 549.5, giving rows 2 to 5.
  int first = static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin()) - 1;
  first = std::max(first, 0);
  // The row found may end before the edge, with only spacing in view; the next row is then the
  // first.
  if (first < count_ && RowEnd(first) <= from && sizes_[static_cast<std::size_t>(first)] > 0) ++first;
  int last = static_cast<int>(std::lower_bound(starts_.begin(), starts_.end(), to) - starts_.begin()) - 1;
  last = std::min(last, count_ - 1);
  // A viewport without size shows no rows, and this empty range retires every visible holder.
  if (view <= 0) last = first - 1;

  // Retiring comes first so that the holders freed here can serve rows entering in the same pass.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (it->first < first || it->first > last) {
      if (engine::GameObject* root = it->second->root()) root->SetActive(false);
      recycled_.push_back(std::move(it->second));
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = first; i <= last; ++i) {
    auto found = visible_.find(i);
    if (found != visible_.end()) {
      if (dirtyFrom >= 0 && i >= dirtyFrom) {
        Place(*found->second);
        UpdateViewsHolder(*found->second);
      }
      continue;
    }
    std::unique_ptr<ItemViewsHolder> holder;
    while (!recycled_.empty() && !holder) {
      holder = std::move(recycled_.back());
      recycled_.pop_back();
      if (holder->root() == nullptr) holder.reset();  // its object was destroyed by someone else
    }
    if (holder) {
      holder->itemIndex = i;
      holder->root()->SetActive(true);
    } else {
      holder = CreateViewsHolder(i);
      // A row that could not be made stays out of the visible map, so a later full pass tries it
      // again.
      if (!holder || holder->root() == nullptr) continue;
      holder->itemIndex = i;
    }
    // The reference is taken before ownership moves into the map; the holder itself stays at the
    // same address.
    ItemViewsHolder& shown = *holder;
    visible_.emplace(i, std::move(holder));
    Place(shown);
    UpdateViewsHolder(shown);
  }
}

void RecyclingListBase::LateUpdate() {
  // Catches a resized viewport even when no scroll event arrives.
  UpdateVisible();
}

void RecyclingListBase::OnDestroy() {
  if (onScroll_) {
    // The listener captures this object, so it must not outlive it on the scroll view.
    if (ScrollRect* scroll = scrollRect()) scroll->onValueChanged()->RemoveListener(onScroll_);
  }
}

ItemViewsHolder* RecyclingListBase::GetItemViewsHolderIfVisible(int index) const {
  auto found = visible_.find(index);
  return found != visible_.end() ? found->second.get() : nullptr;
}

void RecyclingListBase::ScrollTo(int index) {
  CheckIndex(index, count_ - 1, "ScrollTo");
  if (smooth_.IsRunning()) StopRoutine(smooth_);
  SetScrollOffset(RowStart(index));
  UpdateVisible();
}

void RecyclingListBase::BringToView(int index) {
  CheckIndex(index, count_ - 1, "BringToView");
  float offset = ScrollOffset();
  float view = ViewportSize();
  // With offset 200 and view 300, a row starting at 100 scrolls to 100, a row ending at 600
  // scrolls to 300, and a row wholly between 200 and 500 moves nothing.
  if (RowStart(index) < offset) {
    SetScrollOffset(RowStart(index));
  } else if (RowEnd(index) > offset + view) {
    SetScrollOffset(RowEnd(index) - view);
  }
  UpdateVisible();
}

void RecyclingListBase::SmoothScrollTo(int index, float seconds, std::function<void()> done) {
  CheckIndex(index, count_ - 1, "SmoothScrollTo");
  if (smooth_.IsRunning()) StopRoutine(smooth_);
  float hidden = std::max(0.0f, ContentSize() - ViewportSize());
  // Clamping the target first spreads the motion over the whole duration; otherwise a row near the
  // end would reach the limit early and sit still.
  float to = std::clamp(RowStart(index), 0.0f, hidden);
  smooth_ = StartRoutine(SmoothScroll(ScrollOffset(), to, seconds, std::move(done)));
}

engine::Routine RecyclingListBase::SmoothScroll(float from, float to, float seconds,
                                                std::function<void()> done) {
  double elapsed = 0;
  while (seconds > 0 && elapsed < seconds) {
    co_await engine::NextFrame{};
    elapsed += engine::Time::deltaTime();
    // The cap stops a long frame from overshooting. Going from 100 to 500 over 2 seconds, 0.5
    // elapsed gives t = 0.25 and offset 200.
    float t = static_cast<float>(std::min(1.0, elapsed / seconds));
    SetScrollOffset(from + (to - from) * t);
    UpdateVisible();
  }
  // Also handles a duration of zero or less, where the loop never runs and the list jumps straight
  // to the target. The callback comes last, once the final rows are shown.
  SetScrollOffset(to);
  UpdateVisible();
  if (done) done();
}

}  // namespace ui
