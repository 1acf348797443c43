// The controls that the item panel (UIItemInfo) and the spawn-entry pop-up
// (SpawnItemInfo) share: the level and type dropdowns, the ID and name
// texts, the icon and the spider-web toggle, and how each shows a prop.
// Setting them never raises an action.
//
//   detail.InitDropdownItemType();                // one option per prop type
//   detail.InitLeveOptions(item);                 // "1" up to the prop's maxLevel
//   std::vector<PropData> props = detail.PropsOfChosenType();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_views.h"
#include "editor/item_data.h"
#include "editor/prop_config.h"

namespace ZuFramework::Editor {

class LevelManager;

class ItemDetail {
 public:
  ItemDetail(const ItemDetail&) = delete;
  ItemDetail& operator=(const ItemDetail&) = delete;

  Dropdown dpItemLevel;
  Dropdown dpItemType;
  std::string IDText;    // the ID label, then the prop id
  std::string nameText;  // the name label, then the prop name
  std::optional<Sprite> icon;
  Toggle spiderWeb;

  // The type dropdown's options: each prop type's typeDesc, in table order.
  void InitDropdownItemType();
  // The level dropdown's options "1" up to the maxLevel of the item's prop;
  // nothing changes when the prop table lacks it.
  void InitLeveOptions(const std::shared_ptr<ItemData>& item);

 protected:
  explicit ItemDetail(LevelManager& manager) : manager_(manager) {}
  ~ItemDetail() = default;

  // Both dropdowns to entry 0, the toggle off, the labels alone, no icon.
  void ShowDefaultControls();
  // The dropdowns and the toggle from the item and its prop.
  void ShowControls(const PropData& prop, const ItemData& item);
  // The ID and name texts of the prop, and the icon of the item's id and level.
  void ShowLabels(const PropData& prop, const ItemData& item);
  // The props whose type is the one at the type dropdown's position, in
  // table order; none when the type table has no entry there.
  std::vector<PropData> PropsOfChosenType() const;
  std::vector<PropData> PropsOfType(int typeID) const;

  LevelManager& manager_;
};

}  // namespace ZuFramework::Editor
