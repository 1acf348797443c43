#include "ui/font_manager.h"

namespace ZuFramework {

void FontManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void FontManager::Restart() {
  fontAsset_.reset();
  _fonts.clear();
}

}  // namespace ZuFramework
