// Materials: named colour properties (the shader's, fixed when the material
// is made) read and written by name or by property id; mesh renderers with
// their list of materials.
//
//   auto glow = engine::Material::Create("Glow", {"_TintColor"});
//   int tint = engine::Material::PropertyToID("_TintColor");   // one id per name, process-wide
//   if (glow->HasProperty(tint)) glow->SetColor(tint, {1, 0, 0, 0.5f});
//   go->AddComponent<engine::MeshRenderer>()->SetMaterials({glow});
//
// Headless: the colours are what code reads. Main thread only (ids: any thread).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"

namespace engine {

class Material {
 public:
  // A material whose shader has these colour properties, each starting
  // white. Without a list: "_Color" only.
  static std::shared_ptr<Material> Create(std::string name,
                                          std::vector<std::string> colorProperties = {"_Color"});
  // A copy with its own colours (the name gains nothing).
  std::shared_ptr<Material> Copy() const;

  // The id of a property name; the same name always gives the same id.
  static int PropertyToID(std::string_view name);

  const std::string& name() const { return name_; }
  bool HasProperty(int id) const;
  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
  // A property the shader lacks reads clear black (0, 0, 0, 0); setting it
  // changes nothing.
  Color GetColor(int id) const;
  Color GetColor(std::string_view name) const { return GetColor(PropertyToID(name)); }
  void SetColor(int id, Color color);
  void SetColor(std::string_view name, Color color) { SetColor(PropertyToID(name), color); }
  // The "_Color" property.
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color color) { SetColor("_Color", color); }

 private:
  struct Property {
    int id;
    Color value;
  };
  Material(std::string name, std::vector<Property> properties)
      : name_(std::move(name)), properties_(std::move(properties)) {}
  const Property* Find(int id) const;

  std::string name_;
  std::vector<Property> properties_;
};

using MaterialPtr = std::shared_ptr<Material>;

// The renderer of a mesh: its materials, one per sub-mesh.
class MeshRenderer final : public Component {
 public:
  const std::vector<MaterialPtr>& materials() const { return materials_; }
  void SetMaterials(std::vector<MaterialPtr> materials) { materials_ = std::move(materials); }
  // The first material; null without one.
  MaterialPtr material() const { return materials_.empty() ? nullptr : materials_.front(); }
  std::unique_ptr<Component> Clone() const override;

 private:
  std::vector<MaterialPtr> materials_;
};

}  // namespace engine
