// DiceSceneDevController: the dice test screen. It creates a dice scene from
// a template, hands its roll controller the templates and meshes under test,
// rolls random faces, replays the last roll and plays the face animations,
// and marks each die's first replayed collision with an effect.
//
//   dev->ReloadDiceScene2();          // the alternative scene
//   dev->SimAndPlay(true);            // random faces, tilted throws
//   dev->Play();                      // the last roll again
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/object_template.h"
#include "engine/ui/image.h"
#include "scene/dice_scene_controller.h"

namespace ZuFramework {

class DiceSceneDevController : public engine::Component {
 public:
  using TemplatePtr = std::shared_ptr<const engine::ObjectTemplate>;
  using MeshPtr = std::shared_ptr<const engine::Mesh>;

  static constexpr float kAnimationLead = 1.2f;  // face animations start this long before the replay ends

  TemplatePtr diceScenePrefab;   // created at start and by ReloadDiceScene
  TemplatePtr diceScenePrefab2;  // created by ReloadDiceScene2
  TemplatePtr smokePrefab;
  TemplatePtr shadowPrefab;
  MeshPtr baseMesh;
  MeshPtr specMesh;
  engine::Handle<ui::RawImage> raw;  // part of the test screen
  engine::Handle<engine::GameObject> _diceScene;
  engine::Handle<DiceSceneController> _controller;
  std::map<std::string, int> _diceCollisionTimes;  // 1 + collisions seen per die name

  void Start() override;

  void ReloadDiceScene();
  void ReloadDiceScene2();
  void CreateScene(const TemplatePtr& _diceScenePrefab);
  void OnCollisionCallback(DiceController* _diceController);
  void Play();
  void SimAndPlay(bool rand);
  void SimAndPlay2(bool rand);

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  static IZuLogger& s_logger();
  void Roll(bool rand, int count);
};

}  // namespace ZuFramework
