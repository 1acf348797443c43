/*
 * Keeps material colours under numeric ids and tracks, for each renderer slot, whether its
 * material is shared or the renderer's own. Names become ids through one process-wide table, and a
 * material searches its short property list by id. Renderers hold two parallel lists, materials_
 * and owned_, which must always have the same length. Setting a material marks its slot shared,
 * and InstanceMaterials later replaces shared entries with copies.
 */
#include "engine/material.h"

#include <algorithm>
#include <stdexcept>

#include "engine/shader.h"

#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

// Name-to-id table with its own lock, since ids may be asked for from any thread.
struct PropertyIds {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;  // guarded by mutex
};

PropertyIds& Ids() {
  static auto* ids = new PropertyIds;  // never destroyed: ids may be asked for at exit
  return *ids;
}

}  // namespace

int Material::PropertyToID(std::string_view name) {
  PropertyIds& p = Ids();
  std::lock_guard lock(p.mutex);
  // The candidate id is the size before insertion plus one, so the first name gets 1 and the
  // second 2. A known name keeps its id, and as nothing is erased, no id is given out twice.
  auto [it, added] = p.ids.try_emplace(std::string(name), static_cast<int>(p.ids.size()) + 1);
  return it->second;
}

std::shared_ptr<Material> Material::Create(std::string name, std::vector<std::string> colorProperties,
                                           int shaderRenderQueue) {
  std::vector<Property> properties;
  for (const std::string& property : colorProperties) {
    const int id = PropertyToID(property);
    bool known = false;
    // A name listed twice becomes one property, so an id matches at most one entry.
    for (const Property& p : properties) known = known || p.id == id;
    if (!known) properties.push_back({id, Color{1, 1, 1, 1}});
  }
  // The constructor is private, which rules out std::make_shared.
  return std::shared_ptr<Material>(new Material(std::move(name), std::move(properties), shaderRenderQueue));
}

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader) {
  if (shader == nullptr) throw std::invalid_argument("Material: no shader");
  auto material = Create(shader->name(), shader->options().colorProperties, shader->options().renderQueue);
  // Moved last, after the name and options have been read through it.
  material->shader_ = std::move(shader);
  return material;
}

int Material::passCount() const {
  return shader_ != nullptr ? shader_->passCount() : 0;
}

void Material::SetFloatArray(std::string_view name, const std::vector<float>& values) {
  if (values.empty()) return;
  values_.SetFloatArray(name, values);
}

std::vector<float> Material::GetFloatArray(std::string_view name) const {
  const std::vector<float>* stored = values_.GetFloatArray(name);
  return stored != nullptr ? *stored : std::vector<float>{};
}

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  std::erase(keywords_, keyword);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

std::shared_ptr<Material> Material::Copy() const {
  // Copies colours, values and keywords member by member; the shader and any textures stay shared.
  return std::shared_ptr<Material>(new Material(*this));
}

const Material::Property* Material::Find(int id) const {
  for (const Property& p : properties_)
    if (p.id == id) return &p;
  return nullptr;
}

bool Material::HasProperty(int id) const {
  return Find(id) != nullptr;
}

Color Material::GetColor(int id) const {
  const Property* p = Find(id);
  return p != nullptr ? p->value : Color{0, 0, 0, 0};
}

void Material::SetColor(int id, Color color) {
  // Find returns a const pointer, but this method is non-const, so the entry may be written. An
  // unknown id is ignored.
  if (const Property* p = Find(id)) const_cast<Property*>(p)->value = color;
}

Renderer::Renderer(const Renderer& other)
    : Component(other), materials_(other.materials_), owned_(other.materials_.size(), false) {}

void Renderer::SetMaterials(std::vector<MaterialPtr> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

void Renderer::SetMaterialAt(size_t index, MaterialPtr material) {
  if (materials_.size() <= index) {
    // Slots skipped over become null: with one material, index 3 grows the list to four and leaves
    // 1 and 2 empty.
    materials_.resize(index + 1);
    owned_.resize(index + 1, false);
  }
  materials_[index] = std::move(material);
  owned_[index] = false;
}

const std::vector<MaterialPtr>& Renderer::InstanceMaterials() {
  for (size_t i = 0; i < materials_.size(); ++i) {
    // Entries already copied are kept, so repeated calls return the same materials. After
    // SetMaterialAt, the replaced slot alone is copied again.
    if (owned_[i]) continue;
    if (materials_[i]) materials_[i] = materials_[i]->Copy();
    // Null entries are marked too, so hasInstanceMaterials can become true for a list with gaps.
    owned_[i] = true;
  }
  return materials_;
}

// True for a renderer without materials, as there is no shared entry to find.
bool Renderer::hasInstanceMaterials() const {
  for (bool owned : owned_)
    if (!owned) return false;
  return true;
}

// Copies even materials this renderer already owns, so the two renderers never share one.
void Renderer::CopyMaterialsTo(Renderer& copy) const {
  copy.materials_.clear();
  for (const MaterialPtr& m : materials_) copy.materials_.push_back(m ? m->Copy() : nullptr);
  copy.owned_.assign(copy.materials_.size(), true);
}

std::unique_ptr<Component> MeshRenderer::Clone() const {
  // Starts from a default renderer, so a field added to MeshRenderer must also be copied here.
  auto copy = std::make_unique<MeshRenderer>();
  CopyMaterialsTo(*copy);
  copy->lightmapIndex_ = lightmapIndex_;
  copy->lightmapScaleOffset_ = lightmapScaleOffset_;
  copy->propertyBlock_ = propertyBlock_;
  return copy;
}

}  // namespace engine
