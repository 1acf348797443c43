/*
 * Describes a playable dice scene as JSON and turns it into engine templates. Small helpers return
 * JSON fragments for meshes, faces, boxes and spawn points; the template functions nest these into
 * object trees and hand them to FromJson. Inside a tree, fields point at objects by "$ref" path,
 * while the scene names the other templates by asset path. BuildDiceScene ties it together: it
 * registers the templates, instantiates the scene under the given parent and returns its
 * controller.
 */
#include "scene/dice_scene_content.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"

namespace ZuFramework {

namespace {

using nlohmann::json;

// With zero or negative seconds the object is destroyed without a wait.
engine::Routine DestroyLater(engine::GameObject* object, float seconds) {
  if (seconds > 0) co_await engine::WaitForSeconds{seconds};
  engine::Destroy(object);
}

// Writes the geometry out in full, so the template carries its own mesh data: each vertex becomes
// an [x, y, z] triple that the triangle indices count into.
json MeshJson(const engine::Mesh& mesh) {
  json vertices = json::array();
  for (engine::Vector3 v : mesh.vertices()) vertices.push_back({v.x, v.y, v.z});
  return {{"name", mesh.name()}, {"vertices", vertices}, {"triangles", mesh.triangles()}};
}

std::shared_ptr<engine::ObjectTemplate> FromJson(const json& j, const char* path) {
  return engine::ObjectTemplate::FromJson(j.dump(), path);
}

// One child per face on the side the face's axis points out of.
json Faces() {
  // The 0.5 offsets put each child on the surface of the unit cube, and opposite faces add up to
  // 7. The pairs must agree with _diceNumMap in the roll controller: face 4 sits at +X here and
  // PositiveX maps to 4 there. If only one side changes, the die shows another number than the one
  // asked for.
  const std::pair<int, engine::Vector3> faces[] = {{4, {0.5f, 0, 0}}, {3, {-0.5f, 0, 0}},
                                                   {5, {0, 0.5f, 0}}, {2, {0, -0.5f, 0}},
                                                   {1, {0, 0, 0.5f}}, {6, {0, 0, -0.5f}}};
  json children = json::array();
  for (auto [face, at] : faces)
    children.push_back({{"name", DiceSceneContent::FaceName(face)}, {"position", {at.x, at.y, at.z}}});
  return children;
}

json FaceAnimations() {
  // json::array forces a list. The library turns a brace list made up only of pairs that start
  // with a string into an object.
  json states = json::array({{{"name", "Idle"}}});
  for (int face = 1; face <= 6; ++face) states.push_back({{"name", "Dice_Anim_" + std::to_string(face)}});
  return {{"layers", {{{"states", states}}}}};
}

// The box is centred on its position. The floor at y -0.5 with height 1 has its top at y 0, and a
// wall at 6.5 with thickness 1 begins at 6, where the 12 wide floor ends.
json Box(const char* name, engine::Vector3 at, engine::Vector3 size) {
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {size.x, size.y, size.z}}}}}}}};
}

json SpawnPoint(const char* name, engine::Vector3 at, engine::Vector3 initRotation) {
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"components",
           {{{"type", "DiceSpawnPoint"},
             {"fields",
              {{"throwForce", 250}, {"initRotation", {initRotation.x, initRotation.y, initRotation.z}}}}}}}};
}

json TemplateRef(const char* path) {
  return {{"$template", path}};
}

}  // namespace

void AutoDestroy::Start() {
  StartRoutine(DestroyLater(gameObject(), lifeTime));
}

namespace DiceSceneContent {

std::shared_ptr<const engine::Mesh> CubeMesh() {
  return engine::Mesh::Box({1, 1, 1}, "DiceBase");
}

std::string FaceName(int face) {
  return "Face_" + std::to_string(face);
}

std::shared_ptr<engine::ObjectTemplate> DieTemplate() {
  json body = {{"name", "Body"},
               {"components", {{{"type", "Animator"}, {"fields", {{"controller", FaceAnimations()}}}}}},
               {"children", Faces()}};
  // Hull and rigid body sit on Rig and the visible faces on Body below it, so the roll controller
  // can turn Body to show another face without touching the physics.
  json rig = {{"name", "Rig"},
              {"components",
               {{{"type", "Rigidbody"}},
                {{"type", "MeshCollider"}, {"fields", {{"sharedMesh", MeshJson(*CubeMesh())}}}},
                {{"type", "DiceRigidbody"}}}},
              {"children", {body}}};
  json die = {{"name", "Dice"},
              {"components",
               {{{"type", "DiceController"},
                 {"fields",
                  {{"rig", {{"$ref", "Rig"}}},
                   {"diceRig", {{"$ref", "Rig"}}},
                   {"diceBody", {{"$ref", "Rig/Body"}}}}}}}},
              {"children", {rig}}};
  return FromJson(die, kDiePath);
}

std::shared_ptr<engine::ObjectTemplate> SmokeTemplate() {
  return FromJson(
      {{"name", "Smoke"}, {"components", {{{"type", "AutoDestroy"}, {"fields", {{"lifeTime", 1}}}}}}},
      kSmokePath);
}

// Raised by 0.01 so that the sprite does not lie in the plane of the floor's top at y 0.
std::shared_ptr<engine::ObjectTemplate> ShadowTemplate() {
  json follow = {{"positionX", true}, {"positionZ", true},     {"scaleX", true},
                 {"scaleZ", true},    {"isChangeAlpha", true}, {"sprite", {{"$ref", ""}}}};
  return FromJson(
      {{"name", "Shadow"},
       {"position", {0, 0.01, 0}},
       {"components", {{{"type", "SpriteRenderer"}}, {{"type", "DiceFollow"}, {"fields", follow}}}}},
      kShadowPath);
}

std::shared_ptr<engine::ObjectTemplate> CollisionEffectTemplate() {
  return FromJson({{"name", "CollisionEffect"},
                   {"components", {{{"type", "AutoDestroy"}, {"fields", {{"lifeTime", 1}}}}}}},
                  kEffectPath);
}

std::shared_ptr<engine::ObjectTemplate> DiceSceneTemplate() {
  // Both meshes are the same unit cube under different names, so specMesh does not change how a
  // die tumbles in this scene.
  json controller = {{"dicePrefabs", {TemplateRef(kDiePath)}},
                     {"smokePrefab", TemplateRef(kSmokePath)},
                     {"shadowPrefab", TemplateRef(kShadowPath)},
                     {"collisionEffectPrefab", TemplateRef(kEffectPath)},
                     {"diceCamera", {{"$ref", "Camera"}}},
                     {"spawnPointsTrans", {{"$ref", "SpawnPoints"}}},
                     {"aniCurve", {{"keys", {{0, 0, 1, 1}, {1, 1, 1, 1}}}}},
                     {"baseMesh", MeshJson(*CubeMesh())},
                     {"specMesh", MeshJson(*engine::Mesh::Box({1, 1, 1}, "DiceSpecial"))}};
  // A walled tray: the floor is the only object named "Bottom".
  json children = {
      Box("Bottom", {0, -0.5f, 0}, {12, 1, 12}),
      Box("Wall", {0, 1.5f, 6.5f}, {14, 4, 1}),
      Box("Wall", {0, 1.5f, -6.5f}, {14, 4, 1}),
      Box("Wall", {6.5f, 1.5f, 0}, {1, 4, 14}),
      Box("Wall", {-6.5f, 1.5f, 0}, {1, 4, 14}),
      {{"name", "Camera"},
       {"position", {0, 12, -8}},
       {"rotation", {55, 0, 0}},
       {"components", {{{"type", "Camera"}}}}},
      {{"name", "SpawnPoints"},
       {"children",
        {SpawnPoint("Point_0", {-1, 2, -4}, {0, 0, 0}), SpawnPoint("Point_1", {1, 2, -4}, {0, 90, 0})}}},
      {{"name", "DiceSceneController"},
       {"components", {{{"type", "DiceSceneController"}, {"fields", controller}}}}}};
  return FromJson({{"name", "DiceScene"}, {"children", children}}, kScenePath);
}

void RegisterTemplates(engine::TemplateLibrary& library) {
  library.Register(kDiePath, DieTemplate());
  library.Register(kSmokePath, SmokeTemplate());
  library.Register(kShadowPath, ShadowTemplate());
  library.Register(kEffectPath, CollisionEffectTemplate());
  // Last, because its controller refers to the four above by path.
  library.Register(kScenePath, DiceSceneTemplate());
}

// Needs a current engine, since the library comes from it. The child looked up at the end must
// keep the name that DiceSceneTemplate gives it.
DiceSceneController* BuildDiceScene(engine::Transform* parent) {
  engine::TemplateLibrary& library = engine::Engine::Current()->templates();
  RegisterTemplates(library);
  engine::GameObject* scene = engine::Instantiate(*library.Find(kScenePath), parent);
  return scene->transform()->Find("DiceSceneController")->gameObject()->GetComponent<DiceSceneController>();
}

}  // namespace DiceSceneContent

}  // namespace ZuFramework
