// The two prop pickers: the item picker (`UIItemSelect`), whose choice goes to
// LevelManager::SelectItem, and the block picker (`UIBlockChange`), whose
// choice goes to LevelManager::BlockChangeDone. Both list props as entries
// with an icon, "ID:<id>" and "Lv: <level>". LevelManager makes them.
//
//   picker.InitWithItemList(manager.propConfig.ary);
//   picker.ClickEntry(0);   // the choice of entry 0
//   picker.ExitSelect();    // closed without a choice
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_views.h"
#include "editor/prop_config.h"

namespace ZuFramework::Editor {

class LevelManager;

// The shape both pickers share.
class PropPicker {
 public:
  struct Entry {
    int propID = 0;
    int propLevel = 0;
    std::optional<Sprite> ImageIcon;
    std::string TextID;
    std::string TextLv;
  };

  explicit PropPicker(LevelManager& manager) : manager_(manager) {}
  virtual ~PropPicker() = default;
  PropPicker(const PropPicker&) = delete;
  PropPicker& operator=(const PropPicker&) = delete;

  GridPoint position;  // world position
  std::vector<Entry> entries;

  // One entry per prop, in order.
  void InitWithItemList(const std::vector<PropData>& list);
  // The first entry of that prop and level, or -1.
  int FindEntry(int propID, int propLevel) const;

  // A click on an entry; std::out_of_range for a position without one. The
  // picker may be destroyed by the choice, so nothing of it is read after.
  virtual void ClickEntry(std::size_t index) = 0;
  virtual void ExitSelect() = 0;

 protected:
  LevelManager& manager_;
};

class UIItemSelect : public PropPicker {
 public:
  using PropPicker::PropPicker;
  void ClickEntry(std::size_t index) override;
  void ExitSelect() override;
};

class UIBlockChange : public PropPicker {
 public:
  using PropPicker::PropPicker;
  void ClickEntry(std::size_t index) override;
  void ExitSelect() override;
};

}  // namespace ZuFramework::Editor
