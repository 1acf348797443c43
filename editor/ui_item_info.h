// The item panel of the level grid, as the grid sees it: the members the grid
// calls, each recorded in order with the item it was given, and the shown item
// (`_itemData`, `hasItem`). It shows nothing else yet.
//
//   UIItemInfo info;
//   info.ShowItem(item);                    // hasItem, _itemData = item
//   info.ShowDefaultInfo();                 // hasItem false; _itemData stays
//   info.calls.back().member;               // "ShowDefaultInfo"
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/item_data.h"

namespace ZuFramework::Editor {

class UIItemInfo {
 public:
  struct Call {
    std::string member;
    std::shared_ptr<ItemData> item;  // the item passed, if the member takes one
  };

  std::vector<Call> calls;
  std::shared_ptr<ItemData> _itemData;  // the item last shown
  bool hasItem = false;                 // an item is shown now

  void ShowDefaultInfo() {
    hasItem = false;
    Record("ShowDefaultInfo");
  }
  void InitLeveOptions(const std::shared_ptr<ItemData>& item) { Record("InitLeveOptions", item); }
  void ShowItem(const std::shared_ptr<ItemData>& item) {
    _itemData = item;
    hasItem = true;
    Record("ShowItem", item);
  }
  void InitSpawnItemList() { Record("InitSpawnItemList"); }
  void BlockChangeDone() { Record("BlockChangeDone"); }

 private:
  void Record(std::string member, std::shared_ptr<ItemData> item = nullptr) {
    calls.push_back({std::move(member), std::move(item)});
  }
};

}  // namespace ZuFramework::Editor
