// Italic: a mesh effect that slants every glyph quad of the UI text on its
// object by moving its upper corners right by `slope`. Adding it adds a UI
// text when the object has none.
//
//   auto* italic = label->gameObject()->AddComponent<ZuFramework::Italic>();
//   italic->SetSlope(0.2f * label->fontSize());     // rebuilds the text
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/object.h"
#include "engine/ui/base_mesh_effect.h"
#include "engine/ui/text.h"

namespace ZuFramework {

class Italic : public ui::BaseMeshEffect {
 public:
  float slope = 0;
  // Sets the slope and rebuilds the text's mesh.
  void SetSlope(float value);

  void AddRequiredComponents(engine::GameObject& object) override;
  void Awake() override;
  // Per six stream vertices (one quad): every vertex above the group's
  // lowest y (exact comparison) moves right by the slope; the stream is
  // added back as triangles of new vertices.
  void ModifyMesh(ui::VertexHelper& vh) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  engine::Handle<ui::Text> text_;
};

}  // namespace ZuFramework
