// The recycling virtual list: a scroll view of any number of items whose
// objects exist only for the items near the viewport. Items before and after
// them are stood for by the spacers "Front" and "Behind"; the live item
// objects sit under "InnerList". Objects are copies of the item templates and
// go back into their template's queue when they leave the live range.
//
//   local list = scrollView:GetComponent("VirtualList")
//   list:RegOnInitializeItem(function(item) return { label = ... } end)
//   list:RegOnRequestItem(function(item) item.luaTarget.label.text = names[item.index + 1] end)
//   list:RegOnDestroyItem(function(item) end)
//   list:Rebuild(#names)              -- set up at the next after-frame step
//
// The list sits on the scroll view's object; the content carries one vertical
// or horizontal layout group, which decides the axis. All work happens in the
// after-frame step (LateUpdate), before the canvas step lays the content out.
// Every callback goes through LuaFunctionHelper. Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/zu_logger.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/rect.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"

namespace ZuFramework::UIKit {

class VirtualList;

// The component on every item object: which index it shows, which template it
// was made from, its measured size and the scripts' table for it.
class VirtualListItem : public engine::Component {
 public:
  int index = 0;
  int prefabIndex = 0;
  // Along the list's axis, spacing included (set by CalculateSize).
  float size = 0;
  // What the initialize callback returned; released when the object goes.
  lua::LuaTablePtr luaTarget;

  // Its own rect transform, looked up on first use and kept.
  ui::RectTransform* rectTransform();
  // size = the layout element's preferred height (width) when it is at least
  // 0.01, else the rectangle's size-delta height (width); plus spacing.
  void CalculateSize(float spacing, bool isVertical);

  ~VirtualListItem() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Handle<ui::RectTransform> rectTransform_;
};

class VirtualList : public engine::Component, public ui::IRectTransformDimensionsListener {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  // The scroll key that means "no key known yet": the next check runs.
  static constexpr int Rebuilding = -10000;

  // ---- Set in the scene (the first two are script properties too)
  float requestInterval = 0.015f;
  bool allowReverseRequest = false;
  std::vector<engine::Handle<engine::GameObject>> _itemPrefabs{1};
  int preLoadCount = 2;

  // The registered callbacks; the list owns them and releases them through
  // LuaFunctionHelper::Dispose when replaced or destroyed.
  lua::LuaFunctionPtr _onInitializeItem, _onRequestItem, _onReleaseItem, _onDestroyItem, _getItemPrefabIndex;

  int itemCount() const { return itemCount_; }
  ui::ScrollRect* scrollRect();

  // ---- Script members
  void RegOnInitializeItem(lua::LuaFunctionPtr func) { Replace(_onInitializeItem, std::move(func)); }
  void RegOnRequestItem(lua::LuaFunctionPtr func) { Replace(_onRequestItem, std::move(func)); }
  void RegOnReleaseItem(lua::LuaFunctionPtr func) { Replace(_onReleaseItem, std::move(func)); }
  void RegOnDestroyItem(lua::LuaFunctionPtr func) { Replace(_onDestroyItem, std::move(func)); }
  // Stored only while there are two or more templates.
  void RegGetItemPrefabIndex(lua::LuaFunctionPtr func);
  void Rebuild(int count);
  void AddItems(int count);
  void ClearList() { Rebuild(0); }
  void InitializeManually();
  void ForceUpdateList();
  void ForceRebuildLayout();
  void NotifyItemSizeChanging(int index, bool isChanging);
  void NotifyItemSizeChanged(int index);
  std::vector<engine::GameObject*> GetItemPrefabs() const;
  // An empty optional stands for "no array".
  void SetItemPrefabs(std::optional<std::vector<engine::GameObject*>> prefabs);
  // A copy of the live items, smallest index first.
  std::vector<VirtualListItem*> GetRequestedItems() const;

  // ---- State, for tests and tools
  bool initialized() const { return _initialized; }
  bool error() const { return _error; }
  Axis axis() const { return _axis; }
  int scrollPrecision() const { return _scrollPrecision; }
  int previousValutInt() const { return _previousValutInt; }
  float itemDefaultSize() const { return _itemDefaultSize; }
  const std::vector<float>& itemSizes() const { return _itemSizes; }
  const std::vector<int>& sizeChangingItems() const { return _sizeChangingItems; }
  // The spacers' sizes along the axis.
  float frontSize() const { return GetLayoutSize(_front.Get()); }
  float innerListSize() const { return GetLayoutSize(_list.Get()); }
  float behindSize() const { return GetLayoutSize(_behind.Get()); }
  // The list indices of the live items, in order (destroyed objects included).
  std::vector<int> liveIndices() const;
  // Queued item objects over every template (destroyed ones not counted).
  int queuedCount() const;

  // Records a measured size for an index: the spacer that holds it (Front,
  // InnerList or Behind) takes the difference. Nothing for an index outside
  // the list, the recorded size, or an empty live range. The list calls it
  // after every measurement.
  void OnItemSizeChanged(int index, float size);

  // ---- Engine callbacks
  void AddRequiredComponents(engine::GameObject& object) override;
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnRectTransformDimensionsChange() override { _listSizeChanged = true; }
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

  static IZuLogger& s_logger();

 private:
  // A live item: its object (which may be destroyed behind the list's back)
  // and the index and size it stands for.
  struct LiveItem {
    engine::Handle<VirtualListItem> item;
    int index = 0;
    float size = 0;
  };

  static void Replace(lua::LuaFunctionPtr& slot, lua::LuaFunctionPtr func);
  // Calls a callback with the item and records whether it raised an error.
  void CallItem(const lua::LuaFunctionPtr& func, VirtualListItem* item);

  bool Initialize();
  bool CheckRegistration();
  bool SetupLayoutGroup();
  engine::Handle<ui::LayoutElement> CreatLayoutElement(const char* name);
  void TransformLayoutGroup();
  void SetPovit();
  void GetItemDefaultSize();
  void SetItemPrefabLength(std::size_t count);

  void UpdateList(bool requestAll);
  float GetScrollValue(engine::Vector2 normalizedPosition) const;
  bool TryRequestItem(float value);
  bool RequestFirstItem(float value);
  bool RequestItem(bool isFront);
  VirtualListItem* RequestItemInternal(int index);
  VirtualListItem* CreatItem(int prefabIndex);
  int TemplateFor(int index);
  void ReleaseItem(bool isFront, std::size_t at);
  void ReleaseAll();
  void Park(const LiveItem& live, bool callRelease);
  void SetContentPovit();
  void MeasureLive(LiveItem& live);

  float GetLayoutSize(const ui::LayoutElement* element) const;
  void SetLayoutSize(ui::LayoutElement* element, float size);
  void AddLayoutSize(const engine::Handle<ui::LayoutElement>& element, float delta);
  float ViewSize() const;
  float RecordedSize(int index) const { return _itemSizes[static_cast<std::size_t>(index)]; }
  void Enqueue(VirtualListItem* item);

  int itemCount_ = 0;
  engine::Handle<ui::ScrollRect> _scrollRect;
  std::deque<LiveItem> _items;
  std::vector<std::deque<engine::Handle<VirtualListItem>>> _releasedItems;
  std::vector<float> _itemSizes;
  std::vector<int> _sizeChangingItems;
  engine::Handle<ui::HorizontalOrVerticalLayoutGroup> _layoutGroup;
  engine::Handle<ui::RectTransform> _view;
  engine::Rect _viewRect;
  engine::Handle<ui::LayoutElement> _front, _list, _behind;
  float _itemDefaultSize = 0;
  int _previousValutInt = Rebuilding;
  float _previousRequestTime = 0;
  float _spacing = 0;
  float _paddingFront = 0, _paddingBehind = 0;
  int _scrollPrecision = 1000;
  engine::Vector2 _contentPivot;
  Axis _axis = Axis::Vertical;
  bool _initialized = false, _itemSizeChanged = false, _listSizeChanged = false, _error = false,
       _layoutSizeChanged = false;
};

}  // namespace ZuFramework::UIKit
