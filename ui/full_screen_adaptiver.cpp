/*
 * Compares the canvas with the target size and multiplies the current local scale by the resulting
 * factor, so a further call builds on the scale already applied.
 */
#include "ui/full_screen_adaptiver.h"

#include "core/utility.h"
#include "engine/transform.h"

namespace ZuFramework {

void FullScreenAdaptiver::Adaptive() {
  // An unset target would scale by infinity (or by NaN), which the transform refuses.
  if (!(_targetSize.x > 0) || !(_targetSize.y > 0)) return;
  const ZuVector2 c = Utility::GetCanvasSize();
  const float sx = c.x / _targetSize.x;
  const float sy = c.y / _targetSize.y;
  if (!(sx > 1) && !(sy > 1)) return;
  engine::Vector3 local = transform()->localScale();
  switch (_scaleType) {
    case ScaleType::OnlyY:
      local.y *= sy;
      scale_ = sy;
      break;
    case ScaleType::OnlyX:
      local.x *= sx;
      scale_ = sx;
      break;
    default: {
      // Canvas 1500 x 2400 and target 1000 x 2000 give 1.5 and 1.2; only 1.5 covers both axes.
      const float s = sx > sy ? sx : sy;
      local = {local.x * s, local.y * s, local.z * s};
      scale_ = s;
    }
  }
  transform()->SetLocalScale(local);
}

}  // namespace ZuFramework
