/*
 * Reads and writes one position or rotation value of an object, chosen by kind, so that the curve
 * components need no such switch themselves. Transform kinds are handled inside the switch; the
 * anchored kind leaves it and uses the rectangle transform.
 */
#include "ui/curve_motion.h"

#include "engine/transform.h"

namespace ZuFramework::UIKit::CurveMotion {

engine::Vector3 Read(Kind kind, const engine::GameObject& object,
                     const engine::Handle<ui::RectTransform>& rect) {
  const engine::Transform& t = *object.transform();
  switch (kind) {
    case Kind::WorldPosition:
      return t.position();
    case Kind::LocalPosition:
      return t.localPosition();
    case Kind::LocalRotation:
      // Rotation travels as Euler angles, which lets it share the vector type with the positions.
      return t.localEulerAngles();
    case Kind::Anchored:
      break;
  }
  if (!rect) return {0, 0, 0};
  const engine::Vector2 p = rect->anchoredPosition();
  // An anchored position has two components, so z reads as 0.
  return {p.x, p.y, 0};
}

void Write(Kind kind, engine::GameObject& object, const engine::Handle<ui::RectTransform>& rect,
           engine::Vector3 value) {
  engine::Transform& t = *object.transform();
  switch (kind) {
    case Kind::WorldPosition:
      t.SetPosition(value);
      return;
    case Kind::LocalPosition:
      t.SetLocalPosition(value);
      return;
    case Kind::LocalRotation:
      t.SetLocalEulerAngles(value);
      return;
    case Kind::Anchored:
      break;
  }
  // The z value is dropped: writing (3, 4, 5) sets (3, 4).
  if (rect) rect->SetAnchoredPosition({value.x, value.y});
}

}  // namespace ZuFramework::UIKit::CurveMotion
