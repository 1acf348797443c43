// The start panel: a dropdown of the level names and the actions to create a
// level, to enter the selected one and to open the spawner panel.
// LevelManager makes it when the session starts; it stays under the other
// panels.
//
//   UIEditorMain& main = session.editorMain();
//   main.lvDP.SetValueWithoutNotify(2);
//   main.EnterLevel();     // level 3, with its private templates
//   main.CreateLevel();    // "Level <n + 1>", written and entered
//   main.EnterSpawnEditor();   // the spawner panel
#pragma once

#include "editor/editor_views.h"

namespace ZuFramework::Editor {

class LevelManager;

class UIEditorMain {
 public:
  explicit UIEditorMain(LevelManager& manager) : manager_(manager) {}
  UIEditorMain(const UIEditorMain&) = delete;
  UIEditorMain& operator=(const UIEditorMain&) = delete;

  Dropdown lvDP;  // one option per level name

  // The panel's start.
  void Start() { SetLevelDropDown(); }
  // The level names in order, with entry curLevelIdx selected.
  void SetLevelDropDown();
  void CreateLevel();
  // Enters the selected level, or creates the first one when the list is empty.
  void EnterLevel();
  // Opens the spawner panel.
  void EnterSpawnEditor();

 private:
  LevelManager& manager_;
};

}  // namespace ZuFramework::Editor
