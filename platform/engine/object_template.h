// Scene-object templates: a tree of objects with their local poses, flags
// and components (each component a registered type name and its serialised
// fields), read from JSON (the form zu-content writes into bundles, see
// docs/formats.md) and turned into live objects by Instantiate.
//
//   auto asset = bundle->LoadAsset("shop.prefab", engine::AssetType::GameObject);
//   auto shop = engine::ObjectTemplate::FromAsset(*asset.Get());
//   engine::GameObject* a = engine::Instantiate(*shop, canvas->transform());   // "Shop(Clone)"
//   engine.templates().Register("Assets/UI/Shop.prefab", shop);                // found by asset path
//
// Each component type decides how its fields are read (engine/component_type.h);
// the type names are looked up in the engine's type registry. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/quaternion.h"
#include "engine/vector.h"

namespace di {
class TypeRegistry;
}

namespace engine {

class BundleAsset;
class GameObject;
class Transform;

// A template whose text is not a template; the message names the place.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TemplateComponent {
  std::string type;  // a registered component type name
  bool enabled = true;
  nlohmann::json fields = nlohmann::json::object();  // field name -> value in its codec's form
};

struct TemplateObject {
  std::string name = "GameObject";
  bool active = true;
  int layer = 0;
  std::string tag = "Untagged";
  Vector3 position{};
  Quaternion rotation{};
  Vector3 scale{1, 1, 1};
  std::vector<TemplateComponent> components;
  std::vector<TemplateObject> children;
};

class ObjectTemplate {
 public:
  explicit ObjectTemplate(TemplateObject root) : root_(std::move(root)) {}

  // Parses and checks the JSON form; `source` names it in error messages.
  // Throws TemplateError (bad JSON, a wrong key type, a layer outside 0..31,
  // a "$ref" that names no object of the template, ...).
  static std::shared_ptr<ObjectTemplate> FromJson(std::string_view text,
                                                  std::string_view source = "template");
  // A bundle asset of type GameObject (the asset's name names it in errors).
  static std::shared_ptr<ObjectTemplate> FromAsset(const BundleAsset& asset);
  // A template of a live object tree: names, flags, local poses, and the
  // fields of components whose registered types can write them. Components of
  // unregistered types are left out with a warning line.
  static std::shared_ptr<ObjectTemplate> FromObject(const GameObject& object,
                                                    const di::TypeRegistry& registry);

  // The stored form (with "format": 1), compact unless indent >= 0.
  std::string ToJson(int indent = -1) const;

  const std::string& name() const { return root_.name; }
  const TemplateObject& root() const { return root_; }
  // The asset path it was registered under ("" when none).
  const std::string& assetPath() const { return assetPath_; }

  // The object at a path below the root ("" is the root); null when none.
  const TemplateObject* Find(std::string_view path) const;

 private:
  friend class TemplateLibrary;
  TemplateObject root_;
  std::string assetPath_;
  mutable std::vector<std::string> warnedFields_;  // "type.field" names already reported unknown
  friend GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent);
};

GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent);

// Makes the template's objects: the root named "<name>(Clone)", placed under
// parent (or at the root) with the template's local placement; every object
// keeps the template's local pose, flags, layer and tag. Components are made
// through their registered types (in the current engine's type registry), then
// their construction step runs, then their fields are read, then the tree
// wakes from the root down. A component type that is unknown (or cannot be
// made) is a TemplateError naming it, before anything is made; a field that
// does not fit its type is a TemplateError naming the object, component and
// field, and nothing of the copy remains. Unknown field names get one warning
// line per template and are skipped.
GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);

// The engine's templates by asset path ("Assets/Prefabs/Smoke.prefab").
class TemplateLibrary {
 public:
  // Replaces a template registered under the same path; the template
  // remembers its path (for writing references to it).
  void Register(std::string assetPath, std::shared_ptr<ObjectTemplate> objectTemplate);
  std::shared_ptr<const ObjectTemplate> Find(std::string_view assetPath) const;
  bool Remove(std::string_view assetPath);
  void Clear() { templates_.clear(); }
  std::size_t size() const { return templates_.size(); }

 private:
  std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>> templates_;
};

}  // namespace engine
