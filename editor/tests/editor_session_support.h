// Shared by the session tests: a data folder with a small prop table, an
// editing session over it with two sprite atlases, the messages and pickers
// it showed, and helpers that drive its panels as a designer would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/level_manager.h"
#include "editor/prop_config.h"
#include "editor/ui_editor_level.h"
#include "editor/ui_editor_main.h"
#include "editor/ui_item_select.h"
#include "editor_test_support.h"
#include "fixtures/temp_folder.h"

namespace editor_testing {

using namespace ZuFramework::Editor;

inline PropData MakeProp(int id, int level, int type, std::string icon, int maxLevel = 1) {
  PropData prop;
  prop.propID = id;
  prop.propLevel = level;
  prop.propType = type;
  prop.maxLevel = maxLevel;
  prop.iconName = std::move(icon);
  prop.propName = "prop " + std::to_string(id);
  return prop;
}

// Seeds at three levels, a stone, two blocks (one without an icon) and a
// spawner.
inline PropConfigData SampleProps() {
  PropConfigData table;
  table.ary = {MakeProp(1203, 1, 101, "seed", 3), MakeProp(1203, 2, 101, "sprout", 3),
               MakeProp(1203, 3, 101, "tree", 3), MakeProp(1300, 1, 101, "stone"),
               MakeProp(301, 1, 301, "box"),      MakeProp(302, 1, 301, ""),
               MakeProp(201, 1, 201, "well")};
  return table;
}

inline PropType SampleTypes() {
  PropType types;
  types.ary = {{101, "Normal"}, {201, "Spawner"}, {301, "Block"}};
  return types;
}

inline void WritePropTables(const EditorFolder& folder) {
  fixtures::WriteFile(folder.json() / "configs/Prop.json", ToJsonText(SampleProps()));
  fixtures::WriteFile(folder.json() / "configs/PropType.json", ToJsonText(SampleTypes()));
}

class SessionTest : public EditorTest {
 protected:
  void SetUp() override { WritePropTables(folder_); }

  LevelManager& Start() {
    session_ = std::make_unique<LevelManager>(SpriteAtlas{"props", {"seed", "tree"}},
                                              SpriteAtlas{"props2", {"tree", "box", "stone"}});
    session_->messageShown.Add([this](const std::string& text) { messages_.push_back(text); });
    session_->pickerShown.Add(
        [this](const PropPicker& picker) { pickers_.push_back(picker.entries.size()); });
    return *session_;
  }

  // A fresh session that enters level n (the first level when the list is
  // empty).
  UIEditorLevel& StartIn(int n = 1) {
    Start();
    Enter(n);
    return panel();
  }

  void Enter(int n) {
    session_->editorMain().lvDP.SetValueWithoutNotify(n - 1);
    session_->editorMain().EnterLevel();
  }

  LevelManager& session() { return *session_; }
  UIEditorLevel& panel() { return *session_->editorLevel; }
  LevelData& level() { return session_->CurrentLevel(); }

  // A touch on the cell; a touch of the selected cell opens the item picker.
  void Touch(int row, int col) { panel().TouchGrid(LevelManager::GetPosByRowCol(row, col)); }

  // Makes the cell the selected one (a touch unless it is already).
  void Select(int row, int col) {
    if (panel().selectRow != row || panel().selectCol != col) Touch(row, col);
  }

  // Selects the cell and takes the prop from the item picker.
  void Place(int row, int col, int id, int propLevel) {
    Select(row, col);
    session_->SelectItem(id, propLevel);
  }

  // A drag of the view at (row, col) to the centre of (toRow, toCol).
  void Drag(int row, int col, int toRow, int toCol) {
    UIItemRight* view = panel().ViewAt(row, col);
    ASSERT_NE(view, nullptr) << "no view at (" << row << ", " << col << ")";
    view->OnPointerDown();
    view->OnDrag(LevelManager::GetPosByRowCol(toRow, toCol));
    view->OnPointerUp();
  }

  GridState StateAt(int row, int col) { return level().GetGridData(row, col).state; }

  std::vector<std::string> messages_;
  std::vector<std::size_t> pickers_;  // entries of each picker shown
  std::unique_ptr<LevelManager> session_;
};

}  // namespace editor_testing
