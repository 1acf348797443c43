/*
 * Turns JSON text into a checked tree of plain template objects, writes such a tree back to JSON,
 * captures one from live objects, and builds live objects from one. Reading goes through Reader
 * and then a reference check over the finished tree. Building runs in fixed phases over a flat
 * plan: types are looked up, objects and components are made, construction runs, fields are read,
 * and the tree is handed over. Object paths tie these parts together: names joined by "/" below
 * the root, with the root itself as the empty path, used alike in errors and "$ref" values.
 */
#include "engine/object_template.h"

#include <functional>
#include <set>

#include "di/type_registry.h"
#include "engine/asset_bundle.h"
#include "engine/component_type.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/guarded_call.h"
#include "engine/serialization_callback.h"
#include "engine/tree_builder.h"
#include "tasks/main_thread_check.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr int kFormat = 1;

// ---- Reading the JSON form

struct Reader {
  std::string source;

  // An empty `where` stands for the root, which has no path of its own. Being noreturn, a call to
  // Fail may end a function that returns a value, as Rotation does.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw TemplateError(source + ": " + (where.empty() ? "the root object" : "object \"" + where + "\"") +
                        ": " + what);
  }

  float Number(const json& j, const std::string& where, const char* key) const {
    if (!j.is_number()) Fail(where, std::string("\"") + key + "\" holds something other than numbers");
    // Finiteness is tested after narrowing: 1e39 is a fine double but becomes infinity as a float,
    // and the next line refuses it.
    float f = j.get<float>();
    if (!std::isfinite(f)) Fail(where, std::string("\"") + key + "\" holds a number that is not finite");
    return f;
  }

  Vector3 Vector(const json& j, const std::string& where, const char* key) const {
    if (!j.is_array() || j.size() != 3) Fail(where, std::string("\"") + key + "\" is not [x, y, z]");
    return {Number(j[0], where, key), Number(j[1], where, key), Number(j[2], where, key)};
  }

  Quaternion Rotation(const json& j, const std::string& where) const {
    if (j.is_array() && j.size() == 3) return Quaternion::Euler(Vector(j, where, "rotation"));
    if (j.is_array() && j.size() == 4) {
      Quaternion q{Number(j[0], where, "rotation"), Number(j[1], where, "rotation"),
                   Number(j[2], where, "rotation"), Number(j[3], where, "rotation")};
      // The four numbers need not have unit length: [0, 0, 0, 2] has the dot product 4 and is
      // stored as [0, 0, 0, 1]. A length up to about 1e-6 is refused, since scaling it up gives no
      // dependable rotation.
      if (!(Quaternion::Dot(q, q) > 1e-12f)) Fail(where, "\"rotation\" is a zero quaternion");
      return Quaternion::Normalize(q);
    }
    Fail(where, "\"rotation\" is neither Euler angles [x, y, z] nor a quaternion [x, y, z, w]");
  }

  TemplateComponent Component(const json& j, const std::string& where) const {
    if (!j.is_object()) Fail(where, "a component entry is not an object");
    TemplateComponent c;
    for (const auto& [key, value] : j.items()) {
      if (key == "type") {
        if (!value.is_string() || value.get<std::string>().empty())
          Fail(where, "a component \"type\" is not a name");
        c.type = value.get<std::string>();
      } else if (key == "enabled") {
        if (!value.is_boolean()) Fail(where, "a component's \"enabled\" is not a boolean");
        c.enabled = value.get<bool>();
      } else if (key == "fields") {
        if (!value.is_object()) Fail(where, "a component's \"fields\" is not an object");
        // Just the outer shape is checked here. Field names and value types stay unchecked until
        // Instantiate, where the component type is known.
        c.fields = value;
      } else {
        Fail(where, "a component has the unknown key \"" + key + "\"");
      }
    }
    if (c.type.empty()) Fail(where, "a component has no \"type\"");
    return c;
  }

  TemplateObject Object(const json& j, const std::string& where, bool isRoot) const {
    if (!j.is_object()) Fail(where, "not a JSON object");
    TemplateObject o;
    for (const auto& [key, value] : j.items()) {
      if (key == "format" && isRoot) {
        if (!value.is_number_integer() || value.get<int>() != kFormat)
          Fail(where, "\"format\" is not " + std::to_string(kFormat));
      } else if (key == "name") {
        if (!value.is_string()) Fail(where, "\"name\" is not a string");
        o.name = value.get<std::string>();
        // Find splits paths at "/", so a name holding one could never be reached.
        if (o.name.find('/') != std::string::npos) Fail(where, "the name \"" + o.name + "\" holds \"/\"");
      } else if (key == "active") {
        if (!value.is_boolean()) Fail(where, "\"active\" is not a boolean");
        o.active = value.get<bool>();
      } else if (key == "layer") {
        // Compared as long long before it is narrowed, so 4294967296 is refused instead of
        // wrapping to layer 0.
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 31)
          Fail(where, "\"layer\" is not a whole number within 0..31");
        o.layer = value.get<int>();
      } else if (key == "tag") {
        if (!value.is_string()) Fail(where, "\"tag\" is not a string");
        o.tag = value.get<std::string>();
      } else if (key == "position") {
        o.position = Vector(value, where, "position");
      } else if (key == "rotation") {
        o.rotation = Rotation(value, where);
      } else if (key == "scale") {
        o.scale = Vector(value, where, "scale");
      } else if (key == "components" || key == "children") {
        if (!value.is_array()) Fail(where, "\"" + key + "\" is not an array");
      } else {
        Fail(where, "unknown key \"" + key + "\"");
      }
    }
    std::string path = isRoot ? "" : where;
    if (j.contains("components")) {
      for (const auto& c : j["components"]) o.components.push_back(Component(c, path));
    }
    if (j.contains("children")) {
      for (const auto& child : j["children"]) {
        // The child's name is read ahead of the child itself, so that an error inside it can carry
        // its path. The fallback has to equal TemplateObject's default name, or paths in messages
        // would differ from those Find accepts.
        std::string childName = child.is_object() && child.contains("name") && child["name"].is_string()
                                    ? child["name"].get<std::string>()
                                    : "GameObject";
        o.children.push_back(Object(child, path.empty() ? childName : path + "/" + childName, false));
      }
    }
    return o;
  }
};

// Every "$ref" inside a field value must name an object of the template.
void CheckReferences(const ObjectTemplate& t, const json& value, const std::string& where,
                     const std::string& source) {
  if (value.is_object()) {
    // An object counts as a reference if "$ref" with a string is its sole key; with a second key
    // beside it, it is walked as plain data. The path starts at the template's root, not at the
    // object holding the field: {"$ref": "Panel/Title"} means the same anywhere, and "" is the
    // root.
    if (value.size() == 1 && value.contains("$ref") && value["$ref"].is_string()) {
      std::string path = value["$ref"].get<std::string>();
      if (t.Find(path) == nullptr) {
        throw TemplateError(source + ": " + (where.empty() ? "the root object" : "object \"" + where + "\"") +
                            ": the reference \"" + path + "\" names no object of the template");
      }
      return;
    }
    for (const auto& [k, v] : value.items()) CheckReferences(t, v, where, source);
  } else if (value.is_array()) {
    for (const auto& v : value) CheckReferences(t, v, where, source);
  }
}

void CheckAllReferences(const ObjectTemplate& t, const TemplateObject& o, const std::string& path,
                        const std::string& source) {
  for (const auto& c : o.components) CheckReferences(t, c.fields, path, source);
  for (const auto& child : o.children) {
    CheckAllReferences(t, child, path.empty() ? child.name : path + "/" + child.name, source);
  }
}

// ---- Writing

json Numbers(Vector3 v) {
  return detail::Numbers({v.x, v.y, v.z});
}

// Ordered, so the stored form reads in the order of the format's description.
nlohmann::ordered_json WriteObject(const TemplateObject& o, bool isRoot) {
  // Plain values equal to TemplateObject's defaults are left out, which works because Reader
  // starts from those defaults. A changed default there needs the same change in these
  // comparisons, or a stored template would read back differently. The name is written even when
  // it is the default.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  if (isRoot) j["format"] = kFormat;
  j["name"] = o.name;
  if (!o.active) j["active"] = false;
  if (o.layer != 0) j["layer"] = o.layer;
  if (o.tag != "Untagged") j["tag"] = o.tag;
  if (o.position != Vector3::zero()) j["position"] = Numbers(o.position);
  if (o.rotation != Quaternion::identity()) j["rotation"] = Numbers(o.rotation.eulerAngles());
  if (o.scale != Vector3::one()) j["scale"] = Numbers(o.scale);
  if (!o.components.empty()) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& c : o.components) {
      nlohmann::ordered_json entry{{"type", c.type}};
      if (!c.enabled) entry["enabled"] = false;
      if (!c.fields.empty()) entry["fields"] = c.fields;
      list.push_back(std::move(entry));
    }
    j["components"] = std::move(list);
  }
  if (!o.children.empty()) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& child : o.children) list.push_back(WriteObject(child, false));
    j["children"] = std::move(list);
  }
  return j;
}

std::string Describe(const std::string& path) {
  return path.empty() ? "the root object" : "object \"" + path + "\"";
}

// ---- Live objects to a template

class LiveTreeNames : public FieldOutputContext {
 public:
  explicit LiveTreeNames(const GameObject& root) : root_(root) {}
  // Climbs from the object to the root, putting each parent's name in front: "Title", then
  // "Panel/Title". The root is tested before its name would be added, so paths leave it out. No
  // path comes back for null, for an object outside the tree, or for one whose path finds another
  // object.
  std::optional<std::string> PathOf(const GameObject* object) const override {
    if (object == nullptr) return std::nullopt;
    if (object == &root_) return std::string();
    std::string path;
    for (const Transform* t = object->transform(); t != nullptr; t = t->parent()) {
      if (t == root_.transform()) {
        // The path must lead back to this object (sibling names may repeat).
        if (root_.transform()->Find(path) != object->transform()) return std::nullopt;
        return path;
      }
      path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    }
    return std::nullopt;
  }

 private:
  const GameObject& root_;
};

TemplateObject Capture(const GameObject& object, const di::TypeRegistry& registry, const FieldOutput& out) {
  TemplateObject o;
  o.name = object.name();
  o.active = object.activeSelf();
  o.layer = object.layer();
  o.tag = object.tag();
  o.position = object.transform()->localPosition();
  o.rotation = object.transform()->localRotation();
  o.scale = object.transform()->localScale();
  for (Component* c : object.components()) {
    if (c == object.transform()) continue;
    const di::TypeInfo* info = RegisteredTypeOf(registry, *c);
    const ComponentType* type = info != nullptr ? ComponentTypeOf(*info) : nullptr;
    if (type == nullptr) {
      Console::Warning("template of \"" + object.name() + "\": a component of the unregistered type " +
                       di::DemangledName(typeid(*c)) + " is left out");
      continue;
    }
    // Runs before the fields are written, so a component can first bring its stored fields up to
    // date.
    if (auto* receiver = dynamic_cast<ISerializationCallbackReceiver*>(c))
      detail::Guarded([&] { receiver->OnBeforeSerialize(); });
    TemplateComponent entry{info->fullName(), c->enabled(), json::object()};
    for (const auto& field : type->fields()) {
      // A field without a write function is left out with no warning, so in a copy it keeps
      // whatever construction gives it.
      if (field.write) entry.fields[field.name] = field.write(*c, out);
    }
    o.components.push_back(std::move(entry));
  }
  for (Transform* child : object.transform()->children()) {
    o.children.push_back(Capture(*child->gameObject(), registry, out));
  }
  return o;
}

// ---- Instantiation

struct Planned {
  const TemplateObject* source;
  std::string path;
  int parent;  // index in the plan; -1 for the root
  // One entry for each of source->components, in the same order, so one index serves both.
  std::vector<const ComponentType*> types;
};

using TypeCache = std::map<std::string, const ComponentType*, std::less<>>;

// Flattens the tree in depth-first order and resolves each component type, throwing before
// anything live exists. A parent is placed before its children: for a root with children A and B,
// where A has a child C, the order is root 0, A 1, C 2, B 3 and the parent indices are -1, 0, 1,
// 0. The cache keeps only usable types, so a hit needs no further test.
void Plan(const ObjectTemplate& t, const TemplateObject& o, const std::string& path, int parent,
          const di::TypeRegistry& registry, TypeCache& cache, std::vector<Planned>& out) {
  Planned p{&o, path, parent, {}};
  for (const auto& c : o.components) {
    if (auto known = cache.find(c.type); known != cache.end()) {
      p.types.push_back(known->second);
      continue;
    }
    const di::TypeInfo* info = FindTypeByName(registry, c.type);
    if (info == nullptr) {
      throw TemplateError("template \"" + t.name() + "\": unknown component type \"" + c.type + "\" on " +
                          Describe(path));
    }
    const ComponentType* type = ComponentTypeOf(*info);
    if (type == nullptr || !type->canCreate()) {
      throw TemplateError("template \"" + t.name() + "\": component type \"" + c.type + "\" on " +
                          Describe(path) +
                          " cannot be made from a template (it has no component registration that makes it)");
    }
    cache.emplace(c.type, type);
    p.types.push_back(type);
  }
  int self = static_cast<int>(out.size());
  out.push_back(std::move(p));
  for (const auto& child : o.children) {
    Plan(t, child, path.empty() ? child.name : path + "/" + child.name, self, registry, cache, out);
  }
}

// Answers lookups made while fields are read. A path is resolved against the template, then mapped
// to the live object by the address of its template entry, so the root's "(Clone)" suffix and any
// renaming during construction have no effect.
class InstanceTree : public FieldContext {
 public:
  InstanceTree(const ObjectTemplate& t, const TemplateLibrary& library) : template_(t), library_(library) {}
  void Add(const TemplateObject* source, GameObject* made) { made_[source] = made; }
  GameObject* ObjectAt(std::string_view path) const override {
    const TemplateObject* source = template_.Find(path);
    auto it = source != nullptr ? made_.find(source) : made_.end();
    return it != made_.end() ? it->second : nullptr;
  }
  std::shared_ptr<const ObjectTemplate> TemplateAt(std::string_view assetPath) const override {
    return library_.Find(assetPath);
  }

 private:
  const ObjectTemplate& template_;
  const TemplateLibrary& library_;
  std::map<const TemplateObject*, GameObject*> made_;
};

}  // namespace

// ---- ObjectTemplate

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(std::string_view text, std::string_view source) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& e) {
    throw TemplateError(std::string(source) + ": not JSON (" + e.what() + ")");
  }
  Reader reader{std::string(source)};
  auto result = std::make_shared<ObjectTemplate>(reader.Object(document, "", true));
  // References are checked once the whole tree exists, since one may point to an object that comes
  // later in the text.
  CheckAllReferences(*result, result->root_, "", reader.source);
  return result;
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromAsset(const BundleAsset& asset) {
  if (asset.type() != AssetType::GameObject)
    throw TemplateError(asset.name() + ": the asset is a " + std::string(AssetTypeName(asset.type())) +
                        ", not an object template");
  return FromJson(asset.text(), asset.name());
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromObject(const GameObject& object,
                                                           const di::TypeRegistry& registry) {
  ZU_DCHECK_MAIN_THREAD();
  LiveTreeNames names(object);
  FieldOutput out(names);
  return std::make_shared<ObjectTemplate>(Capture(object, registry, out));
}

std::string ObjectTemplate::ToJson(int indent) const {
  return WriteObject(root_, true).dump(indent);
}

// Takes one name off the front in each round. Among siblings of the same name the first one wins,
// so the later ones cannot be reached by path. "Panel/" finds the same object as "Panel", while
// "/Panel" first looks for a child with an empty name.
const TemplateObject* ObjectTemplate::Find(std::string_view path) const {
  const TemplateObject* at = &root_;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const TemplateObject* next = nullptr;
    for (const auto& child : at->children) {
      if (child.name == name) {
        next = &child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

GameObject* Instantiate(const ObjectTemplate& t, Transform* parent) {
  ZU_DCHECK_MAIN_THREAD();
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error("Instantiate needs a live engine");
  if (parent != nullptr && parent->IsDestroyed())
    throw std::invalid_argument("Instantiate: the parent is destroyed");

  // Every type first, so an unknown one makes nothing.
  std::vector<Planned> plan;
  TypeCache cache;
  Plan(t, t.root_, "", -1, engine->types(), cache, plan);

  detail::TreeBuilder build(*engine);
  InstanceTree tree(t, engine->templates());
  struct Made {
    // A handle, because construction or an earlier field read may destroy a component before its
    // turn comes.
    Handle<Component> component;
    const ComponentType* type;
    const TemplateComponent* source;
    const std::string* path;
  };
  std::vector<Made> made;
  std::vector<GameObject*> objects;
  objects.reserve(plan.size());
  for (const auto& p : plan) {
    const TemplateObject& o = *p.source;
    // The plan lists parents first, so this entry already exists. The root is made with no parent;
    // the caller's parent comes in at Finish.
    GameObject* parentObject = p.parent >= 0 ? objects[static_cast<std::size_t>(p.parent)] : nullptr;
    GameObject* object = build.AddObject(p.parent < 0 ? o.name + "(Clone)" : o.name, parentObject, o.active);
    build.SetPose(object, o.position, o.rotation, o.scale);
    build.SetFlags(object, false, o.layer, o.tag);
    objects.push_back(object);
    tree.Add(p.source, object);
    for (std::size_t i = 0; i < o.components.size(); ++i) {
      Component* c = build.AddComponent(object, p.types[i]->Create(), o.components[i].enabled);
      made.push_back({Handle<Component>(c), p.types[i], &o.components[i], &p.path});
    }
  }
  // Runs with every object and component in place, and before the fields, so template values
  // overwrite what construction set.
  build.RunPostConstruct();

  // A second pass is needed because a "$ref" may name an object made later than the one holding
  // it.
  for (const auto& m : made) {
    Component* c = m.component.Get();
    if (c == nullptr) continue;
    for (const auto& [name, value] : m.source->fields.items()) {
      const ComponentType::FieldEntry* field = m.type->FindField(name);
      if (field == nullptr) {
        // The list lives in the template, so the warning comes once over all its copies, and once
        // for a type however many components share it.
        std::string key = m.source->type + "." + name;
        if (std::find(t.warnedFields_.begin(), t.warnedFields_.end(), key) == t.warnedFields_.end()) {
          t.warnedFields_.push_back(key);
          Console::Warning("template \"" + t.name() + "\": component type \"" + m.source->type +
                           "\" has no field \"" + name + "\"; it is skipped");
        }
        continue;
      }
      // A standard exception from a field's reader is rethrown with its place. The throw leaves
      // before Finish, so the tree is not handed to the caller.
      try {
        field->read(*c, FieldValue(value, tree));
      } catch (const std::exception& e) {
        throw TemplateError("template \"" + t.name() + "\", " + Describe(*m.path) + ", component \"" +
                            m.source->type + "\", field \"" + name + "\": " + e.what());
      }
    }
  }
  // Waits until all components have their fields, so a callback can look at other objects of the
  // tree.
  build.RunAfterDeserialize();
  return build.Finish(parent);
}

// ---- TemplateLibrary

void TemplateLibrary::Register(std::string assetPath, std::shared_ptr<ObjectTemplate> objectTemplate) {
  ZU_DCHECK_MAIN_THREAD();
  if (!objectTemplate)
    throw std::invalid_argument("TemplateLibrary::Register: no template for \"" + assetPath + "\"");
  // Has to come before the move below takes assetPath. One template registered under two paths is
  // found under both but remembers the later.
  objectTemplate->assetPath_ = assetPath;
  templates_[std::move(assetPath)] = std::move(objectTemplate);
}

std::shared_ptr<const ObjectTemplate> TemplateLibrary::Find(std::string_view assetPath) const {
  // The path must match exactly. The shared pointer handed out keeps a template alive after it is
  // replaced or removed here.
  auto it = templates_.find(assetPath);
  return it != templates_.end() ? it->second : nullptr;
}

bool TemplateLibrary::Remove(std::string_view assetPath) {
  auto it = templates_.find(assetPath);
  if (it == templates_.end()) return false;
  templates_.erase(it);
  return true;
}

}  // namespace engine
