/*
 * Keeps shader values in a flat list of id and variant pairs, searched front to back. Calls by
 * name turn the name into an id through Material::PropertyToID and forward to the overload by id,
 * so both forms reach the same entry. Setters end in Set and getters in Find, after which As
 * checks the kind held.
 */
#include "engine/material_property_block.h"

#include "engine/material.h"

namespace engine {

namespace {

template <class T>
const T* As(const ShaderPropertyValue* v) {
  // Checking v first lets getters pass Find's result straight in: a missing property and one of
  // another kind both come out as null.
  return v != nullptr ? std::get_if<T>(v) : nullptr;
}

}  // namespace

// The pointer aims into values_, so a later Set that grows the list, or a Clear, leaves it
// dangling.
const ShaderPropertyValue* MaterialPropertyBlock::Find(int id) const {
  for (const Entry& e : values_)
    if (e.id == id) return &e.value;
  return nullptr;
}

// Overwriting in place keeps ids unique and the first-set order: setting 5, 9, then 5 again leaves
// 5, 9. Find relies on this, as it stops at the first match.
void MaterialPropertyBlock::Set(int id, ShaderPropertyValue value) {
  for (Entry& e : values_) {
    if (e.id == id) {
      e.value = std::move(value);
      return;
    }
  }
  values_.push_back({id, std::move(value)});
}

bool MaterialPropertyBlock::HasProperty(std::string_view name) const {
  return HasProperty(Material::PropertyToID(name));
}

void MaterialPropertyBlock::SetFloat(std::string_view name, float value) {
  SetFloat(Material::PropertyToID(name), value);
}
void MaterialPropertyBlock::SetInt(std::string_view name, int value) {
  SetInt(Material::PropertyToID(name), value);
}
void MaterialPropertyBlock::SetVector(std::string_view name, Vector4 value) {
  SetVector(Material::PropertyToID(name), value);
}
void MaterialPropertyBlock::SetColor(std::string_view name, Color value) {
  SetColor(Material::PropertyToID(name), value);
}
void MaterialPropertyBlock::SetFloatArray(std::string_view name, std::vector<float> values) {
  SetFloatArray(Material::PropertyToID(name), std::move(values));
}
void MaterialPropertyBlock::SetVectorArray(std::string_view name, std::vector<Vector4> values) {
  SetVectorArray(Material::PropertyToID(name), std::move(values));
}
void MaterialPropertyBlock::SetTexture(std::string_view name, TexturePtr texture) {
  SetTexture(Material::PropertyToID(name), std::move(texture));
}

float MaterialPropertyBlock::GetFloat(int id) const {
  const ShaderPropertyValue* v = Find(id);
  if (const float* f = As<float>(v)) return *f;
  // get_if matches the exact alternative, so a stored int needs its own test: SetInt 3 reads here
  // as 3.0.
  if (const int* i = As<int>(v)) return static_cast<float>(*i);
  return 0;
}
// There is no conversion the other way: a property set as the float 3.0 reads as 0.
int MaterialPropertyBlock::GetInt(int id) const {
  const int* i = As<int>(Find(id));
  return i != nullptr ? *i : 0;
}
Vector4 MaterialPropertyBlock::GetVector(int id) const {
  const Vector4* v = As<Vector4>(Find(id));
  return v != nullptr ? *v : Vector4{};
}
Color MaterialPropertyBlock::GetColor(int id) const {
  const Color* c = As<Color>(Find(id));
  return c != nullptr ? *c : Color{0, 0, 0, 0};
}
// Points at the stored vector without copying it; read it before changing the block.
const std::vector<float>* MaterialPropertyBlock::GetFloatArray(int id) const {
  return As<std::vector<float>>(Find(id));
}
const std::vector<Vector4>* MaterialPropertyBlock::GetVectorArray(int id) const {
  return As<std::vector<Vector4>>(Find(id));
}
// Returns a shared reference, so the texture outlives a later change to the block. Null can also
// mean that a null texture was set; HasProperty tells the two apart.
TexturePtr MaterialPropertyBlock::GetTexture(int id) const {
  const TexturePtr* t = As<TexturePtr>(Find(id));
  return t != nullptr ? *t : nullptr;
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
  return GetFloat(Material::PropertyToID(name));
}
int MaterialPropertyBlock::GetInt(std::string_view name) const {
  return GetInt(Material::PropertyToID(name));
}
Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
  return GetVector(Material::PropertyToID(name));
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
  return GetColor(Material::PropertyToID(name));
}
const std::vector<float>* MaterialPropertyBlock::GetFloatArray(std::string_view name) const {
  return GetFloatArray(Material::PropertyToID(name));
}
const std::vector<Vector4>* MaterialPropertyBlock::GetVectorArray(std::string_view name) const {
  return GetVectorArray(Material::PropertyToID(name));
}
TexturePtr MaterialPropertyBlock::GetTexture(std::string_view name) const {
  return GetTexture(Material::PropertyToID(name));
}

}  // namespace engine
