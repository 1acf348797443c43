#include "editor/item_detail.h"

#include "editor/editor_messages.h"
#include "editor/level_manager.h"

namespace ZuFramework::Editor {

void ItemDetail::InitDropdownItemType() {
  std::vector<std::string> names;
  for (const PropTypeData& type : manager_.propType.ary) names.push_back(type.typeDesc);
  dpItemType.ClearOptions();
  dpItemType.AddOptions(names);
}

void ItemDetail::InitLeveOptions(const std::shared_ptr<ItemData>& item) {
  if (!item) return;
  const PropData* prop = manager_.propConfig.GetPropConfig(item->itemID, item->level);
  if (!prop) return;
  std::vector<std::string> levels;
  for (int level = 1; level <= prop->maxLevel; ++level) levels.push_back(std::to_string(level));
  dpItemLevel.ClearOptions();
  dpItemLevel.AddOptions(levels);
}

void ItemDetail::ShowDefaultControls() {
  dpItemLevel.SetValueWithoutNotify(0);
  dpItemType.SetValueWithoutNotify(0);
  spiderWeb.isOn = false;
  IDText = std::string(EditorMessages::kIDLabel);
  nameText = std::string(EditorMessages::kNameLabel);
  icon.reset();
}

void ItemDetail::ShowControls(const PropData& prop, const ItemData& item) {
  dpItemLevel.SetValueWithoutNotify(item.level - 1);
  dpItemType.SetValueWithoutNotify(manager_.propType.GetIndexByType(prop.propType));
  spiderWeb.isOn = item.hasSpiderWeb;
}

void ItemDetail::ShowLabels(const PropData& prop, const ItemData& item) {
  IDText = std::string(EditorMessages::kIDLabel) + std::to_string(prop.propID);
  nameText = std::string(EditorMessages::kNameLabel) + prop.propName;
  icon = manager_.GetSprite(manager_.GetPropName(item.itemID, item.level));
}

std::vector<PropData> ItemDetail::PropsOfChosenType() const {
  const auto& types = manager_.propType.ary;
  const auto entry = static_cast<std::size_t>(dpItemType.value());
  if (entry >= types.size()) return {};
  return PropsOfType(types[entry].typeID);
}

std::vector<PropData> ItemDetail::PropsOfType(int typeID) const {
  std::vector<PropData> props;
  for (const PropData& prop : manager_.propConfig.ary) {
    if (prop.propType == typeID) props.push_back(prop);
  }
  return props;
}

}  // namespace ZuFramework::Editor
