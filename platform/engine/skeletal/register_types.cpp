#include <string>

#include "engine/component_type.h"
#include "engine/register.h"
#include "engine/skeletal/register.h"
#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"

namespace skeletal {

namespace {

constexpr const char* kNamespace = "Engine.Skeletal";

engine::ComponentType GraphicType() {
  using engine::FieldOutput;
  using engine::FieldValue;
  auto type = engine::ComponentType::Of<SkeletalGraphic>();
  type.CustomField<SkeletalGraphic>(
      "color", [](SkeletalGraphic& g, const FieldValue& v) { g.SetColor(v.As<engine::Color>()); },
      [](const SkeletalGraphic& g, const FieldOutput& out) { return out.Encode(g.color()); });
  type.CustomField<SkeletalGraphic>(
      "startingAnimation",
      [](SkeletalGraphic& g, const FieldValue& v) { g.SetStartingAnimation(v.As<std::string>()); },
      [](const SkeletalGraphic& g, const FieldOutput& out) { return out.Encode(g.startingAnimation()); });
  type.CustomField<SkeletalGraphic>(
      "startingLoop", [](SkeletalGraphic& g, const FieldValue& v) { g.SetStartingLoop(v.As<bool>()); },
      [](const SkeletalGraphic& g, const FieldOutput& out) { return out.Encode(g.startingLoop()); });
  return type;
}

}  // namespace

void RegisterTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(engine::kModuleName);
  m.Class<SkeletalAnimation>("SkeletalAnimation", kNamespace)
      .NoFactory()
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<SkeletalAnimation>());
  m.Class<SkeletalGraphic>("SkeletalGraphic", kNamespace)
      .NoFactory()
      .Base<ui::MaskableGraphic>()
      .Attribute(GraphicType());
}

}  // namespace skeletal
