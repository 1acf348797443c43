/*
 * Turns props into picker entries and passes the clicked one's id and level to LevelManager. The
 * two pickers share the list and differ in the LevelManager calls they make for a choice and for
 * an exit.
 */
#include "editor/ui_item_select.h"

#include "editor/level_manager.h"

namespace ZuFramework::Editor {

void PropPicker::InitWithItemList(const std::vector<PropData>& list) {
  for (const PropData& prop : list) {
    Entry entry;
    entry.propID = prop.propID;
    entry.propLevel = prop.propLevel;
    entry.ImageIcon = manager_.GetSprite(manager_.GetPropName(prop.propID, prop.propLevel));
    entry.TextID = "ID:" + std::to_string(prop.propID);
    entry.TextLv = "Lv: " + std::to_string(prop.propLevel);
    // Entries are appended, so entry i matches list[i] only when the picker was empty before.
    entries.push_back(std::move(entry));
  }
}

int PropPicker::FindEntry(int propID, int propLevel) const {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].propID == propID && entries[i].propLevel == propLevel) return static_cast<int>(i);
  }
  return -1;
}

void UIItemSelect::ClickEntry(std::size_t index) {
  const Entry& entry = entries.at(index);
  manager_.SelectItem(entry.propID, entry.propLevel);
}

void UIItemSelect::ExitSelect() {
  manager_.HideItemSelect();
}

void UIBlockChange::ClickEntry(std::size_t index) {
  const Entry& entry = entries.at(index);
  LevelManager& manager = manager_;
  // Copied out first, because entry refers into entries, which goes away with the picker during
  // the call below.
  const int propID = entry.propID;
  const int propLevel = entry.propLevel;
  manager.BlockChangeDone(propID, propLevel);  // closes and destroys this picker
}

void UIBlockChange::ExitSelect() {
  manager_.HideBlockChange();  // destroys this picker
}

}  // namespace ZuFramework::Editor
