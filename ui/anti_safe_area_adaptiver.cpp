/*
 * Shifts a rect once at wake by the insets of the safe area. The changes are relative to the
 * current offsets, so a second run would add them again.
 */
#include "ui/anti_safe_area_adaptiver.h"

#include "core/transform_extensions.h"
#include "core/utility.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "ui/safe_area_adaptiver.h"

namespace ZuFramework {

void AntiSafeAreaAdaptiver::Awake() {
  if (!SafeAreaAdaptiver::HasDangerArea()) return;
  auto* rect = gameObject()->GetComponent<ui::RectTransform>();
  if (rect == nullptr) return;
  const engine::ScreenRect r = SafeAreaAdaptiver::ReferenceSafeArea();
  const float safeTop = r.y + r.height;
  const bool full = _adaptiverType == AdaptiverType::FullScreen;
  if (full || _adaptiverType == AdaptiverType::Bottom) {
    const engine::Vector2 min = rect->offsetMin();
    rect->SetOffsetMin({min.x, min.y - r.y});
  }
  if (full || _adaptiverType == AdaptiverType::Top) {
    const engine::Vector2 max = rect->offsetMax();
    rect->SetOffsetMax({max.x, max.y + (Utility::GetCanvasSize().y - safeTop)});
  }
  // Half of the top inset minus the bottom one: with h 2000, r.y 60 and r.height 1840, safeTop is
  // 1900 and the rect moves up (2000 - 1900 - 60) * 0.5 = 20.
  if (_adaptiverType == AdaptiverType::Center) {
    const float h = Utility::GetScreenAdaptiverCanvasSize().y;
    RectTransformExtensions::SetAnchoredPosY(rect, rect->anchoredPosition().y + (h - safeTop - r.y) * 0.5f);
  }
}

}  // namespace ZuFramework
