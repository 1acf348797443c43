// UIUtils: small UI helpers for the scripts: an immediate layout rebuild, an
// alpha setter, and a UI object's own sorting order through a canvas of its own.
//
//   UIUtils::SetOverrideSorting(badge, true, 20, "Top");   // its canvas (and raycaster) on top
//   UIUtils::ResetOverrideSorting(badge);                 // both gone again
//   UIUtils::SetGraphicAlpha(icon, 0.5f);
//
// Missing or destroyed objects are ignored. Main thread only.
#pragma once

#include <string>

namespace engine {
class GameObject;
}
namespace ui {
class Graphic;
class RectTransform;
}  // namespace ui

namespace ZuFramework {

class UIUtils {
 public:
  static void ForceRebuildLayoutImmediate(ui::RectTransform* rect);
  static void SetGraphicAlpha(ui::Graphic* graphic, float alpha);
  static void SetOverrideSorting(engine::GameObject* object, bool addRaycaster, int sortingOrder,
                                 const std::string& sortingLayerName);
  static void ResetOverrideSorting(engine::GameObject* object);
};

}  // namespace ZuFramework
