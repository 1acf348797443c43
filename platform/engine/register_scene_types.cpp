#include "engine/register_scene_types.h"

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "di/type_registry.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/camera_render_data.h"
#include "engine/collider.h"
#include "engine/collision.h"
#include "engine/component_type.h"
#include "engine/line_renderer.h"
#include "engine/material.h"
#include "engine/mesh_filter.h"
#include "engine/particle_system.h"
#include "engine/rigidbody.h"
#include "engine/sprite_renderer.h"
#include "engine/text_label.h"

namespace engine::detail {

namespace {

template <class C>
void ColliderFields(ComponentType& type) {
  type.CustomField<C>(
      "isTrigger", [](C& c, const FieldValue& v) { c.SetIsTrigger(v.As<bool>()); },
      [](const C& c, const FieldOutput& out) { return out.Encode(c.isTrigger()); });
}

ComponentType RigidbodyType() {
  return ComponentType::Of<Rigidbody>()
      .CustomField<Rigidbody>(
          "mass", [](Rigidbody& r, const FieldValue& v) { r.SetMass(v.As<float>()); },
          [](const Rigidbody& r, const FieldOutput& out) { return out.Encode(r.mass()); })
      .CustomField<Rigidbody>(
          "maxAngularVelocity",
          [](Rigidbody& r, const FieldValue& v) { r.SetMaxAngularVelocity(v.As<float>()); },
          [](const Rigidbody& r, const FieldOutput& out) { return out.Encode(r.maxAngularVelocity()); })
      .CustomField<Rigidbody>(
          "constraints",
          [](Rigidbody& r, const FieldValue& v) { r.SetConstraints(v.As<RigidbodyConstraints>()); },
          [](const Rigidbody& r, const FieldOutput& out) { return out.Encode(r.constraints()); });
}

ComponentType BoxType() {
  ComponentType type = ComponentType::Of<BoxCollider>();
  ColliderFields<BoxCollider>(type);
  return type
      .CustomField<BoxCollider>(
          "center", [](BoxCollider& c, const FieldValue& v) { c.SetCenter(v.As<Vector3>()); },
          [](const BoxCollider& c, const FieldOutput& out) { return out.Encode(c.center()); })
      .CustomField<BoxCollider>(
          "size", [](BoxCollider& c, const FieldValue& v) { c.SetSize(v.As<Vector3>()); },
          [](const BoxCollider& c, const FieldOutput& out) { return out.Encode(c.size()); });
}

ComponentType SphereType() {
  ComponentType type = ComponentType::Of<SphereCollider>();
  ColliderFields<SphereCollider>(type);
  return type
      .CustomField<SphereCollider>(
          "center", [](SphereCollider& c, const FieldValue& v) { c.SetCenter(v.As<Vector3>()); },
          [](const SphereCollider& c, const FieldOutput& out) { return out.Encode(c.center()); })
      .CustomField<SphereCollider>(
          "radius", [](SphereCollider& c, const FieldValue& v) { c.SetRadius(v.As<float>()); },
          [](const SphereCollider& c, const FieldOutput& out) { return out.Encode(c.radius()); });
}

ComponentType MeshType() {
  ComponentType type = ComponentType::Of<MeshCollider>();
  ColliderFields<MeshCollider>(type);
  return type.CustomField<MeshCollider>(
      "sharedMesh",
      [](MeshCollider& c, const FieldValue& v) { c.SetSharedMesh(v.As<std::shared_ptr<const Mesh>>()); },
      [](const MeshCollider& c, const FieldOutput& out) { return out.Encode(c.sharedMesh()); });
}

ComponentType CameraType() {
  return ComponentType::Of<Camera>()
      .CustomField<Camera>(
          "fieldOfView", [](Camera& c, const FieldValue& v) { c.SetFieldOfView(v.As<float>()); },
          [](const Camera& c, const FieldOutput& out) { return out.Encode(c.fieldOfView()); })
      .CustomField<Camera>(
          "orthographic", [](Camera& c, const FieldValue& v) { c.SetOrthographic(v.As<bool>()); },
          [](const Camera& c, const FieldOutput& out) { return out.Encode(c.orthographic()); })
      .CustomField<Camera>(
          "orthographicSize", [](Camera& c, const FieldValue& v) { c.SetOrthographicSize(v.As<float>()); },
          [](const Camera& c, const FieldOutput& out) { return out.Encode(c.orthographicSize()); })
      .CustomField<Camera>(
          "nearClipPlane",
          [](Camera& c, const FieldValue& v) { c.SetClipPlanes(v.As<float>(), c.farClipPlane()); },
          [](const Camera& c, const FieldOutput& out) { return out.Encode(c.nearClipPlane()); })
      .CustomField<Camera>(
          "farClipPlane",
          [](Camera& c, const FieldValue& v) { c.SetClipPlanes(c.nearClipPlane(), v.As<float>()); },
          [](const Camera& c, const FieldOutput& out) { return out.Encode(c.farClipPlane()); })
      .CustomField<Camera>(
          "depth", [](Camera& c, const FieldValue& v) { c.SetDepth(v.As<float>()); },
          [](const Camera& c, const FieldOutput& out) { return out.Encode(c.depth()); })
      .CustomField<Camera>(
          "clearFlags", [](Camera& c, const FieldValue& v) { c.SetClearFlags(v.As<CameraClearFlags>()); },
          [](const Camera& c, const FieldOutput& out) { return out.Encode(c.clearFlags()); });
}

// The main module's fields by their own names.
ComponentType ParticleSystemType() {
  return ComponentType::Of<ParticleSystem>()
      .CustomField<ParticleSystem>(
          "startLifetime",
          [](ParticleSystem& p, const FieldValue& v) { p.main().startLifetime = v.As<float>(); },
          [](const ParticleSystem& p, const FieldOutput& out) { return out.Encode(p.main().startLifetime); })
      .CustomField<ParticleSystem>(
          "duration", [](ParticleSystem& p, const FieldValue& v) { p.main().duration = v.As<float>(); },
          [](const ParticleSystem& p, const FieldOutput& out) { return out.Encode(p.main().duration); })
      .CustomField<ParticleSystem>(
          "loop", [](ParticleSystem& p, const FieldValue& v) { p.main().loop = v.As<bool>(); },
          [](const ParticleSystem& p, const FieldOutput& out) { return out.Encode(p.main().loop); })
      .CustomField<ParticleSystem>(
          "startColor", [](ParticleSystem& p, const FieldValue& v) { p.main().startColor = v.As<Color>(); },
          [](const ParticleSystem& p, const FieldOutput& out) { return out.Encode(p.main().startColor); });
}

ComponentType AnimatorType() {
  return ComponentType::Of<Animator>()
      .CustomField<Animator>(
          "controller",
          [](Animator& a, const FieldValue& v) {
            if (v.json().is_null()) return a.SetController(nullptr);
            try {
              a.SetController(AnimatorController::FromJson(v.json()));
            } catch (const std::invalid_argument& e) {
              v.Fail(std::string("an animator controller (") + e.what() + ")");
            }
          },
          [](const Animator& a, const FieldOutput&) {
            return a.controller() ? a.controller()->ToJson() : nlohmann::json(nullptr);
          })
      .CustomField<Animator>(
          "speed", [](Animator& a, const FieldValue& v) { a.SetSpeed(v.As<float>()); },
          [](const Animator& a, const FieldOutput& out) { return out.Encode(a.speed()); });
}

}  // namespace

void RegisterSceneComponentTypes(di::ModuleInfo& m) {
  constexpr const char* ns = "Engine";
  m.Class<Rigidbody>("Rigidbody", ns).Base<Component>().Attribute(RigidbodyType());
  m.Class<Collider>("Collider", ns).Base<Component>().NoFactory();
  m.Class<BoxCollider>("BoxCollider", ns).Base<Collider>().Attribute(BoxType());
  m.Class<SphereCollider>("SphereCollider", ns).Base<Collider>().Attribute(SphereType());
  m.Class<MeshCollider>("MeshCollider", ns).Base<Collider>().Attribute(MeshType());
  m.Class<Collider2D>("Collider2D", ns)
      .Base<Component>()
      .Attribute(ComponentType::Of<Collider2D>().CustomField<Collider2D>(
          "isTrigger", [](Collider2D& c, const FieldValue& v) { c.SetIsTrigger(v.As<bool>()); },
          [](const Collider2D& c, const FieldOutput& out) { return out.Encode(c.isTrigger()); }));
  m.Class<Camera>("Camera", ns).Base<Component>().Attribute(CameraType());
  m.Class<SpriteRenderer>("SpriteRenderer", ns)
      .Base<Component>()
      .Attribute(ComponentType::Of<SpriteRenderer>().CustomField<SpriteRenderer>(
          "color", [](SpriteRenderer& s, const FieldValue& v) { s.SetColor(v.As<Color>()); },
          [](const SpriteRenderer& s, const FieldOutput& out) { return out.Encode(s.color()); }));
  m.Class<Animator>("Animator", ns).Base<Component>().Attribute(AnimatorType());
  m.Class<Renderer>("Renderer", ns).Base<Component>().NoFactory();
  m.Class<MeshRenderer>("MeshRenderer", ns)
      .Base<Renderer>()
      .Attribute(ComponentType::Of<MeshRenderer>().CustomField<MeshRenderer>(
          "lightmapIndex", [](MeshRenderer& r, const FieldValue& v) { r.SetLightmapIndex(v.As<int>()); },
          [](const MeshRenderer& r, const FieldOutput& out) { return out.Encode(r.lightmapIndex()); }));
  m.Class<MeshFilter>("MeshFilter", ns).Base<Component>().Attribute(ComponentType::Of<MeshFilter>());
  m.Class<LineRenderer>("LineRenderer", ns).Base<Component>().Attribute(ComponentType::Of<LineRenderer>());
  m.Class<ParticleSystem>("ParticleSystem", ns).Base<Component>().Attribute(ParticleSystemType());
  m.Class<ParticleSystemRenderer>("ParticleSystemRenderer", ns)
      .Base<Renderer>()
      .Attribute(ComponentType::Of<ParticleSystemRenderer>().CustomField<ParticleSystemRenderer>(
          "sortingOrder",
          [](ParticleSystemRenderer& r, const FieldValue& v) { r.SetSortingOrder(v.As<int>()); },
          [](const ParticleSystemRenderer& r, const FieldOutput& out) {
            return out.Encode(r.sortingOrder());
          }));
  m.Class<TextLabel>("TextLabel", ns)
      .Base<Component>()
      .Attribute(ComponentType::Of<TextLabel>().CustomField<TextLabel>(
          "text", [](TextLabel& t, const FieldValue& v) { t.SetText(v.As<std::string>()); },
          [](const TextLabel& t, const FieldOutput& out) { return out.Encode(t.text()); }));
  m.Class<CameraRenderData>("CameraRenderData", ns)
      .Base<Component>()
      .Attribute(ComponentType::Of<CameraRenderData>().Field("renderType", &CameraRenderData::renderType));
}

}  // namespace engine::detail
