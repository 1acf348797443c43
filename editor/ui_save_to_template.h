// The dialog that asks for a template's name. LevelManager makes it
// (ShowSaveToTemplate) and destroys it when the name is given
// (SaveTemplate) or the dialog is closed (HideSaveToTemplate).
//
//   manager.SaveToTemplate(item->Clone(), true);   // the dialog opens
//   manager.SaveTemplate("big block");             // stored in the global list
#pragma once

#include "editor/editor_views.h"

namespace ZuFramework::Editor {

class UISaveToTemplate {
 public:
  InputField tempName;
};

}  // namespace ZuFramework::Editor
