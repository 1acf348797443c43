/*
 * Greys out a button together with its label effect and icon, or turns them back to normal. Awake
 * finds the button and the text effect, SetGreyStatus then applies the state to whatever parts
 * exist, and the grey material is shared by all groups. Cloning remaps the references set in the
 * scene and clears the found ones.
 */
#include "ui/button_group.h"

#include <utility>

#include "engine/component_lookup.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework::UIKit {

engine::MaterialPtr ButtonGroup::s_greyMaterial;

IZuLogger& ButtonGroup::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ButtonGroup");
  return *logger;
}

void ButtonGroup::SetGreyMaterial(engine::MaterialPtr material) {
  ZU_DCHECK_MAIN_THREAD();
  s_greyMaterial = std::move(material);
}

void ButtonGroup::AddRequiredComponents(engine::GameObject& object) {
  engine::RequireComponent<ui::Button>(object);
}

void ButtonGroup::Awake() {
  button = gameObject()->GetComponent<ui::Button>();
  if (ui::Text* t = _text.Get()) textEffect = t->gameObject()->GetComponent<TextEffect>();
}

void ButtonGroup::SetGreyStatus(bool grey) {
  ZU_DCHECK_MAIN_THREAD();
  ui::Button* b = button.Get();
  // The handle stays empty until Awake has filled it.
  if (b == nullptr) {
    s_logger().Info("The ButtonGroup component is not awake.");
    return;
  }
  // Normal state means a null material: no earlier material is remembered, so one set by other
  // code is not put back. Without a shared grey material, grey passes null too, but the button
  // still stops being interactable.
  const engine::MaterialPtr material = grey ? s_greyMaterial : nullptr;
  b->SetInteractable(!grey);
  if (ui::Graphic* target = b->targetGraphic()) target->SetMaterial(material);
  if (TextEffect* effect = textEffect.Get()) effect->SetGreyEffect(grey);
  if (ui::Image* icon = _icon.Get()) icon->SetMaterial(material);
}

// Without this the copy would go on greying the text and icon of the object it was cloned from.
void ButtonGroup::RemapReferences(const engine::CloneMap& map) {
  _text = map.Map(_text);
  _icon = map.Map(_icon);
}

std::unique_ptr<engine::Component> ButtonGroup::Clone() const {
  auto copy = CloneOf(*this);
  auto& group = static_cast<ButtonGroup&>(*copy);
  group.textEffect.Reset();  // found again when the copy wakes
  group.button.Reset();
  return copy;
}

}  // namespace ZuFramework::UIKit
