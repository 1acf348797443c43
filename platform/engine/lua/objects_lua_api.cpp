// Scene objects for the scripts: Engine.Object, Engine.GameObject,
// Engine.Component, Engine.Transform, Engine.ObjectTemplate and the assets
// loaded from bundles, Engine.BundleAsset.
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/engine.h"
#include "engine/lua/lua_api_parts.h"
#include "engine/lua/lua_values.h"
#include "engine/object_template.h"
#include "lua/class_builder.h"

namespace engine::lua_api {

namespace {

using TemplatePtr = std::shared_ptr<const ObjectTemplate>;

// Turns a missing engine into a std::logic_error instead of a null dereference. It is called when
// a script looks up a template, not while the classes are registered, so each lookup sees the
// engine that is current at that moment.
Engine& CurrentEngine() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error("no engine is running");
  return *engine;
}

// Registers the base class of game objects and components. Instantiate is registered twice under
// one name, and the first argument tells the two apart: a live GameObject or an ObjectTemplate.
// Both give the parent a null default, cast to Transform* so that it has the parameter's own type;
// a script that passes only the original gets a copy made with a null parent. The object's name
// doubles as its text form.
void RegisterObject(lua::LuaState& state) {
  // Objects and components handed over as a base show their own registered
  // class (a component found by type name has its own members).
  lua::ClassBuilder<Object>(state, "Engine.Object")
      .PushAsRuntimeClass()
      .Property(
          "name", [](const Object& o) { return o.name(); }, [](Object& o, std::string n) { o.SetName(n); })
      .Method("GetInstanceID", &Object::GetInstanceID)
      .StaticMethod("Destroy", [](Object* o) { Destroy(o); })
      .StaticMethod("DestroyImmediate", [](Object* o) { DestroyImmediate(o); })
      .StaticMethod("DontDestroyOnLoad", [](Object* o) { DontDestroyOnLoad(o); })
      // A copy of a live object, or the objects of a template; parent may be nil.
      .StaticMethod(
          "Instantiate",
          [](GameObject* original, Transform* parent) { return Instantiate(original, parent); },
          lua::Defaults(static_cast<Transform*>(nullptr)))
      .StaticMethod(
          "Instantiate", [](const ObjectTemplate& t, Transform* parent) { return Instantiate(t, parent); },
          lua::Defaults(static_cast<Transform*>(nullptr)))
      .ToString([](const Object& o) { return o.name(); });
}

// Registers game objects, which scripts create with New rather than through a constructor; without
// a name the object is called "GameObject". Component types are given as strings, since a script
// has no C++ type to pass.
void RegisterGameObject(lua::LuaState& state) {
  // activeSelf and activeInHierarchy have a getter only: scripts change the state through
  // SetActive. The lambdas around the string members take std::string by value, which gives the
  // binding a plain parameter type to convert the Lua string into.
  lua::ClassBuilder<GameObject>(state, "Engine.GameObject")
      .Base<Object>()
      .StaticMethod(
          "New", [](std::string name) { return GameObject::Create(std::move(name)); },
          lua::Defaults(std::string("GameObject")))
      .StaticMethod("Find", [](std::string name) { return GameObject::Find(name); })
      .Property("transform", &GameObject::transform)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Property("layer", &GameObject::layer, &GameObject::SetLayer)
      .Property(
          "tag", [](const GameObject& g) { return g.tag(); },
          [](GameObject& g, std::string t) { g.SetTag(t); })
      .Method("SetActive", &GameObject::SetActive)
      .Method("CompareTag", [](const GameObject& g, std::string tag) { return g.CompareTag(tag); })
      .Method("GetComponent", [](const GameObject& g, std::string type) { return g.GetComponent(type); })
      .Method("GetComponents", [](const GameObject& g, std::string type) { return g.GetComponents(type); })
      .Method(
          "GetComponentInChildren",
          [](const GameObject& g, std::string type, bool inactive) {
            // The flag is always passed on explicitly, because default arguments of a C++ function
            // do not reach the binding. A script call with just "Camera" arrives here as type
            // "Camera" and inactive false, the value given in lua::Defaults.
            return g.GetComponentInChildren(type, inactive);
          },
          lua::Defaults(false))
      .Method(
          "GetComponentsInChildren",
          [](const GameObject& g, std::string type, bool inactive) {
            return g.GetComponentsInChildren(type, inactive);
          },
          lua::Defaults(false))
      .Method(
          "GetComponentInParent",
          [](const GameObject& g, std::string type, bool inactive) {
            // The parent searches follow the same rule as the child searches: a flag left out
            // means false.
            return g.GetComponentInParent(type, inactive);
          },
          lua::Defaults(false))
      .Method(
          "GetComponentsInParent",
          [](const GameObject& g, std::string type, bool inactive) {
            return g.GetComponentsInParent(type, inactive);
          },
          lua::Defaults(false))
      .Method("AddComponent", [](GameObject& g, std::string type) { return g.AddComponent(type); })
      .Method(
          "SendMessage",
          [](GameObject& g, std::string method, MethodArgument argument) {
            // The argument is read by Stack<MethodArgument>, so a script's 3 arrives as an
            // integer, 2.5 as a double and a destroyed object as a null object; one left out is a
            // default-constructed MethodArgument. It is moved because the lambda owns its copy.
            // The result is cast to double, the form in which scripts get their numbers.
            return static_cast<double>(g.SendMessage(method, std::move(argument)));
          },
          lua::Defaults(MethodArgument{}));
}

// Registers the base class of Transform and of the scene's component classes. The lookups, the tag
// and SendMessage are handed to the owning game object, so a component gives the same answer as
// its object would. The plural searches through children and parents are offered on GameObject
// alone; a script reaches them through the gameObject property.
void RegisterComponent(lua::LuaState& state) {
  // CancelInvoke and IsInvoking are each registered in two forms, one with a method name and one
  // without, and each form calls the C++ overload with the same arguments. Changing one form
  // leaves the other as it is.
  lua::ClassBuilder<Component>(state, "Engine.Component")
      .Base<Object>()
      .PushAsRuntimeClass()
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform)
      .Property("enabled", &Component::enabled, &Component::SetEnabled)
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Property("tag",
                [](const Component& c) {
                  // A component without a game object reads as having an empty tag. The tag can
                  // only be read here; writing it goes through the game object's own property.
                  return c.gameObject() != nullptr ? c.gameObject()->tag() : std::string();
                })
      .Method("GetComponent",
              [](const Component& c, std::string type) { return c.gameObject()->GetComponent(type); })
      .Method("GetComponents",
              [](const Component& c, std::string type) { return c.gameObject()->GetComponents(type); })
      .Method(
          "GetComponentInChildren",
          [](const Component& c, std::string type, bool inactive) {
            // The search starts at the owning object, with the same default for the flag as on
            // GameObject.
            return c.gameObject()->GetComponentInChildren(type, inactive);
          },
          lua::Defaults(false))
      .Method(
          "GetComponentInParent",
          [](const Component& c, std::string type, bool inactive) {
            return c.gameObject()->GetComponentInParent(type, inactive);
          },
          lua::Defaults(false))
      .Method("Invoke", [](Component& c, std::string method, double seconds) { c.Invoke(method, seconds); })
      .Method("CancelInvoke", [](Component& c, std::string method) { c.CancelInvoke(method); })
      .Method("CancelInvoke", [](Component& c) { c.CancelInvoke(); })
      .Method("IsInvoking", [](const Component& c, std::string method) { return c.IsInvoking(method); })
      .Method("IsInvoking", [](const Component& c) { return c.IsInvoking(); })
      .Method(
          "SendMessage",
          [](Component& c, std::string method, MethodArgument argument) {
            // Must stay in step with GameObject's SendMessage: same default argument, same result
            // type.
            return static_cast<double>(c.gameObject()->SendMessage(method, std::move(argument)));
          },
          lua::Defaults(MethodArgument{}));
}

// Registers Transform on top of Component, so it also has the lookups and Invoke members
// registered there. Position, rotation and Euler angles come in a world and a local form, both
// writable; lossyScale, the three direction vectors and root can only be read.
void RegisterTransform(lua::LuaState& state) {
  // Assigning parent and calling SetParent take different C++ overloads: t.parent = p runs
  // SetParent(p), while a script's SetParent with p alone runs SetParent(p, true), and only the
  // method lets a script pass false. GetChild hands its index on unchanged, with no shift for
  // Lua's habit of counting from 1.
  lua::ClassBuilder<Transform>(state, "Engine.Transform")
      .Base<Component>()
      .Property("position", &Transform::position, &Transform::SetPosition)
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .Property("lossyScale", &Transform::lossyScale)
      .Property("right", &Transform::right)
      .Property("up", &Transform::up)
      .Property("forward", &Transform::forward)
      .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); })
      .Property("root", &Transform::root)
      .Property("childCount", [](const Transform& t) { return static_cast<double>(t.childCount()); })
      .Method(
          "SetParent", [](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); },
          lua::Defaults(true))
      .Method("GetChild", [](const Transform& t, std::size_t i) { return t.GetChild(i); })
      .Method("Find", [](const Transform& t, std::string path) { return t.Find(path); })
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("IsChildOf", &Transform::IsChildOf)
      .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
      .Method("TransformVector", &Transform::TransformVector)
      .Method("InverseTransformVector", &Transform::InverseTransformVector);
}

// Registers templates as read-only objects: their name and path have no setter, and Find returns a
// pointer to const. The template found can be passed to Engine.Object's Instantiate, which has an
// overload for it.
void RegisterTemplate(lua::LuaState& state) {
  // Find spells out its return type so that the result reaches the binding as a shared pointer to
  // a const template. The text form of a template named "Launch" is "ObjectTemplate Launch".
  lua::ClassBuilder<ObjectTemplate>(state, "Engine.ObjectTemplate")
      .Property("name", [](const ObjectTemplate& t) { return t.name(); })
      .Property("assetPath", [](const ObjectTemplate& t) { return t.assetPath(); })
      // A template registered with the engine under an asset path; nil when none.
      .StaticMethod("Find",
                    [](std::string path) -> TemplatePtr { return CurrentEngine().templates().Find(path); })
      .ToString([](const ObjectTemplate& t) { return "ObjectTemplate " + t.name(); });
}

// An asset loaded from a bundle; its bytes read empty once it is destroyed
// (its bundle unloaded with its objects).
void RegisterBundleAsset(lua::LuaState& state) {
  // Bytes are wrapped in lua::Bytes to keep them apart from text, which goes over as a string. The
  // accessor is called twice, for begin and for end, so both calls have to refer to the same
  // storage. Since a destroyed asset reads as empty bytes, isDestroyed is how a script tells it
  // from an asset that has none.
  lua::ClassBuilder<BundleAsset>(state, "Engine.BundleAsset")
      .Property("name", [](const BundleAsset& a) { return a.name(); })
      .Property("type", [](const BundleAsset& a) { return std::string(AssetTypeName(a.type())); })
      .Property("text", [](const BundleAsset& a) { return a.text(); })
      .Property("bytes", [](const BundleAsset& a) { return lua::Bytes(a.bytes().begin(), a.bytes().end()); })
      .Property("isDestroyed", [](const BundleAsset& a) { return a.isDestroyed(); })
      .ToString([](const BundleAsset& a) { return std::string(AssetTypeName(a.type())) + " " + a.name(); });
}

}  // namespace

// Bases are registered before the classes that name them: Object before GameObject and Component,
// Component before Transform. A new class belongs after its base. Parameter types are not held to
// this order, as Object's Instantiate already mentions Transform and ObjectTemplate.
void RegisterObjects(lua::LuaState& state) {
  RegisterObject(state);
  RegisterGameObject(state);
  RegisterComponent(state);
  RegisterTransform(state);
  RegisterTemplate(state);
  RegisterBundleAsset(state);
}

}  // namespace engine::lua_api
