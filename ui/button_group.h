// Switches a button, its text effect and its icon between normal and grey:
// grey takes the shared grey material (set by the scripts), makes the button
// not interactable and turns the text effect's grey mode on.
//
//   ZuFramework::UIKit::ButtonGroup::SetGreyMaterial(grey);   -- ButtonGroup.SetGreyMaterial(mat)
//   group->SetGreyStatus(true);                              -- group:SetGreyStatus(true)
//
// Needs a button on its object (added when missing). Main thread only.
#pragma once

#include <memory>

#include "core/zu_logger.h"
#include "engine/component.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/text_effect.h"

namespace ZuFramework::UIKit {

class ButtonGroup : public engine::Component {
 public:
  // Before the component woke: an information line and nothing changes.
  void SetGreyStatus(bool grey);
  // The material later SetGreyStatus(true) calls use, for every group.
  static void SetGreyMaterial(engine::MaterialPtr material);

  void AddRequiredComponents(engine::GameObject& object) override;
  // Finds the button on its object and the text effect on _text.
  void Awake() override;
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

  static IZuLogger& s_logger();
  static engine::MaterialPtr s_greyMaterial;
  // Set in the scene.
  engine::Handle<ui::Text> _text;
  engine::Handle<ui::Image> _icon;
  // Found when it wakes.
  engine::Handle<TextEffect> textEffect;
  engine::Handle<ui::Button> button;
};

}  // namespace ZuFramework::UIKit
