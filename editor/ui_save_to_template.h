// The dialog that asks for a template's name. LevelManager makes it
// (ShowSaveToTemplate) once the item panel has put a copy of its item in
// needToSaveTemplateItemData; SaveTemplte hands the name on, which stores
// the template and destroys the dialog.
//
//   manager.SaveToTemplate(item->Clone(), true);   // the dialog opens
//   manager._saveToTemp->tempName.text = "big block";
//   manager._saveToTemp->SaveTemplte();            // stored in the global list
#pragma once

#include "editor/editor_views.h"

namespace ZuFramework::Editor {

class LevelManager;

class UISaveToTemplate {
 public:
  explicit UISaveToTemplate(LevelManager& manager) : manager_(manager) {}
  UISaveToTemplate(const UISaveToTemplate&) = delete;
  UISaveToTemplate& operator=(const UISaveToTemplate&) = delete;

  InputField tempName;

  // The name field's text goes to LevelManager::SaveTemplate; an empty name
  // is stored too, after a warning line. The dialog is gone afterwards.
  void SaveTemplte();

 private:
  LevelManager& manager_;
};

}  // namespace ZuFramework::Editor
