// Materials: named colour properties (the shader's, fixed when the material
// is made) read and written by name or by property id, and a render queue;
// renderers with their list of materials, shared or this renderer's own copies.
//
//   auto glow = engine::Material::Create("Glow", {"_TintColor"});
//   int tint = engine::Material::PropertyToID("_TintColor");   // one id per name, process-wide
//   if (glow->HasProperty(tint)) glow->SetColor(tint, {1, 0, 0, 0.5f});
//   auto* r = go->AddComponent<engine::MeshRenderer>();
//   r->SetMaterials({glow});                                  // shared with every user of glow
//   r->InstanceMaterials()[0]->SetRenderQueue(3100);          // this renderer's own copy
//
// Headless: the colours are what code reads. Main thread only (ids: any thread).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/material_property_block.h"
#include "engine/vector.h"

namespace engine {

class Shader;

class Material {
 public:
  // A material whose shader has these colour properties, each starting
  // white. Without a list: "_Color" only.
  // shaderRenderQueue is the queue the shader draws in (kGeometryQueue unless told).
  static std::shared_ptr<Material> Create(std::string name,
                                          std::vector<std::string> colorProperties = {"_Color"},
                                          int shaderRenderQueue = kGeometryQueue);
  // A material of the shader: named after it, with its colour properties
  // and render queue. A null shader is std::invalid_argument.
  static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader);
  // A copy with its own colours, values, keywords and render queue (the
  // name gains nothing).
  std::shared_ptr<Material> Copy() const;
  // The shader it was made from; null for a material made by name.
  const std::shared_ptr<Shader>& shader() const { return shader_; }
  // The shader's passes (0 without a shader).
  int passCount() const;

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

  // The queue the material draws in: the one set, or the shader's own while
  // kShaderQueue (-1, the start) is set. Values below -1 are taken as -1.
  static constexpr int kShaderQueue = -1;
  static constexpr int kGeometryQueue = 2000;
  int renderQueue() const { return renderQueue_ == kShaderQueue ? shaderRenderQueue_ : renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue < kShaderQueue ? kShaderQueue : queue; }
  int shaderRenderQueue() const { return shaderRenderQueue_; }

  // Values of the other kinds, by any name: floats, ints, vectors, float
  // arrays and textures (read as MaterialPropertyBlock reads them). An
  // empty array changes nothing (a material array cannot have zero
  // entries); the shader reads as many entries as it declares.
  void SetFloat(std::string_view name, float value) { values_.SetFloat(name, value); }
  float GetFloat(std::string_view name) const { return values_.GetFloat(name); }
  void SetInt(std::string_view name, int value) { values_.SetInt(name, value); }
  int GetInt(std::string_view name) const { return values_.GetInt(name); }
  void SetVector(std::string_view name, Vector4 value) { values_.SetVector(name, value); }
  Vector4 GetVector(std::string_view name) const { return values_.GetVector(name); }
  void SetFloatArray(std::string_view name, const std::vector<float>& values);
  // The array as stored; empty when never set.
  std::vector<float> GetFloatArray(std::string_view name) const;
  void SetTexture(std::string_view name, TexturePtr texture) { values_.SetTexture(name, std::move(texture)); }
  TexturePtr GetTexture(std::string_view name) const { return values_.GetTexture(name); }
  // The values set through the calls above.
  const MaterialPropertyBlock& values() const { return values_; }

  // Shader keywords, each once, in the order enabled.
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }

 private:
  struct Property {
    int id;
    Color value;
  };
  Material(std::string name, std::vector<Property> properties, int shaderRenderQueue)
      : name_(std::move(name)), properties_(std::move(properties)), shaderRenderQueue_(shaderRenderQueue) {}
  const Property* Find(int id) const;

  std::string name_;
  std::vector<Property> properties_;
  int shaderRenderQueue_;
  int renderQueue_ = kShaderQueue;
  std::shared_ptr<Shader> shader_;
  MaterialPropertyBlock values_;
  std::vector<std::string> keywords_;
};

using MaterialPtr = std::shared_ptr<Material>;

// What every renderer has: its materials, one per sub-mesh. They are shared
// (a material set here is the same object every other user holds) until
// InstanceMaterials makes this renderer's own copies.
class Renderer : public Component {
 public:
  // The materials as they stand: the shared ones, or the copies once made.
  const std::vector<MaterialPtr>& materials() const { return materials_; }
  // Shared materials again: a later InstanceMaterials copies these.
  void SetMaterials(std::vector<MaterialPtr> materials);
  // The first material; null without one.
  MaterialPtr material() const { return materials_.empty() ? nullptr : materials_.front(); }

  // This renderer's own copies of its materials, made on the first call
  // (they then replace the shared ones in materials()); changing them leaves
  // every other user of the shared materials alone. Null entries stay null.
  const std::vector<MaterialPtr>& InstanceMaterials();
  // Whether every material in materials() is this renderer's own copy.
  bool hasInstanceMaterials() const;

 protected:
  Renderer() = default;
  // A plain copy shares the original's materials (none of them is its own).
  Renderer(const Renderer& other);
  // For Clone: the copy gets its own copies of these materials.
  void CopyMaterialsTo(Renderer& copy) const;
  MaterialPtr MaterialAt(size_t index) const {
    return index < materials_.size() ? materials_[index] : nullptr;
  }
  void SetMaterialAt(size_t index, MaterialPtr material);

 private:
  std::vector<MaterialPtr> materials_;
  std::vector<bool> owned_;  // per entry of materials_: this renderer's own copy
};

// The renderer of a mesh: its baked lighting (lightmap index and
// scale-offset) and a property block that overrides its materials' values
// when it draws. A copy made by Instantiate has its own copies of the
// materials, and the same lighting and block.
class MeshRenderer final : public Renderer {
 public:
  MeshRenderer() = default;

  // The first material as shared with others (no copy is made).
  MaterialPtr sharedMaterial() const { return material(); }
  // Makes it the only material, shared.
  void SetSharedMaterial(MaterialPtr material) { SetMaterials({std::move(material)}); }

  // The lightmap that lights it: -1 (none, the default) or a slice index.
  int lightmapIndex() const { return lightmapIndex_; }
  void SetLightmapIndex(int index) { lightmapIndex_ = index; }
  // Scale x, scale y, offset x, offset y into its lightmap; (1, 1, 0, 0) by default.
  Vector4 lightmapScaleOffset() const { return lightmapScaleOffset_; }
  void SetLightmapScaleOffset(Vector4 scaleOffset) { lightmapScaleOffset_ = scaleOffset; }

  // A copy of the block is kept; an empty block removes the override.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
  // Fills `block` with the renderer's block (empty when none was set).
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = propertyBlock_; }
  bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }
  const MaterialPropertyBlock& propertyBlock() const { return propertyBlock_; }

  std::unique_ptr<Component> Clone() const override;
  // Listed for the frame's renderer pass while enabled (graphics.h).
  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;
  // The enabled mesh renderers, in the order enabled.
  static const std::vector<MeshRenderer*>& enabledRenderers();

 private:
  int lightmapIndex_ = -1;
  Vector4 lightmapScaleOffset_{1, 1, 0, 0};
  MaterialPropertyBlock propertyBlock_;
};

}  // namespace engine
