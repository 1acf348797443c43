/*
 * Animates a busy text by adding dot marks as frame time builds up, but only while shown.
 */
#include "editor/ui_mask.h"

namespace ZuFramework::Editor {

void UIMask::Show(const std::string& text) {
  active = true;
  showStr = text;
  isShow = true;
}

void UIMask::Hide() {
  isShow = false;
  active = false;
}

void UIMask::Update(float deltaTime) {
  if (!isShow) return;
  aniTime += deltaTime;
  // Tested from the largest threshold down with strict comparisons, so exactly 0.75 still gives
  // two marks.
  if (aniTime > 1) {
    aniTime = 0;
    showText = showStr;
  } else if (aniTime > 0.75f) {
    showText = showStr + kMark + kMark + kMark;
  } else if (aniTime > 0.5f) {
    showText = showStr + kMark + kMark;
  } else if (aniTime > 0.25f) {
    showText = showStr + kMark;
  }
}

}  // namespace ZuFramework::Editor
