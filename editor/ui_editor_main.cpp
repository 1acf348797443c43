/*
 * Fills the level dropdown and moves the session into a level, where dropdown entry 0 stands for
 * level 1.
 */
#include "editor/ui_editor_main.h"

#include <string>

#include "editor/level_data_manager.h"
#include "editor/level_manager.h"
#include "editor/template_data_manager.h"

namespace ZuFramework::Editor {

void UIEditorMain::SetLevelDropDown() {
  const LevelList& list = LevelDataManager::Instance()->levelList();
  lvDP.ClearOptions();
  lvDP.AddOptions(list.lvList);
  lvDP.SetValueWithoutNotify(list.curLevelIdx);
}

void UIEditorMain::CreateLevel() {
  manager_.ShowMask("");
  LevelList& list = LevelDataManager::Instance()->levelList();
  const int n = static_cast<int>(list.lvList.size()) + 1;
  list.lvList.push_back("Level " + std::to_string(n));
  list.SaveData();
  SetLevelDropDown();
  lvDP.SetValueWithoutNotify(n - 1);
  EnterLevel();
}

void UIEditorMain::EnterLevel() {
  LevelDataManager& levels = *LevelDataManager::Instance();
  if (levels.levelList().lvList.empty()) {
    // The two methods call each other, but only once: CreateLevel adds a name first, so its own
    // call finds a filled list.
    CreateLevel();
    return;
  }
  manager_.HideMask();
  const int entry = lvDP.value();
  const int level = entry + 1;
  manager_.level = level;
  // Templates and level data are loaded before ShowEditorLevel, because the new panel reads both
  // when it starts.
  TemplateDataManager::Instance()->LoadPrivateTemplate(level);
  levels.LoadLevelData(level);
  manager_.ShowEditorLevel();
  levels.levelList().curLevelIdx = entry;
}

void UIEditorMain::EnterSpawnEditor() {
  manager_.ShowEditorSpawn();
}

}  // namespace ZuFramework::Editor
