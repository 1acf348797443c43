// The start panel: a dropdown of the level names and the actions to create a
// level and to enter the selected one. LevelManager makes it when the session
// starts; it stays under the other panels.
//
//   UIEditorMain& main = session.editorMain();
//   main.lvDP.SetValueWithoutNotify(2);
//   main.EnterLevel();     // level 3, with its private templates
//   main.CreateLevel();    // "Level <n + 1>", written and entered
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

 private:
  LevelManager& manager_;
};

}  // namespace ZuFramework::Editor
