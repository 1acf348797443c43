// Shader property values by property id (Material::PropertyToID): floats,
// ints, vectors, colours, float and vector arrays and textures. Materials
// keep theirs in one; a property block handed to a renderer or a draw
// overrides the material's values for that draw only.
//
//   engine::MaterialPropertyBlock block;
//   block.SetVector("_LightMap_ST", {1, 1, 0, 0});
//   block.SetFloatArray("_Index", {0, 1, 1});
//   renderer->SetPropertyBlock(block);
//
// Main thread only (like the materials and renderers that hold them).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/color.h"
#include "engine/vector.h"

namespace engine {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

// One property's value; the kind is the alternative held.
using ShaderPropertyValue =
    std::variant<float, int, Vector4, Color, std::vector<float>, std::vector<Vector4>, TexturePtr>;

class MaterialPropertyBlock {
 public:
  bool isEmpty() const { return values_.empty(); }
  void Clear() { values_.clear(); }
  bool HasProperty(int id) const { return Find(id) != nullptr; }
  bool HasProperty(std::string_view name) const;

  // Setting a property of another kind replaces it with the new kind.
  void SetFloat(int id, float value) { Set(id, value); }
  void SetFloat(std::string_view name, float value);
  void SetInt(int id, int value) { Set(id, value); }
  void SetInt(std::string_view name, int value);
  void SetVector(int id, Vector4 value) { Set(id, value); }
  void SetVector(std::string_view name, Vector4 value);
  void SetColor(int id, Color value) { Set(id, value); }
  void SetColor(std::string_view name, Color value);
  void SetFloatArray(int id, std::vector<float> values) { Set(id, std::move(values)); }
  void SetFloatArray(std::string_view name, std::vector<float> values);
  void SetVectorArray(int id, std::vector<Vector4> values) { Set(id, std::move(values)); }
  void SetVectorArray(std::string_view name, std::vector<Vector4> values);
  void SetTexture(int id, TexturePtr texture) { Set(id, std::move(texture)); }
  void SetTexture(std::string_view name, TexturePtr texture);

  // A missing property, or one of another kind, reads as the kind's zero
  // (0, clear black, an empty array, null); an int reads as a float too.
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const;
  int GetInt(int id) const;
  int GetInt(std::string_view name) const;
  Vector4 GetVector(int id) const;
  Vector4 GetVector(std::string_view name) const;
  Color GetColor(int id) const;
  Color GetColor(std::string_view name) const;
  // Null when missing or of another kind.
  const std::vector<float>* GetFloatArray(int id) const;
  const std::vector<float>* GetFloatArray(std::string_view name) const;
  const std::vector<Vector4>* GetVectorArray(int id) const;
  const std::vector<Vector4>* GetVectorArray(std::string_view name) const;
  TexturePtr GetTexture(int id) const;
  TexturePtr GetTexture(std::string_view name) const;

  // The stored value, or null.
  const ShaderPropertyValue* Find(int id) const;
  // Each property in the order first set.
  template <class F>
  void ForEach(F&& f) const {
    for (const Entry& e : values_) f(e.id, e.value);
  }
  void Set(int id, ShaderPropertyValue value);

 private:
  struct Entry {
    int id;
    ShaderPropertyValue value;
  };
  std::vector<Entry> values_;
};

}  // namespace engine
