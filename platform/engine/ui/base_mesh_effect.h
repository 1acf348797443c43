// Mesh effects: components beside a graphic that change its mesh after the
// graphic filled it, each active one in component order (shadow, outline,
// the two-colour vertex gradient, and the UI kit's own).
//
//   class Lift : public ui::BaseMeshEffect {
//     void ModifyMesh(ui::VertexHelper& vh) override { ... }
//   };
//   object->AddComponent<Lift>();     // the text on the object rebuilds with it
//
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/ui/vertex_helper.h"

namespace ui {

class Graphic;

class BaseMeshEffect : public engine::Component {
 public:
  // The first graphic on the effect's object, or null.
  Graphic* graphic() const;
  // Enabled, its object active in the hierarchy, and not being destroyed.
  virtual bool IsActive() const;
  // Called in every rebuild of the object's graphic while the effect is active.
  virtual void ModifyMesh(VertexHelper& vh) = 0;

  // Adding, enabling, disabling and removing the effect rebuild the graphic.
  void OnEnable() override { SetGraphicDirty(); }
  void OnDisable() override { SetGraphicDirty(); }

 protected:
  BaseMeshEffect() = default;
  BaseMeshEffect(const BaseMeshEffect&) = default;
  // Marks the object's graphic for a rebuild; effects call it when one of
  // their settings changes.
  void SetGraphicDirty() const;
};

}  // namespace ui
