// The busy mask that covers the panels while a level is being made.
// LevelManager only makes and destroys it; the text it is shown with is not
// used.
//
//   manager.ShowMask("");   // manager.mask is set
//   manager.HideMask();     // and cleared
#pragma once

#include <string>

namespace ZuFramework::Editor {

class UIMask {
 public:
  std::string showText;
  std::string showStr;
  bool isShow = false;
  float aniTime = 0;
};

}  // namespace ZuFramework::Editor
