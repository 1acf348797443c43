// ZuMeshText: a 3D text label whose outline is set through its renderer's
// shader properties "_OutlineOpen" (1 on, -1 off), "_OutlineColor" and
// "_OutlineWidth". When its settings are validated the one property block
// shared by all labels is filled from this label and applied to its
// MeshRenderer (a label without one gets nothing).
//
//   auto* label = go->AddComponent<ZuFramework::ZuMeshText>();   // beside a MeshRenderer
//   label->outlineEnable = true; label->outlineThickness = 0.2f;
//   label->OnValidate();
#pragma once

#include <memory>

#include "engine/color.h"
#include "engine/material_property_block.h"
#include "engine/text_label.h"

namespace ZuFramework {

class ZuMeshText : public engine::TextLabel {
 public:
  // Shared by all labels; made on first use.
  static inline std::shared_ptr<engine::MaterialPropertyBlock> block;
  // Ids of "_OutlineColor", "_OutlineWidth" and "_OutlineOpen", looked up once.
  static const int baseColorId;
  static const int baseWidthId;
  static const int baseOpenId;

  bool outlineEnable = false;
  engine::Color outlineColor{0, 0, 0, 1};
  float outlineThickness = 0;

  void OnValidate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework
