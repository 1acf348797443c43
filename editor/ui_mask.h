// The busy mask that covers the panels. Shown with a text, it animates that
// text once a frame: within each second of frame time the text goes from no
// mark through one, two and three dot marks. LevelManager makes and destroys
// it (ShowMask, HideMask) and ticks it, but never shows it with a text.
//
//   UIMask mask;
//   mask.Show("Loading");
//   mask.Update(0.3f);   // "Loading."
//   mask.Update(0.3f);   // "Loading.."
#pragma once

#include <string>

namespace ZuFramework::Editor {

class UIMask {
 public:
  static constexpr const char* kMark = ".";

  std::string showText;  // the text shown
  std::string showStr;   // the text being animated
  bool isShow = false;
  float aniTime = 0;   // seconds into the current round of marks
  bool active = true;  // the mask object is active

  void Show(const std::string& text);
  void Hide();
  // One frame: while shown, the time grows by the frame's duration. Past 1
  // second the round starts again with the bare text; past 0.75, 0.5 and
  // 0.25 seconds three, two and one marks follow it; up to 0.25 seconds the
  // text is left as it is.
  void Update(float deltaTime);
};

}  // namespace ZuFramework::Editor
