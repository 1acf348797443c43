// LuaListAdapter: a recycling scroll list for the scripts. The rows' data is
// a list of integers; the scripts give the row count and one function that
// fills a row's object for a row index, called as rows come into view.
//
//   -- Lua
//   list:BindDataSource(100, function(row, index) row.name = "Row" .. index end)
//   list:AddItemsAt(0, {7, 8})      -- two rows before the first
//   list:RemoveItemsFrom(1, 2)
//
// The settings (viewport, content, item template, spacing, orientation) come
// with the template; the adapter lays itself out at Start. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/routine.h"
#include "engine/ui/recycling_list.h"

namespace ZuFramework {

// A row: its root object and its row index.
class MyListItemViewsHolder : public ui::ItemViewsHolder {};

// The row-fill function: (row object, row index).
using UpdateItemByIndex = std::function<void(engine::GameObject*, std::int32_t)>;

class LuaListAdapter : public ui::ListAdapter<MyListItemViewsHolder> {
 public:
  UpdateItemByIndex callBack;

  // Rows 0 .. count - 1 (their integers the same), filled by `fill`.
  void BindDataSource(int count, UpdateItemByIndex fill);
  void SetItems(std::vector<std::int32_t> items);
  void AddItemsAt(int index, const std::vector<std::int32_t>& items);
  void RemoveItemsFrom(int index, int count);
  ui::SimpleDataHelper<std::int32_t>* Data() const { return data_.get(); }
  // After 0.5 s of game time, appends `count` rows holding 0.
  void RetrieveDataAndUpdate(int count);

  void Awake() override;

 protected:
  std::unique_ptr<MyListItemViewsHolder> CreateHolder(int itemIndex) override;
  void UpdateHolder(MyListItemViewsHolder& holder) override;

 private:
  engine::Routine AppendLater(int count);
  // The data helper; made at wake (a list used before it wakes makes it then).
  ui::SimpleDataHelper<std::int32_t>& EnsureData();

  std::unique_ptr<ui::SimpleDataHelper<std::int32_t>> data_;
};

}  // namespace ZuFramework
