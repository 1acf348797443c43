// The physics, camera, sprite and animation classes for the scripts:
// Engine.Physics, Engine.Rigidbody, Engine.Collider and its box, sphere and
// mesh forms, Engine.Mesh, Engine.Camera, Engine.SpriteRenderer, Engine.Animator, and the
// tables Engine.RigidbodyConstraints and Engine.CameraClearFlags.
#include <string>
#include <utility>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/lua/lua_api_parts.h"
#include "engine/lua/lua_values.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/particle_system.h"
#include "engine/physics.h"
#include "engine/rigidbody.h"
#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/texture.h"
#include "lua/class_builder.h"

namespace engine::lua_api {

namespace {

// name = number pairs at the dotted path.
void NumberTable(lua::LuaState& state, const char* path,
                 std::initializer_list<std::pair<const char*, int>> entries) {
  // Works on the raw Lua stack, so each push needs its matching pop; the notes on the right give
  // the stack after each call. The result is an ordinary Lua table, and a name listed twice would
  // keep its last value.
  lua_State* L = state.L();
  lua_newtable(L);  // Stack: table
  for (auto [name, value] : entries) {
    lua_pushnumber(L, value);   // Stack: table, number
    // The table is at -2 because the number just pushed sits on top of it. lua_setfield pops that
    // number, which leaves the table on top for the next round.
    lua_setfield(L, -2, name);  // Stack: table
  }
  state.SetGlobalFromTop(path);  // Stack: (empty)
}

// Registers the simulation settings, the rigid body and its table of constraints. Physics has
// static members only, so scripts use it through the class and need no instance.
void RegisterPhysics(lua::LuaState& state) {
  lua::ClassBuilder<Physics>(state, "Engine.Physics")
      .StaticProperty("autoSimulation", &Physics::autoSimulation, &Physics::SetAutoSimulation)
      .StaticProperty("gravity", &Physics::gravity, &Physics::SetGravity)
      .StaticMethod("Simulate", &Physics::Simulate);
  // Constraints cross the border as a plain integer, because scripts have no enum type. The getter
  // and setter cast to and from the same enum that fills Engine.RigidbodyConstraints, so a value
  // taken from that table means the same on both sides.
  lua::ClassBuilder<Rigidbody>(state, "Engine.Rigidbody")
      .Base<Component>()
      .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
      .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
      .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity)
      .Property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::SetMaxAngularVelocity)
      .Property(
          "constraints", [](const Rigidbody& r) { return static_cast<int>(r.constraints()); },
          [](Rigidbody& r, int c) { r.SetConstraints(static_cast<RigidbodyConstraints>(c)); })
      .Property("position", &Rigidbody::position, &Rigidbody::SetPosition)
      .Property("rotation", &Rigidbody::rotation, &Rigidbody::SetRotation)
      .Method("AddForce", &Rigidbody::AddForce)
      .Method("IsSleeping", &Rigidbody::IsSleeping)
      .Method("WakeUp", &Rigidbody::WakeUp);
  // Apart from None, the numbers are cast from the enum, so they follow it when its values change.
  // A new enumerator still has to be added here by hand to be visible to scripts.
  NumberTable(state, "Engine.RigidbodyConstraints",
              {{"None", 0},
               {"FreezePositionX", static_cast<int>(RigidbodyConstraints::FreezePositionX)},
               {"FreezePositionY", static_cast<int>(RigidbodyConstraints::FreezePositionY)},
               {"FreezePositionZ", static_cast<int>(RigidbodyConstraints::FreezePositionZ)},
               {"FreezeRotationX", static_cast<int>(RigidbodyConstraints::FreezeRotationX)},
               {"FreezeRotationY", static_cast<int>(RigidbodyConstraints::FreezeRotationY)},
               {"FreezeRotationZ", static_cast<int>(RigidbodyConstraints::FreezeRotationZ)},
               {"FreezePosition", static_cast<int>(RigidbodyConstraints::FreezePosition)},
               {"FreezeRotation", static_cast<int>(RigidbodyConstraints::FreezeRotation)},
               {"FreezeAll", static_cast<int>(RigidbodyConstraints::FreezeAll)}});
}

// Registers the common collider class first, then the box, sphere and mesh forms that name it as
// their base and so share isTrigger and attachedRigidbody. The attached body can only be read.
void RegisterColliders(lua::LuaState& state) {
  lua::ClassBuilder<Collider>(state, "Engine.Collider")
      .Base<Component>()
      .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
      .Property("attachedRigidbody", &Collider::attachedRigidbody);
  lua::ClassBuilder<BoxCollider>(state, "Engine.BoxCollider")
      .Base<Collider>()
      .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
      .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
  lua::ClassBuilder<SphereCollider>(state, "Engine.SphereCollider")
      .Base<Collider>()
      .Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
      .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
  // Both reading and writing sharedMesh are offered, which is what lets a script hand a mesh from
  // one collider to another; the Mesh class below gives scripts nothing but its name.
  lua::ClassBuilder<MeshCollider>(state, "Engine.MeshCollider")
      .Base<Collider>()
      .Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::SetSharedMesh);
  // Meshes are shared and read-only: scripts hand them from one field to another.
  lua::ClassBuilder<Mesh>(state, "Engine.Mesh")
      .Property("name", [](const Mesh& m) { return m.name(); })
      .ToString([](const Mesh& m) { return "Mesh " + m.name(); });
}

// Registers the camera with its clear flags, and also the sprite renderer and the text label. The
// main camera and the two clip planes have getters only.
void RegisterCamera(lua::LuaState& state) {
  lua::ClassBuilder<Camera>(state, "Engine.Camera")
      .Base<Component>()
      .StaticProperty("main", &Camera::main)
      .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
      .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
      .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
      .Property("nearClipPlane", &Camera::nearClipPlane)
      .Property("farClipPlane", &Camera::farClipPlane)
      .Property("depth", &Camera::depth, &Camera::SetDepth)
      .Property(
          "clearFlags", [](const Camera& c) { return static_cast<int>(c.clearFlags()); },
          [](Camera& c, int flags) {
            // A cast to an enum checks nothing, so the range is tested here: 1 and 4 pass, 0 and 5
            // throw. The test comes before the setter, so a refused value leaves the camera as it
            // was.
            if (flags < 1 || flags > 4) throw std::invalid_argument("Camera.clearFlags is 1 to 4");
            c.SetClearFlags(static_cast<CameraClearFlags>(flags));
          })
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint);
  // These numbers are written out rather than cast from CameraClearFlags, so they must be kept
  // equal to the enum's values and inside the range that the clearFlags setter accepts. A fifth
  // flag would mean changing all three places.
  NumberTable(state, "Engine.CameraClearFlags",
              {{"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});
  lua::ClassBuilder<SpriteRenderer>(state, "Engine.SpriteRenderer")
      .Base<Component>()
      .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor);
  // The setter takes its own copy of the string and moves it on into SetText.
  lua::ClassBuilder<TextLabel>(state, "Engine.TextLabel")
      .Base<Component>()
      .Property("text", &TextLabel::text, [](TextLabel& t, std::string text) { t.SetText(std::move(text)); });
}

// Registers materials, render textures and the renderers. Material and RenderTexture name no base
// class, so Engine.Object's members are not registered for them; the two particle classes and
// MeshRenderer build on Component.
void RegisterRenderers(lua::LuaState& state) {
  // Color is reachable in two ways: the color property uses the overloads without a name, GetColor
  // and SetColor those with a property name. PropertyToID returns an identifier, but the other
  // methods registered here take the name, not that identifier.
  lua::ClassBuilder<Material>(state, "Engine.Material")
      .Property("name", [](const Material& m) { return m.name(); })
      .Property(
          "color", [](const Material& m) { return m.color(); }, [](Material& m, Color c) { m.SetColor(c); })
      .StaticMethod("PropertyToID", [](std::string name) { return Material::PropertyToID(name); })
      .Method("HasProperty", [](const Material& m, std::string name) { return m.HasProperty(name); })
      .Method("GetColor", [](const Material& m, std::string name) { return m.GetColor(name); })
      .Method("SetColor", [](Material& m, std::string name, Color c) { m.SetColor(name, c); });
  lua::ClassBuilder<RenderTexture>(state, "Engine.RenderTexture")
      .Property("width", [](const RenderTexture& t) { return t.width(); })
      .Property("height", [](const RenderTexture& t) { return t.height(); })
      .Method("Release", [](RenderTexture& t) { t.Release(); });
  // The material can be read but not replaced; a script changes its look through the members of
  // the Material it gets.
  lua::ClassBuilder<MeshRenderer>(state, "Engine.MeshRenderer")
      .Base<Component>()
      .Property("material", [](const MeshRenderer& r) { return r.material(); });
  lua::ClassBuilder<ParticleSystem>(state, "Engine.ParticleSystem")
      .Base<Component>()
      .Property("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
      .Method("Play", [](ParticleSystem& p) { p.Play(); })
      .Method("Stop", [](ParticleSystem& p) { p.Stop(); });
  // The drawing order belongs to this separate component and not to ParticleSystem, so a script
  // has to look up the renderer to change it.
  lua::ClassBuilder<ParticleSystemRenderer>(state, "Engine.ParticleSystemRenderer")
      .Base<Component>()
      .Property("sortingOrder", &ParticleSystemRenderer::sortingOrder,
                &ParticleSystemRenderer::SetSortingOrder);
}

void RegisterAnimator(lua::LuaState& state) {
  // Defaults fill the trailing parameters: a script's Play with "Run" calls Play("Run", -1,
  // kFromStart), and with "Run" and 0 it still gets kFromStart as the time. Bools can be set and
  // read back, triggers only set and reset.
  lua::ClassBuilder<Animator>(state, "Engine.Animator")
      .Base<Component>()
      .Property("speed", &Animator::speed, &Animator::SetSpeed)
      .Method(
          "Play", [](Animator& a, std::string name, int layer, float time) { a.Play(name, layer, time); },
          lua::Defaults(-1, Animator::kFromStart))
      .Method("SetBool", [](Animator& a, std::string name, bool value) { a.SetBool(name, value); })
      .Method("GetBool", [](const Animator& a, std::string name) { return a.GetBool(name); })
      .Method("SetTrigger", [](Animator& a, std::string name) { a.SetTrigger(name); })
      .Method("ResetTrigger", [](Animator& a, std::string name) { a.ResetTrigger(name); });
}

}  // namespace

// Component must already be registered when this runs, since most classes here build on it;
// RegisterLuaApi sees to that by calling RegisterObjects first. The five calls do not depend on
// each other's order, because the one base registered here, Collider, is in the same function as
// the classes that use it.
void RegisterScene(lua::LuaState& state) {
  RegisterPhysics(state);
  RegisterColliders(state);
  RegisterCamera(state);
  RegisterAnimator(state);
  RegisterRenderers(state);
}

}  // namespace engine::lua_api
