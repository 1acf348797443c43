/*
 * Small components that mostly work alone; only the walker reads another, the waypoint it is
 * given. The movers scale each step by the frame time, so their speed does not depend on the frame
 * rate. The touch forwarder's three handlers all end in one static pass, guarded by a flag that
 * its instances share.
 */
#include "scene/scene_kit.h"

#include <stdexcept>

#include "engine/engine.h"
#include "engine/quaternion.h"
#include "engine/transform.h"
#include "engine/ui/event_system.h"
#include "scene/pre_grid.h"

namespace ZuFramework {

GridAssist* GridAssist::GetPreGrid() const {
  return PreviousUnderParent(this);
}

engine::Vector3 MapBaseObject::LocalPosition() const {
  return transform()->localPosition();
}

void UICoinEff::UpdateShowText(const std::string& txt) {
  if (!showText) throw std::logic_error("UICoinEff.UpdateShowText: showText is not set");
  showText->SetText(txt);
}

void UITips::UpdateShowText(const std::string& coinNumStr) {
  if (!ShowText) throw std::logic_error("UITips.UpdateShowText: ShowText is not set");
  ShowText->SetText(coinNumStr);
}

void PassTouchEvent::OnPointerDown(ui::PointerEventData& data) {
  PassEvent(data, ui::PointerEventKind::Down);
}

void PassTouchEvent::OnPointerUp(ui::PointerEventData& data) {
  PassEvent(data, ui::PointerEventKind::Up);
}

void PassTouchEvent::OnPointerClick(ui::PointerEventData& data) {
  // One click goes out twice, as Submit and then as Click, so a target handling both kinds hears
  // Submit first.
  PassEvent(data, ui::PointerEventKind::Submit);
  PassEvent(data, ui::PointerEventKind::Click);
}

void PassTouchEvent::PassEvent(ui::PointerEventData& data, ui::PointerEventKind kind) {
  ui::EventSystem* system = ui::EventSystem::current();
  if (system == nullptr || s_passing) return;
  std::vector<ui::RaycastResult> hits = system->RaycastAll(data.position);
  engine::GameObject* current = data.pointerCurrentRaycast.gameObject.Get();
  s_passing = true;
  try {
    for (const auto& hit : hits) {
      engine::GameObject* target = hit.gameObject.Get();
      if (target != nullptr && target != current) ui::ExecuteEventKind(target, data, kind);
    }
  } catch (...) {
    // Without this reset a throwing handler would leave the flag set, and every later pass would
    // return at once.
    s_passing = false;
    throw;
  }
  s_passing = false;
}

void Rotate::Start() {
  angle = transform()->eulerAngles();
}

void Rotate::Update() {
  // A frame of 0.02 s adds 2 degrees. The sum lives in the field, so a rotation set elsewhere
  // after Start is overwritten.
  angle.y += static_cast<float>(engine::Time::deltaTime()) * 100;
  transform()->SetEulerAngles(angle);
}

void RotateSelf::Update() {
  const float dt = static_cast<float>(engine::Time::deltaTime());
  const engine::Vector3 turn{dt * static_cast<float>(x) * strength, dt * static_cast<float>(y) * strength,
                             dt * static_cast<float>(z) * strength};
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  transform()->SetLocalRotation(transform()->localRotation() * engine::Quaternion::Euler(turn));
}

void Waypoint::RemapReferences(const engine::CloneMap& map) {
  for (auto& next : connected) next = map.Map(next);
}

void Character::Update() {
  if (!favouriteWaypoint) return;
  engine::Vector3 goal = favouriteWaypoint->transform()->position();
  transform()->SetPosition(engine::Vector3::MoveTowards(
      transform()->position(), goal, moveSpeed * static_cast<float>(engine::Time::deltaTime())));
}

}  // namespace ZuFramework
