/*
 * Shows a long scrolling list with live objects only around the visible part. The content holds
 * three parts: Front and Behind are empty spacers as long as the items they stand for, and
 * InnerList holds the live ones. LateUpdate initializes, measures and, at most once per
 * requestInterval, lets UpdateList compare the scroll position with the last one; TryRequestItem
 * then adds an item at one end and may release one at the other. Released objects wait in a queue
 * per template for reuse. Item sizes start as an estimate and are corrected after the request
 * callback. While _error is set, LateUpdate does nothing.
 */
#include "ui/virtual_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/game_object_extensions.h"
#include "engine/component_lookup.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/layout_rebuilder.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework::UIKit {

namespace {

// A float with four decimals, whatever the process's locale.
std::string Fixed4(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

bool Failed() {
  return LuaFunctionHelper::CaughtException() != nullptr;
}

}  // namespace

// ---- VirtualListItem

ui::RectTransform* VirtualListItem::rectTransform() {
  if (rectTransform_.Get() == nullptr) rectTransform_ = ui::RectTransform::GetOrAdd(gameObject());
  return rectTransform_.Get();
}

void VirtualListItem::CalculateSize(float spacing, bool isVertical) {
  const ui::LayoutElement* element =
      gameObject() != nullptr ? gameObject()->GetComponent<ui::LayoutElement>() : nullptr;
  float preferred = element == nullptr ? 0
                    : isVertical       ? element->preferredHeight()
                                       : element->preferredWidth();
  // A preferred size under 0.01 counts as unset, and the rect's own size is used. The spacing is
  // part of the result, so sizes can be summed without counting gaps: a preferred height of 80
  // with spacing 5 gives 85.
  if (element != nullptr && preferred >= 0.01f) {
    size = preferred + spacing;
    return;
  }
  ui::RectTransform* rt = rectTransform();
  engine::Vector2 delta = rt != nullptr ? rt->sizeDelta() : engine::Vector2{};
  size = (isVertical ? delta.y : delta.x) + spacing;
}

void VirtualListItem::OnDestroy() {
  if (luaTarget) luaTarget->Release();
  // Cleared so that the destructor does not release the table a second time.
  luaTarget = nullptr;
}

// An object that never woke (a queued copy of an inactive template) hears no
// OnDestroy: its table goes here.
VirtualListItem::~VirtualListItem() {
  if (luaTarget) luaTarget->Release();
}

std::unique_ptr<engine::Component> VirtualListItem::Clone() const {
  auto copy = CloneOf(*this);
  auto& item = static_cast<VirtualListItem&>(*copy);
  item.luaTarget = nullptr;  // the table belongs to the original's object
  item.rectTransform_ = nullptr;
  return copy;
}

// ---- Registration and templates

IZuLogger& VirtualList::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("VirtualList");
  return *logger;
}

void VirtualList::Replace(lua::LuaFunctionPtr& slot, lua::LuaFunctionPtr func) {
  ZU_DCHECK_MAIN_THREAD();
  // Registering the function already in the slot must not dispose it, since it stays in use.
  if (slot && slot != func) LuaFunctionHelper::Dispose(slot);
  slot = std::move(func);
}

void VirtualList::RegGetItemPrefabIndex(lua::LuaFunctionPtr func) {
  // The templates are counted at this call, so they must be set before it: a function registered
  // while there are fewer than two is disposed, and CheckRegistration reports it as missing if a
  // second template is added afterwards.
  if (_itemPrefabs.size() >= 2) {
    Replace(_getItemPrefabIndex, std::move(func));
  } else if (func && func != _getItemPrefabIndex) {
    LuaFunctionHelper::Dispose(func);  // ignored with one template: nobody keeps it
  }
}

std::vector<engine::GameObject*> VirtualList::GetItemPrefabs() const {
  std::vector<engine::GameObject*> out;
  for (const auto& prefab : _itemPrefabs) out.push_back(prefab.Get());
  return out;
}

void VirtualList::SetItemPrefabs(std::optional<std::vector<engine::GameObject*>> prefabs) {
  ZU_DCHECK_MAIN_THREAD();
  if (_initialized) {
    s_logger().Error("Call SetItemPrefabs is not allowed After Initialize.");
    return;
  }
  if (!prefabs) {
    s_logger().Error("ItemPrefabs cannot be null.");
    return;
  }
  _itemPrefabs.assign(prefabs->begin(), prefabs->end());
  SetItemPrefabLength(_itemPrefabs.size());
}

void VirtualList::SetItemPrefabLength(std::size_t count) {
  // After initialization the queues hold parked objects, which assign would lose, so the call is
  // ignored.
  if (_initialized) return;
  _releasedItems.assign(count, {});
}

ui::ScrollRect* VirtualList::scrollRect() {
  if (_scrollRect.Get() == nullptr && gameObject() != nullptr)
    _scrollRect = gameObject()->GetComponent<ui::ScrollRect>();
  return _scrollRect.Get();
}

std::vector<VirtualListItem*> VirtualList::GetRequestedItems() const {
  std::vector<VirtualListItem*> out;
  for (const LiveItem& live : _items) {
    if (VirtualListItem* item = live.item.Get()) out.push_back(item);
  }
  return out;
}

std::vector<int> VirtualList::liveIndices() const {
  std::vector<int> out;
  for (const LiveItem& live : _items) out.push_back(live.index);
  return out;
}

int VirtualList::queuedCount() const {
  int n = 0;
  for (const auto& queue : _releasedItems)
    n += static_cast<int>(
        std::count_if(queue.begin(), queue.end(), [](const auto& h) { return h.Get() != nullptr; }));
  return n;
}

void VirtualList::CallItem(const lua::LuaFunctionPtr& func, VirtualListItem* item) {
  LuaFunctionHelper::Call(func, item);
  _error = Failed();
}

// ---- Engine callbacks

void VirtualList::AddRequiredComponents(engine::GameObject& object) {
  engine::RequireComponent<ui::ScrollRect>(object);
}

void VirtualList::Awake() {
  // Rebuilding stands for no scroll position: stored here, it makes the next UpdateList see a
  // changed key and do its work.
  _previousValutInt = Rebuilding;
  ui::ScrollRect* scroll = scrollRect();
  ui::RectTransform* viewport = scroll != nullptr ? scroll->viewport() : nullptr;
  _view = viewport != nullptr ? viewport : ui::RectTransform::GetOrAdd(gameObject());
  SetItemPrefabLength(_itemPrefabs.size());
}

void VirtualList::RemapReferences(const engine::CloneMap& map) {
  for (auto& prefab : _itemPrefabs) prefab = map.Map(prefab);
}

std::unique_ptr<engine::Component> VirtualList::Clone() const {
  // A copy starts as the scene set it up: the templates and settings, no
  // state, no callbacks.
  auto copy = std::make_unique<VirtualList>();
  copy->requestInterval = requestInterval;
  copy->allowReverseRequest = allowReverseRequest;
  copy->_itemPrefabs = _itemPrefabs;
  copy->preLoadCount = preLoadCount;
  return copy;
}

// The order matters: the view rect and the item sizes are brought up to date first, then the pivot
// that depends on their sum, and the request check comes last. Size changes made by that check
// reach the pivot in a later frame.
void VirtualList::LateUpdate() {
  if (_error) return;
  if (!_initialized && itemCount_ > 0) {
    if (!Initialize()) return;
    Rebuild(itemCount_);
  }
  if (_listSizeChanged) {
    if (ui::RectTransform* view = _view.Get()) _viewRect = view->rect();
    _previousValutInt = Rebuilding;
    _listSizeChanged = false;
  }
  if (!_sizeChangingItems.empty()) {
    for (std::size_t i = 0; i < _items.size(); ++i) {
      if (std::find(_sizeChangingItems.begin(), _sizeChangingItems.end(), _items[i].index) !=
          _sizeChangingItems.end())
        MeasureLive(_items[i]);
    }
  }
  if (_layoutSizeChanged) {
    SetContentPovit();
    _layoutSizeChanged = false;
  }
  auto now = static_cast<float>(engine::Time::time());
  if (now - _previousRequestTime > requestInterval) {
    _previousRequestTime = now;
    // An empty list, or an interval of 0 or less, fills the view in this one check. Otherwise a
    // check adds at most one item, which spreads the work: with an interval of 0.1, ten items take
    // about a second.
    UpdateList(_items.empty() || requestInterval <= 0);
  }
}

void VirtualList::OnDestroy() {
  // The destroy callback runs for live and queued items alike, and the Lua functions are disposed
  // only afterwards because these calls need them.
  for (const LiveItem& live : _items) {
    if (VirtualListItem* item = live.item.Get()) LuaFunctionHelper::Call(_onDestroyItem, item);
  }
  for (auto& queue : _releasedItems) {
    for (const auto& handle : queue) {
      if (VirtualListItem* item = handle.Get()) LuaFunctionHelper::Call(_onDestroyItem, item);
    }
    queue.clear();
  }
  _items.clear();
  _items.shrink_to_fit();
  _itemSizes.clear();
  _itemSizes.shrink_to_fit();
  for (lua::LuaFunctionPtr* slot :
       {&_onInitializeItem, &_onRequestItem, &_onReleaseItem, &_onDestroyItem, &_getItemPrefabIndex}) {
    LuaFunctionHelper::Dispose(*slot);
    *slot = nullptr;
  }
}

// ---- Initialization

bool VirtualList::CheckRegistration() {
  const char* missing = nullptr;
  if (!_onInitializeItem) {
    missing = "Must call RegOnInitializeItem.";
  } else if (!_onRequestItem) {
    missing = "Must call RegOnRequestItem.";
  } else if (!_onDestroyItem) {
    missing = "Must call RegOnDestroyItem.";
  } else if (_itemPrefabs.size() >= 2 && !_getItemPrefabIndex) {
    missing = "Must call RegGetItemPrefabIndex.";
  }
  if (missing == nullptr) return true;
  s_logger().Error(missing);
  // Keeps LateUpdate from logging the same error in each frame. Once the callback is registered,
  // InitializeManually or ForceUpdateList can try again, and the Rebuild that follows clears the
  // flag; a Rebuild before initialization does not.
  _error = true;
  return false;
}

bool VirtualList::Initialize() {
  if (!CheckRegistration()) return false;
  if (ui::RectTransform* view = _view.Get()) _viewRect = view->rect();
  if (!SetupLayoutGroup())
    throw std::logic_error(
        "VirtualList: the scroll view's content has no vertical or horizontal layout group");
  // The layout group places children in sibling order, so the three parts are created in the order
  // they lie along the scroll axis.
  _front = CreatLayoutElement("Front");
  _list = CreatLayoutElement("InnerList");
  _behind = CreatLayoutElement("Behind");
  ui::HorizontalOrVerticalLayoutGroup* group = _layoutGroup.Get();
  // Must be read before TransformLayoutGroup sets the content's spacing to 0.
  _spacing = group->spacing();
  _contentPivot = scrollRect()->content()->pivot();
  TransformLayoutGroup();
  SetPovit();
  // Comes after _list and _spacing are set: the object made here is parented to the one and
  // measured with the other.
  GetItemDefaultSize();
  _initialized = true;
  return true;
}

bool VirtualList::SetupLayoutGroup() {
  ui::ScrollRect* scroll = scrollRect();
  ui::RectTransform* content = scroll != nullptr ? scroll->content() : nullptr;
  if (content == nullptr) return false;
  engine::GameObject* object = content->gameObject();
  ui::HorizontalOrVerticalLayoutGroup* group = object->GetComponent<ui::VerticalLayoutGroup>();
  if (group == nullptr) {
    _axis = Axis::Horizontal;
    group = object->GetComponent<ui::HorizontalLayoutGroup>();
  }
  if (group == nullptr) return false;
  _layoutGroup = group;
  ui::RectOffset padding = group->padding();
  bool vertical = _axis == Axis::Vertical;
  _paddingFront = static_cast<float>(vertical ? padding.top : padding.left);
  _paddingBehind = static_cast<float>(vertical ? padding.bottom : padding.right);
  return true;
}

engine::Handle<ui::LayoutElement> VirtualList::CreatLayoutElement(const char* name) {
  engine::GameObject* object = engine::GameObject::Create(name);
  ui::RectTransform* rt = ui::RectTransform::GetOrAdd(object);
  auto* element = object->AddComponent<ui::LayoutElement>();
  object->transform()->SetLocalPosition({0, 0, 0});
  ui::RectOffset padding = _layoutGroup.Get()->padding();
  // Along the scroll axis the part starts at 0 and is sized later by SetLayoutSize; across it, it
  // fills the view less the padding. A view 400 wide with a padding of 10 on both sides gives 380.
  if (_axis == Axis::Vertical) {
    element->SetPreferredWidth(_viewRect.width - static_cast<float>(padding.horizontal()));
    element->SetPreferredHeight(0);
  } else {
    element->SetPreferredWidth(0);
    element->SetPreferredHeight(_viewRect.height - static_cast<float>(padding.vertical()));
  }
  rt->transform()->SetParent(scrollRect()->content()->transform(), false);
  return element;
}

void VirtualList::TransformLayoutGroup() {
  ui::HorizontalOrVerticalLayoutGroup* content = _layoutGroup.Get();
  engine::GameObject* object = _list.Get()->gameObject();
  ui::HorizontalOrVerticalLayoutGroup* inner = nullptr;
  if (_axis == Axis::Vertical) {
    inner = object->AddComponent<ui::VerticalLayoutGroup>();
  } else {
    inner = object->AddComponent<ui::HorizontalLayoutGroup>();
  }
  // InnerList takes over the content's settings, so the items are laid out as the content group
  // was set up to do. The content's own spacing goes to 0 because gaps between the three parts
  // would not be counted in the item sizes.
  inner->SetSpacing(content->spacing());
  inner->SetChildAlignment(content->childAlignment());
  inner->SetChildForceExpandWidth(content->childForceExpandWidth());
  inner->SetChildForceExpandHeight(content->childForceExpandHeight());
  inner->SetChildControlWidth(content->childControlWidth());
  inner->SetChildControlHeight(content->childControlHeight());
  content->SetSpacing(0);
}

void VirtualList::SetPovit() {
  bool vertical = _axis == Axis::Vertical;
  ui::RectTransform::Of(_front.Get()->gameObject())
      ->SetPivot(vertical ? engine::Vector2{0.5f, 0} : engine::Vector2{1, 0.5f});
  ui::RectTransform::Of(_behind.Get()->gameObject())
      ->SetPivot(vertical ? engine::Vector2{0.5f, 1} : engine::Vector2{0, 0.5f});
}

void VirtualList::GetItemDefaultSize() {
  // Makes one real object from template 0, so the initialize callback runs here, but not the
  // request callback. The object is parked for a later request, and its size is the estimate for
  // items not measured yet; without an object the estimate is 0.
  VirtualListItem* item = CreatItem(0);
  if (item == nullptr) {
    _itemDefaultSize = 0;
    return;
  }
  item->gameObject()->SetActive(false);
  Enqueue(item);
  item->CalculateSize(_spacing, _axis == Axis::Vertical);
  _itemDefaultSize = item->size;
}

void VirtualList::InitializeManually() {
  ZU_DCHECK_MAIN_THREAD();
  if (_initialized) return;
  if (Initialize()) Rebuild(itemCount_);
}

void VirtualList::ForceUpdateList() {
  ZU_DCHECK_MAIN_THREAD();
  if (!_initialized) {
    if (!Initialize()) return;
    Rebuild(itemCount_);
  }
  UpdateList(true);
}

void VirtualList::ForceRebuildLayout() {
  ui::ScrollRect* scroll = scrollRect();
  if (ui::RectTransform* content = scroll != nullptr ? scroll->content() : nullptr)
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
}

// ---- Count changes

void VirtualList::Rebuild(int count) {
  ZU_DCHECK_MAIN_THREAD();
  count = std::max(count, 0);
  itemCount_ = count;
  // The number of steps UpdateList divides the scroll range into: two per item but at least 1000,
  // so 300 items give 1000 steps and 800 give 1600.
  _scrollPrecision = 2 * count > 1000 ? 2 * count : 1000;
  if (!_initialized) return;
  for (const LiveItem& live : _items) Park(live, true);
  _items.clear();
  // Measured sizes are dropped and the whole length goes to Behind at the estimated size: 100
  // items of 85 make it 8500 long.
  _itemSizes.assign(static_cast<std::size_t>(count), _itemDefaultSize);
  SetLayoutSize(_front.Get(), 0);
  SetLayoutSize(_list.Get(), 0);
  SetLayoutSize(_behind.Get(), _itemDefaultSize * static_cast<float>(count));
  _error = false;
  _previousValutInt = Rebuilding;
  // The scroll position is a fraction of the scrollable length, so the new length must be laid out
  // before the position is set.
  ForceRebuildLayout();
  ui::ScrollRect* scroll = scrollRect();
  engine::Vector2 at = scroll->normalizedPosition();
  if (_axis == Axis::Vertical) {
    // The start of the list is 1 vertically and 0 horizontally; allowReverseRequest begins at the
    // end instead.
    scroll->SetNormalizedPosition({at.x, allowReverseRequest ? 0.0f : 1.0f});
  } else {
    scroll->SetNormalizedPosition({allowReverseRequest ? 1.0f : 0.0f, at.y});
  }
}

void VirtualList::AddItems(int count) {
  ZU_DCHECK_MAIN_THREAD();
  int n = std::max(count, 0);
  itemCount_ += n;
  if (!_initialized) return;
  _itemSizes.insert(_itemSizes.end(), static_cast<std::size_t>(n), _itemDefaultSize);
  AddLayoutSize(_behind, _itemDefaultSize * static_cast<float>(n));
  // Makes the next check run although nothing has scrolled, since the new items may already belong
  // in the view.
  _previousValutInt = Rebuilding;
}

// ---- The check

float VirtualList::GetScrollValue(engine::Vector2 normalizedPosition) const {
  float value = 0;
  if (_axis == Axis::Vertical) {
    ui::ScrollRect* scroll = _scrollRect.Get();
    ui::RectTransform* content = scroll != nullptr ? scroll->content() : nullptr;
    bool fits = content == nullptr || content->sizeDelta().y <= _viewRect.height;
    // Vertical positions run from 1 at the top to 0 at the bottom, so they are turned round: 0.75
    // becomes 0.25. The result is 0 at the start of the list and 1 at its end on both axes.
    value = fits ? 0 : 1 - normalizedPosition.y;
  } else {
    value = normalizedPosition.x;
  }
  return std::clamp(value, 0.0f, 1.0f);
}

void VirtualList::UpdateList(bool requestAll) {
  float value = GetScrollValue(scrollRect()->normalizedPosition());
  // Single precision, rounded to the nearest with halves to even (the
  // default rounding mode).
  float product = value * static_cast<float>(_scrollPrecision);
  int key = static_cast<int>(std::nearbyint(product));
  if (itemCount_ <= 0) return;
  // With 1000 steps, a value of 0.25 gives key 250; as long as the key stays the same and no size
  // has changed, nothing is requested.
  if (key == _previousValutInt && !_itemSizeChanged) return;
  // Cleared before the requests because they can set it again through OnItemSizeChanged; the next
  // check then runs even at the same key.
  _itemSizeChanged = false;
  bool added = TryRequestItem(value);
  if (requestAll) {
    while (added) {
      _previousValutInt = Rebuilding;
      added = TryRequestItem(value);
    }
    _previousValutInt = key;
  } else {
    // More items may be missing after a successful request, so an equal key must not stop the next
    // check.
    _previousValutInt = added ? Rebuilding : key;
  }
}

float VirtualList::ViewSize() const {
  return _axis == Axis::Vertical ? _viewRect.height : _viewRect.width;
}

bool VirtualList::TryRequestItem(float value) {
  if (_items.empty()) return RequestFirstItem(value);
  float L = innerListSize(), F = frontSize(), B = behindSize();
  float total = L + F + B + _paddingFront + _paddingBehind;
  float V = ViewSize();
  float frontGap = 0, backGap = 0;
  // The whole list fits into the view, so whatever a spacer still holds counts as missing and is
  // requested bit by bit.
  if (total <= V) {
    frontGap = -F;
    backGap = -B;
  } else {
    float O = (total - V) * value;
    // InnerList lies wholly after or before the view, as after a jump. Starting again at the right
    // item saves walking there one neighbour at a time.
    if (F + _paddingFront > O + V || L + F + _paddingFront < O) {
      ReleaseAll();
      return RequestFirstItem(value);
    }
    float P = _itemDefaultSize * static_cast<float>(preLoadCount);
    // A negative gap means the live items stop short of the view plus the preload margin P. With
    // total 8500, view 400, value 0.5, no padding, Front 3995, InnerList 425, Behind 4080 and P
    // 85, O is 4050, frontGap -30 and backGap -115: both sides lack an item, and the front is
    // served first.
    frontGap = O - F - _paddingFront - P;
    backGap = total - O - V - B - _paddingBehind - P;
  }
  if (frontGap < 0 && RequestItem(true)) {
    // The far end gives up an item only when the gap there is larger than that item, so it lies
    // wholly outside the margin and is not asked for again at once.
    if (!_items.empty() && backGap > RecordedSize(_items.back().index)) ReleaseItem(false, _items.size() - 1);
    return true;
  }
  if (backGap < 0 && RequestItem(false)) {
    if (!_items.empty() && frontGap > RecordedSize(_items.front().index)) ReleaseItem(true, 0);
    return true;
  }
  return false;
}

bool VirtualList::RequestItem(bool isFront) {
  if (_items.empty()) return false;
  int index = isFront ? _items.front().index - 1 : _items.back().index + 1;
  if (index < 0 || index >= itemCount_) return false;
  VirtualListItem* item = RequestItemInternal(index);
  if (item == nullptr) return false;
  // The recorded size moves from the spacer to InnerList, which keeps the total unchanged;
  // OnItemSizeChanged then adds the difference to the measured size. Recorded 85 and measured 120:
  // the spacer loses 85, InnerList gains 85 and then 35.
  float recorded = RecordedSize(index);
  AddLayoutSize(_list, recorded);
  LiveItem live{item, index, item->size};
  if (isFront) {
    _items.push_front(live);
    // The layout follows sibling order, so that order must match the indices.
    item->rectTransform()->SetAsFirstSibling();
    AddLayoutSize(_front, -recorded);
  } else {
    _items.push_back(live);
    item->rectTransform()->SetAsLastSibling();
    AddLayoutSize(_behind, -recorded);
  }
  // Comes after the push, because the range of live indices decides which part gets the
  // difference.
  OnItemSizeChanged(index, item->size);
  return true;
}

bool VirtualList::RequestFirstItem(float value) {
  float L = innerListSize(), F = frontSize(), B = behindSize();
  float D = F + B;
  int index = -1;
  float s = 0, front = 0, behind = 0;
  if (value == 0) {
    index = 0;
    s = RecordedSize(0);
    behind = D - s;
  } else if (value == 1 && allowReverseRequest) {
    index = itemCount_ - 1;
    s = RecordedSize(index);
    front = D - s;
  } else {
    if (L != 0) s_logger().Warn(ZuLogValues{"List is not empty:", Fixed4(L)});
    float total = F + L + B + _paddingFront + _paddingBehind;
    if (total <= ViewSize()) {
      index = 0;
      s = RecordedSize(0);
      behind = D - s;
    } else {
      float O = (total - ViewSize()) * value;
      float start = 0;
      // Searches from the nearer end. Take 100 items of 85, a view of 400 and no padding: value
      // 0.75 gives O 6075, and coming from the end, item 71 at 6035 is the first to start at or
      // before it. Value 0.25 gives O 2025, and item 23, ending at 2040, is the first to reach it.
      if (value > 0.5f) {
        start = D;
        for (int i = itemCount_ - 1; i >= 0; --i) {
          start -= RecordedSize(i);
          if (start <= O) {
            index = i;
            break;
          }
        }
      } else {
        for (int i = 0; i < itemCount_; ++i) {
          if (_paddingFront + start + RecordedSize(i) >= O) {
            index = i;
            break;
          }
          start += RecordedSize(i);
        }
      }
      s = index >= 0 ? RecordedSize(index) : 0;
      front = start;
      behind = D - start - s;
    }
  }
  SetLayoutSize(_front.Get(), front);
  SetLayoutSize(_behind.Get(), behind);
  SetLayoutSize(_list.Get(), s + L);
  if (index < 0) return false;
  VirtualListItem* item = RequestItemInternal(index);
  if (item == nullptr) return false;
  _items.push_back({item, index, item->size});
  OnItemSizeChanged(index, item->size);
  return true;
}

int VirtualList::TemplateFor(int index) {
  int t = 0;
  // Without a function, template 0 serves all items. Lua gets the index as counted here, from 0.
  if (_getItemPrefabIndex) {
    t = LuaFunctionHelper::Invoke<int, int>(_getItemPrefabIndex, index);
    _error = Failed();
  }
  int n = static_cast<int>(_itemPrefabs.size());
  if (t < 0 || t >= n) {
    s_logger().Error("Template index " + std::to_string(t) + " for item " + std::to_string(index) +
                     " is outside the " + std::to_string(n) + " templates; template 0 is used.");
    t = 0;
  }
  return t;
}

VirtualListItem* VirtualList::RequestItemInternal(int index) {
  int t = TemplateFor(index);
  VirtualListItem* item = nullptr;
  if (static_cast<std::size_t>(t) < _releasedItems.size()) {
    auto& queue = _releasedItems[static_cast<std::size_t>(t)];
    // The object parked longest ago is reused first; a new one is made only when the queue has no
    // living object left.
    while (item == nullptr && !queue.empty()) {
      item = queue.front().Get();  // an object destroyed behind the list's back is passed over
      queue.pop_front();
    }
  }
  if (item == nullptr) item = CreatItem(t);
  if (item == nullptr) return nullptr;
  // The callback may destroy its own object, so the handle is asked again before the item is
  // touched.
  engine::Handle<VirtualListItem> handle(item);
  item->index = index;
  item->gameObject()->SetName(std::to_string(index));
  item->gameObject()->SetActive(true);
  CallItem(_onRequestItem, item);
  if (handle.Get() == nullptr) return nullptr;
  // Measured after the callback, which may have changed the content and with it the size.
  item->CalculateSize(_spacing, _axis == Axis::Vertical);
  return item;
}

VirtualListItem* VirtualList::CreatItem(int prefabIndex) {
  if (prefabIndex < 0 || static_cast<std::size_t>(prefabIndex) >= _itemPrefabs.size()) return nullptr;
  engine::GameObject* prefab = _itemPrefabs[static_cast<std::size_t>(prefabIndex)].Get();
  if (prefab == nullptr) return nullptr;
  engine::GameObject* copy = engine::Instantiate(prefab);
  auto* item = GameObjectExtensions::GetOrAddComponent<VirtualListItem>(copy);
  item->prefabIndex = prefabIndex;
  item->rectTransform()->transform()->SetParent(_list.Get()->transform(), false);
  engine::Handle<VirtualListItem> handle(item);
  // Runs once per object, not per request: a reused object keeps its Lua table.
  lua::LuaTablePtr target =
      LuaFunctionHelper::Invoke<VirtualListItem*, lua::LuaTablePtr>(_onInitializeItem, item);
  _error = Failed();
  if (handle.Get() == nullptr) return nullptr;
  item->luaTarget = std::move(target);
  return item;
}

// ---- Releasing

void VirtualList::Enqueue(VirtualListItem* item) {
  auto at = static_cast<std::size_t>(std::max(item->prefabIndex, 0));
  if (at >= _releasedItems.size()) _releasedItems.resize(at + 1);
  _releasedItems[at].emplace_back(item);
}

// Back into its template's queue, inactive; a destroyed object is only dropped.
void VirtualList::Park(const LiveItem& live, bool callReleaseFirst) {
  VirtualListItem* item = live.item.Get();
  if (item == nullptr) return;
  engine::Handle<VirtualListItem> handle(item);
  // The object is still active when the release callback runs, here and in ReleaseItem. Park
  // leaves the layout sizes to its callers.
  if (callReleaseFirst) CallItem(_onReleaseItem, item);
  if ((item = handle.Get()) == nullptr) return;
  item->gameObject()->SetActive(false);
  Enqueue(item);
}

void VirtualList::ReleaseItem(bool isFront, std::size_t at) {
  LiveItem live = _items[at];
  _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(at));
  VirtualListItem* item = live.item.Get();
  // If the object was destroyed, the size last stored in the entry stands in, so the length still
  // goes back to the spacer.
  float size = item != nullptr ? item->size : live.size;
  AddLayoutSize(_list, -size);
  AddLayoutSize(isFront ? _front : _behind, size);
  if (item == nullptr) return;
  engine::Handle<VirtualListItem> handle(item);
  Enqueue(item);
  CallItem(_onReleaseItem, item);
  if ((item = handle.Get()) != nullptr) item->gameObject()->SetActive(false);
}

void VirtualList::ReleaseAll() {
  for (const LiveItem& live : _items) Park(live, true);
  _items.clear();
  // The whole length goes to Behind, which keeps the total; RequestFirstItem then divides it anew
  // between the spacers.
  AddLayoutSize(_behind, innerListSize());
  SetLayoutSize(_list.Get(), 0);
}

// ---- Sizes

void VirtualList::MeasureLive(LiveItem& live) {
  VirtualListItem* item = live.item.Get();
  if (item == nullptr) return;
  item->CalculateSize(_spacing, _axis == Axis::Vertical);
  live.size = item->size;
  OnItemSizeChanged(live.index, item->size);
}

void VirtualList::OnItemSizeChanged(int index, float size) {
  if (index < 0 || index >= itemCount_ || _items.empty()) return;
  if (static_cast<std::size_t>(index) >= _itemSizes.size()) return;
  float recorded = RecordedSize(index);
  if (size == recorded) return;
  _itemSizeChanged = true;
  const auto& spacer = index < _items.front().index ? _front : index > _items.back().index ? _behind : _list;
  AddLayoutSize(spacer, size - recorded);
  _itemSizes[static_cast<std::size_t>(index)] = size;
  // A changed length can uncover or hide items, so the next check must run.
  _previousValutInt = Rebuilding;
}

void VirtualList::NotifyItemSizeChanging(int index, bool isChanging) {
  // Only notes the index; LateUpdate measures the noted items until this is called with false.
  // Ending takes no last measurement, for which NotifyItemSizeChanged can be called.
  if (index < 0 || index >= itemCount_) return;
  auto it = std::find(_sizeChangingItems.begin(), _sizeChangingItems.end(), index);
  if (isChanging && it == _sizeChangingItems.end()) {
    _sizeChangingItems.push_back(index);
  } else if (!isChanging && it != _sizeChangingItems.end()) {
    _sizeChangingItems.erase(it);
  }
}

void VirtualList::NotifyItemSizeChanged(int index) {
  // An item that is not live needs nothing here, as it is measured when it is requested.
  for (std::size_t i = 0; i < _items.size(); ++i) {
    if (_items[i].index == index) MeasureLive(_items[i]);
  }
}

void VirtualList::SetContentPovit() {
  if (!allowReverseRequest) return;
  ui::ScrollRect* scroll = scrollRect();
  ui::RectTransform* content = scroll != nullptr ? scroll->content() : nullptr;
  if (content == nullptr) return;
  float total = innerListSize() + frontSize() + behindSize() + _paddingFront + _paddingBehind;
  engine::Vector2 pivot = _contentPivot;
  if (_axis == Axis::Vertical) {
    // Once the content is longer than the view, the pivot sits at the end of the list, so growth
    // leaves that end in place; a shorter list hangs from its start. The other axis keeps the
    // pivot read at initialization.
    pivot.y = total > _viewRect.height ? 0.0f : 1.0f;
  } else {
    pivot.x = total > _viewRect.width ? 1.0f : 0.0f;
  }
  engine::Vector2 d = content->pivot() - pivot;
  if (d.x * d.x + d.y * d.y >= 9.99999944e-11f) content->SetPivot(pivot);
}

float VirtualList::GetLayoutSize(const ui::LayoutElement* element) const {
  if (element == nullptr) return 0;
  return _axis == Axis::Vertical ? element->preferredHeight() : element->preferredWidth();
}

void VirtualList::SetLayoutSize(ui::LayoutElement* element, float size) {
  if (element == nullptr) return;
  // Repeated adding and subtracting of float sizes can end just below 0.
  size = std::max(size, 0.0f);
  if (_axis == Axis::Vertical) {
    element->SetPreferredHeight(size);
  } else {
    element->SetPreferredWidth(size);
  }
  // Tells LateUpdate to work out the pivot again.
  _layoutSizeChanged = true;
}

void VirtualList::AddLayoutSize(const engine::Handle<ui::LayoutElement>& element, float delta) {
  SetLayoutSize(element.Get(), GetLayoutSize(element.Get()) + delta);
}

}  // namespace ZuFramework::UIKit
