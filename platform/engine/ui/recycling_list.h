// The recycling scroll-view adapter: a list over a ScrollRect in which only
// the rows in the viewport exist as scene objects, made from one item
// template and reused as the list scrolls.
//
//   class Rows : public ui::ListAdapter<ui::ItemViewsHolder> {
//     void UpdateViewsHolder(ui::ItemViewsHolder& h) override { Fill(h.root(), h.itemIndex); }
//   };
//   auto* list = scrollView->AddComponent<Rows>();    // beside the ScrollRect
//   list->Parameters.content = content; list->Parameters.itemPrefab = rowTemplate;
//   list->ResetItems(1000);                           // laid out at Start (or Init)
//   list->ScrollTo(500);
//
// Rows are laid from the content's start (top, or left) one after another
// with `spacing` between them; a row's size along the list is GetItemSize
// (the template's, unless overridden). The visible range follows the scroll
// view's position; a row leaving it is deactivated and kept for the next row
// that comes into view, so at most one viewport's worth of rows is ever made.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/ui_event.h"
#include "engine/vector.h"

namespace ui {

class RectTransform;
class ScrollRect;

enum class ListOrientation { Vertical = 0, Horizontal = 1 };

// The settings of a list with one item template.
struct ListParams {
  engine::Handle<RectTransform> viewport;  // none: the scroll view's
  engine::Handle<RectTransform> content;   // none: the scroll view's
  engine::Handle<engine::GameObject> itemPrefab;
  float spacing = 0;
  ListOrientation orientation = ListOrientation::Vertical;
  float defaultItemSize = 0;  // 0 or less: the template's size along the list
};

// One row: its root object and the row index it shows.
class ItemViewsHolder {
 public:
  virtual ~ItemViewsHolder() = default;
  engine::GameObject* root() const { return root_.Get(); }
  void SetRoot(engine::GameObject* root) { root_ = root; }
  RectTransform* rectTransform() const;
  // Called once after the root is made, to find the row's parts.
  virtual void CollectViews() {}

  int itemIndex = -1;

 private:
  engine::Handle<engine::GameObject> root_;
};

class RecyclingListBase : public engine::Component {
 public:
  ListParams Parameters;

  // Reads the settings, sets the content's anchors and lays out the rows; Start does it once.
  void Init();
  bool IsInitialized() const { return initialized_; }
  ScrollRect* scrollRect() const;

  int GetItemsCount() const { return count_; }
  // Every row anew; the scroll position from the start is kept (clamped).
  void ResetItems(int count);
  // Rows before `index` (0 .. count); the rows from there on are filled again.
  void InsertItems(int index, int count);
  // Rows from `index`; the rows from there on are filled again.
  void RemoveItems(int index, int count);
  // Fills every visible row again.
  void Refresh();

  // The row's start at the viewport's start (as far as the content allows).
  void ScrollTo(int index);
  // The same over `seconds` of game time (eased linearly); a new scroll or
  // ScrollTo stops a running one. `done` runs on arrival.
  void SmoothScrollTo(int index, float seconds, std::function<void()> done = {});
  bool isSmoothScrolling() const { return smooth_.IsRunning(); }
  // Scrolls the least that shows the whole row.
  void BringToView(int index);
  // The scroll view's normalized position along the list (vertical: 1 at the
  // top; horizontal: 0 at the left).
  float GetNormalizedPosition() const;
  void SetNormalizedPosition(float position);
  // The holder showing the row, or null when it is not visible.
  ItemViewsHolder* GetItemViewsHolderIfVisible(int index) const;

  int visibleItemsCount() const { return static_cast<int>(visible_.size()); }
  // Rows made so far (visible and kept for reuse).
  int createdHoldersCount() const { return static_cast<int>(visible_.size() + recycled_.size()); }
  // The distance from the content's start to the viewport's start.
  float ScrollOffset() const;
  float ContentSize() const;
  float ViewportSize() const;

  virtual float GetItemSize(int index) const;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 protected:
  // A new row for the index: its root placed under the content.
  virtual std::unique_ptr<ItemViewsHolder> CreateViewsHolder(int itemIndex) = 0;
  // Shows the holder's itemIndex.
  virtual void UpdateViewsHolder(ItemViewsHolder& holder) = 0;

 private:
  int Axis() const { return Parameters.orientation == ListOrientation::Vertical ? 1 : 0; }
  void Relayout();  // row starts and the content's size
  void SetScrollOffset(float offset);
  void ClampScroll();
  // Shows exactly the rows in view; rows at or after `dirtyFrom` are filled again.
  void UpdateVisible(int dirtyFrom = -1);
  void Place(ItemViewsHolder& holder) const;
  float RowStart(int index) const { return starts_[static_cast<std::size_t>(index)]; }
  float RowEnd(int index) const { return RowStart(index) + sizes_[static_cast<std::size_t>(index)]; }
  void CheckIndex(int index, int limit, const char* what) const;
  engine::Routine SmoothScroll(float from, float to, float seconds, std::function<void()> done);

  bool initialized_ = false;
  int count_ = 0;
  std::vector<float> starts_, sizes_;
  float total_ = 0;
  std::map<int, std::unique_ptr<ItemViewsHolder>> visible_;
  std::vector<std::unique_ptr<ItemViewsHolder>> recycled_;
  UIActionPtr<engine::Vector2> onScroll_;
  engine::RoutineHandle smooth_;
  float lastOffset_ = -1, lastView_ = -1;
};

// The generic list base over a holder type.
template <class THolder>
class ListAdapter : public RecyclingListBase {
 public:
  THolder* GetItemViewsHolderIfVisible(int index) const {
    return static_cast<THolder*>(RecyclingListBase::GetItemViewsHolderIfVisible(index));
  }

 protected:
  virtual std::unique_ptr<THolder> CreateHolder(int itemIndex) = 0;
  virtual void UpdateHolder(THolder& holder) = 0;

 private:
  std::unique_ptr<ItemViewsHolder> CreateViewsHolder(int itemIndex) final { return CreateHolder(itemIndex); }
  void UpdateViewsHolder(ItemViewsHolder& holder) final { UpdateHolder(static_cast<THolder&>(holder)); }
};

// A list's data kept beside it: every change of the list also tells the
// adapter, which lays out and fills the rows that changed.
template <class T>
class SimpleDataHelper {
 public:
  explicit SimpleDataHelper(RecyclingListBase* adapter) : adapter_(adapter) {}

  int Count() const { return static_cast<int>(list_.size()); }
  const std::vector<T>& List() const { return list_; }
  // An index outside the list is std::out_of_range.
  const T& Get(int index) const { return list_.at(static_cast<std::size_t>(index)); }

  void ResetItems(std::vector<T> items) {
    list_ = std::move(items);
    if (auto* a = adapter_.Get()) a->ResetItems(Count());
  }
  // Before `index` (0 .. Count()); outside it is std::out_of_range.
  void InsertItems(int index, const std::vector<T>& items) {
    if (index < 0 || index > Count())
      throw std::out_of_range("SimpleDataHelper.InsertItems: index out of range");
    list_.insert(list_.begin() + index, items.begin(), items.end());
    if (auto* a = adapter_.Get()) a->InsertItems(index, static_cast<int>(items.size()));
  }
  void InsertOne(int index, T item) { InsertItems(index, std::vector<T>{std::move(item)}); }
  void InsertItemsAtEnd(const std::vector<T>& items) { InsertItems(Count(), items); }
  // `count` rows from `index`; a range outside the list is std::out_of_range.
  void RemoveItems(int index, int count) {
    if (index < 0 || count < 0 || index + count > Count()) {
      throw std::out_of_range("SimpleDataHelper.RemoveItems: range outside the list");
    }
    list_.erase(list_.begin() + index, list_.begin() + index + count);
    if (auto* a = adapter_.Get()) a->RemoveItems(index, count);
  }
  void RemoveOne(int index) { RemoveItems(index, 1); }
  // After the list was changed through List(): every row anew.
  void NotifyListChangedExternally() {
    if (auto* a = adapter_.Get()) a->ResetItems(Count());
  }

 private:
  engine::Handle<RecyclingListBase> adapter_;
  std::vector<T> list_;
};

}  // namespace ui
