/*
 * Keeps one dice scene at a time and drives rolls on the controller found inside it. CreateScene
 * drops the old scene, looks up the new controller and gives it the test assets and a collision
 * callback; a failure on the way leaves _controller empty, which Play and Roll test before using
 * it. Both of them clear _diceCollisionTimes first, so that the collisions reported in the replay
 * that follows are counted from the start again.
 */
#include "scene/dice_scene_dev_controller.h"

#include <vector>

#include "core/utility.h"
#include "engine/random.h"

namespace ZuFramework {

IZuLogger& DiceSceneDevController::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("DiceSceneDevController");
  return *logger;
}

std::unique_ptr<engine::Component> DiceSceneDevController::Clone() const {
  // The running scene, its controller and the collision counts are left out, so a copy begins
  // without them and creates its own scene in Start.
  auto copy = std::make_unique<DiceSceneDevController>();
  copy->diceScenePrefab = diceScenePrefab;
  copy->diceScenePrefab2 = diceScenePrefab2;
  copy->smokePrefab = smokePrefab;
  copy->shadowPrefab = shadowPrefab;
  copy->baseMesh = baseMesh;
  copy->specMesh = specMesh;
  copy->raw = raw;
  copy->SetEnabled(enabled());
  return copy;
}

void DiceSceneDevController::RemapReferences(const engine::CloneMap& map) {
  raw = map.Map(raw);
}

void DiceSceneDevController::Start() {
  CreateScene(diceScenePrefab);
}

void DiceSceneDevController::ReloadDiceScene() {
  CreateScene(diceScenePrefab);
}

void DiceSceneDevController::ReloadDiceScene2() {
  CreateScene(diceScenePrefab2);
}

void DiceSceneDevController::CreateScene(const TemplatePtr& _diceScenePrefab) {
  if (_diceScene) engine::Destroy(_diceScene.Get());
  _diceScene = nullptr;
  _controller = nullptr;
  if (!_diceScenePrefab) {
    s_logger().Warn("no dice scene template");
    return;
  }
  engine::GameObject* scene = engine::Instantiate(*_diceScenePrefab, transform()->parent());
  _diceScene = scene;
  engine::Transform* holder = scene->transform()->Find("DiceSceneController");
  DiceSceneController* controller =
      holder ? holder->gameObject()->GetComponent<DiceSceneController>() : nullptr;
  if (controller == nullptr) {
    s_logger().Error("the dice scene has no child \"DiceSceneController\" with its roll controller");
    return;
  }
  _controller = controller;
  controller->smokePrefab = smokePrefab;
  controller->baseMesh = baseMesh;
  controller->specMesh = specMesh;
  controller->shadowPrefab = shadowPrefab;
  // The dice are drawn over the test screen.
  if (controller->diceCamera) controller->diceCamera->SetClearFlags(engine::CameraClearFlags::Nothing);
  // The scene is created beside this object, not under it, so it can outlive this component; going
  // through a handle makes a late collision do nothing in that case.
  controller->_collisionCallback = [self =
                                        engine::Handle<DiceSceneDevController>(this)](DiceController* die) {
    if (self) self->OnCollisionCallback(die);
  };
}

void DiceSceneDevController::OnCollisionCallback(DiceController* _diceController) {
  const std::string name = _diceController->gameObject()->name();
  // a is the count before this hit: the first hit inserts 1, reads a = 1 and stores 2; the second
  // reads 2 and returns without an effect. Dice that share a name share one count.
  const int a = _diceCollisionTimes.try_emplace(name, 1).first->second;
  _diceCollisionTimes[name] = a + 1;
  if (a != 1 || !_controller || !_controller->collisionEffectPrefab) return;
  engine::GameObject* effect =
      engine::Instantiate(*_controller->collisionEffectPrefab, _controller->transform());
  effect->transform()->SetPosition(_diceController->transform()->position());
  effect->transform()->SetAsFirstSibling();
  effect->SetName(name + "_Effect");
}

void DiceSceneDevController::Play() {
  _diceCollisionTimes.clear();
  if (_controller) _controller->PlaySimAnim();
}

void DiceSceneDevController::SimAndPlay(bool rand) {
  // One value is drawn per spawn point, or two when there is no scene or no child of that name.
  engine::Transform* points = _diceScene ? _diceScene->transform()->Find("SpawnPoints") : nullptr;
  Roll(rand, points != nullptr ? static_cast<int>(points->childCount()) : 2);
}

void DiceSceneDevController::SimAndPlay2(bool rand) {
  Roll(rand, 2);
}

void DiceSceneDevController::Roll(bool rand, int count) {
  _diceCollisionTimes.clear();
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(engine::Random::RangeInt(1, 6));
  if (!_controller) return;
  const float t = _controller->SimAndPlay(rand, values);
  // The face animations of the values drawn (one spawn point: one name).
  std::vector<std::string> names;
  for (std::size_t i = 0; i < values.size() && i < 2; ++i)
    names.push_back("Dice_Anim_" + std::to_string(values[i]));
  // The delay is counted back from the replay length: t = 3 gives 1.8. The controller handle is
  // copied, so a scene created in the meantime does not receive the names drawn for this roll.
  Utility::DelayCall(
      [controller = _controller, names] {
        if (controller) controller->DicePlayAnimation(names);
      },
      t - kAnimationLead);
}

}  // namespace ZuFramework
