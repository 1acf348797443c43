#include "script/lua_list_adapter.h"

#include <numeric>
#include <stdexcept>
#include <utility>

#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

namespace ZuFramework {

void LuaListAdapter::Awake() {
  EnsureData();
}

ui::SimpleDataHelper<std::int32_t>& LuaListAdapter::EnsureData() {
  if (!data_) data_ = std::make_unique<ui::SimpleDataHelper<std::int32_t>>(this);
  return *data_;
}

void LuaListAdapter::BindDataSource(int count, UpdateItemByIndex fill) {
  if (count < 0) throw std::invalid_argument("LuaListAdapter.BindDataSource: a negative count");
  std::vector<std::int32_t> items(static_cast<std::size_t>(count));
  std::iota(items.begin(), items.end(), 0);
  callBack = std::move(fill);
  SetItems(std::move(items));
}

void LuaListAdapter::SetItems(std::vector<std::int32_t> items) {
  EnsureData().ResetItems(std::move(items));
}

void LuaListAdapter::AddItemsAt(int index, const std::vector<std::int32_t>& items) {
  EnsureData().InsertItems(index, items);
}

void LuaListAdapter::RemoveItemsFrom(int index, int count) {
  EnsureData().RemoveItems(index, count);
}

void LuaListAdapter::RetrieveDataAndUpdate(int count) {
  StartRoutine(AppendLater(count));
}

engine::Routine LuaListAdapter::AppendLater(int count) {
  co_await engine::WaitForSeconds{0.5};
  EnsureData().InsertItemsAtEnd(std::vector<std::int32_t>(static_cast<std::size_t>(std::max(count, 0)), 0));
}

std::unique_ptr<MyListItemViewsHolder> LuaListAdapter::CreateHolder(int itemIndex) {
  engine::GameObject* prefab = Parameters.itemPrefab.Get();
  ui::RectTransform* content = Parameters.content.Get();
  if (prefab == nullptr || content == nullptr) return nullptr;
  auto holder = std::make_unique<MyListItemViewsHolder>();
  engine::GameObject* root = engine::Instantiate(prefab, content->gameObject()->transform());
  root->SetActive(true);
  holder->SetRoot(root);
  holder->itemIndex = itemIndex;
  holder->CollectViews();
  return holder;
}

void LuaListAdapter::UpdateHolder(MyListItemViewsHolder& holder) {
  if (callBack) callBack(holder.root(), holder.itemIndex);
}

}  // namespace ZuFramework
