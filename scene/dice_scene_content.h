// DiceSceneContent: a ready-made dice scene as object templates, for tests,
// tools and scenes that need dice without authored content: a tray whose
// floor is named "Bottom", two spawn points, two cube dice (root with
// DiceController; rigid-body object with body, hull and DiceRigidbody; visual
// body with one child per face and an animation player), a smoke that
// removes itself, a shadow, a linear replay curve, and the test scene template.
//
//   ZuFramework::DiceSceneContent::RegisterTemplates(engine.templates());
//   auto* controller = ZuFramework::DiceSceneContent::BuildDiceScene();   // starts next frame
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/mesh.h"
#include "engine/object_template.h"
#include "engine/transform.h"
#include "scene/dice_scene_controller.h"

namespace ZuFramework {

// Destroys its object lifeTime seconds of game time after it starts (the smoke).
class AutoDestroy : public engine::Component {
 public:
  float lifeTime = 1;
  void Start() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

namespace DiceSceneContent {

constexpr const char* kDiePath = "Assets/Dice/Prefabs/Dice.prefab";
constexpr const char* kSmokePath = "Assets/Dice/Prefabs/Smoke.prefab";
constexpr const char* kShadowPath = "Assets/Dice/Prefabs/Shadow.prefab";
constexpr const char* kEffectPath = "Assets/Dice/Prefabs/CollisionEffect.prefab";
constexpr const char* kScenePath = "Assets/Dice/Prefabs/DiceScene.prefab";

// A unit cube centred on the origin, the dice's collision mesh.
std::shared_ptr<const engine::Mesh> CubeMesh();
// The face child of the visual body for a face value: "Face_<n>".
std::string FaceName(int face);

std::shared_ptr<engine::ObjectTemplate> DieTemplate();
std::shared_ptr<engine::ObjectTemplate> SmokeTemplate();
std::shared_ptr<engine::ObjectTemplate> ShadowTemplate();
std::shared_ptr<engine::ObjectTemplate> CollisionEffectTemplate();
// The tray, the camera, "SpawnPoints" with two points and the child
// "DiceSceneController" with the roll controller; its templates by asset
// path, so RegisterTemplates must run first.
std::shared_ptr<engine::ObjectTemplate> DiceSceneTemplate();

// Registers the five templates under their asset paths.
void RegisterTemplates(engine::TemplateLibrary& library);
// Registers the templates and makes the scene under parent; its controller
// makes the dice when it starts (at the next frame).
DiceSceneController* BuildDiceScene(engine::Transform* parent = nullptr);

}  // namespace DiceSceneContent

}  // namespace ZuFramework
