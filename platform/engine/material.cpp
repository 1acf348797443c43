#include "engine/material.h"

#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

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
  auto [it, added] = p.ids.try_emplace(std::string(name), static_cast<int>(p.ids.size()) + 1);
  return it->second;
}

std::shared_ptr<Material> Material::Create(std::string name, std::vector<std::string> colorProperties) {
  std::vector<Property> properties;
  for (const std::string& property : colorProperties) {
    const int id = PropertyToID(property);
    bool known = false;
    for (const Property& p : properties) known = known || p.id == id;
    if (!known) properties.push_back({id, Color{1, 1, 1, 1}});
  }
  return std::shared_ptr<Material>(new Material(std::move(name), std::move(properties)));
}

std::shared_ptr<Material> Material::Copy() const {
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
  if (const Property* p = Find(id)) const_cast<Property*>(p)->value = color;
}

std::unique_ptr<Component> MeshRenderer::Clone() const {
  // A copy renders with its own materials, as instantiated objects do.
  auto copy = std::make_unique<MeshRenderer>();
  for (const MaterialPtr& m : materials_) copy->materials_.push_back(m ? m->Copy() : nullptr);
  return copy;
}

}  // namespace engine
