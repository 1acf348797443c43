// The dice test screen on the real engine: the scene it creates and what it
// hands over, collision counts and the first-collision effect per die, the
// counts restarting, and the face animations after a random roll.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "scene/dice_scene_dev_controller.h"
#include "scene/tests/dice_roll_fixture.h"

namespace dice_test {
namespace {

using ZuFramework::DiceSceneDevController;
namespace Content = ZuFramework::DiceSceneContent;

// Here the scene is made by the screen's component and not by Scene() of the base fixture, so the
// tests reach the controller and the dice through dev_.
class DiceTestScene : public DiceSceneTest {
 protected:
  // The order matters: templates are registered before Find looks them up, and the fields are
  // filled before the first tick, in which the screen starts and reads them. The controller it
  // creates starts one frame later, hence two ticks.
  void SetUp() override {
    Content::RegisterTemplates(engine_->templates());
    engine::GameObject* screen = engine::GameObject::Create("Screen");
    engine::GameObject* holder = engine::GameObject::Create("Dev");
    holder->transform()->SetParent(screen->transform());
    dev_ = holder->AddComponent<DiceSceneDevController>();
    dev_->diceScenePrefab = engine_->templates().Find(Content::kScenePath);
    dev_->smokePrefab = engine_->templates().Find(Content::kSmokePath);
    // The mesh names occur nowhere else, so a test can tell the handed-over meshes from the
    // scene's own.
    dev_->baseMesh = engine::Mesh::Box({1, 1, 1}, "BaseUnderTest");
    dev_->specMesh = engine::Mesh::Box({1, 1, 1}, "SpecUnderTest");
    engine_->Tick();  // the screen starts and makes the scene
    engine_->Tick();  // the scene's controller starts and makes the dice
  }
  // Looked up afresh at each call, because reloading the scene replaces the controller and its
  // dice.
  DiceSceneController* Controller() { return dev_->_controller.Get(); }
  DiceController* Die(int i) { return Controller()->_diceControllerList[i].Get(); }
  // Counts direct children with exactly this name. Effects are children of the controller, named
  // after their die.
  int Effects(const std::string& name) {
    int n = 0;
    for (engine::Transform* child : Controller()->transform()->children())
      n += child->gameObject()->name() == name;
    return n;
  }

  DiceSceneDevController* dev_ = nullptr;
};

TEST_F(DiceTestScene, TheCreatedSceneGetsWhatTheScreenHandsOver) {
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(dev_->_diceScene->transform()->parent(), dev_->transform()->parent())
      << "beside the screen's object";
  EXPECT_EQ(Controller()->baseMesh->name(), "BaseUnderTest");
  EXPECT_EQ(Controller()->specMesh->name(), "SpecUnderTest");
  EXPECT_EQ(Controller()->smokePrefab, dev_->smokePrefab);
  // SetUp leaves the screen's shadowPrefab unset, so this shows that a null is handed over too and
  // does not leave the scene's value in place.
  EXPECT_EQ(Controller()->shadowPrefab, nullptr) << "the screen's (empty) shadow replaces the scene's";
  EXPECT_EQ(Controller()->diceCamera->clearFlags(), engine::CameraClearFlags::Nothing);
  EXPECT_EQ(Controller()->_diceControllerList.size(), 2u) << "Init saw the handed-over values";

  // Kept only to compare addresses; the object is gone after the reload and must not be used
  // through this pointer.
  engine::GameObject* first = dev_->_diceScene.Get();
  dev_->ReloadDiceScene();
  engine_->Tick();
  EXPECT_NE(dev_->_diceScene.Get(), first);
  EXPECT_EQ(engine::GameObject::Find("DiceScene(Clone)"), dev_->_diceScene.Get()) << "the old scene is gone";
}

TEST_F(DiceTestScene, EachDieShowsAnEffectAtItsFirstCollisionOnly) {
  Controller()->OnDiceCollision(Die(0));
  Controller()->OnDiceCollision(Die(0));
  Controller()->OnDiceCollision(Die(1));
  EXPECT_EQ(Effects("Dice_0_Effect"), 1);
  EXPECT_EQ(Effects("Dice_1_Effect"), 1);
  // The newest effect is placed first among the children, so Dice_1's comes before the older one
  // of Dice_0.
  EXPECT_EQ(Controller()->transform()->GetChild(0)->gameObject()->name(), "Dice_1_Effect");
  // The stored number is one above the reported collisions: two for Dice_0 give 3, one for Dice_1
  // gives 2.
  EXPECT_EQ(dev_->_diceCollisionTimes.at("Dice_0"), 3);
  EXPECT_EQ(dev_->_diceCollisionTimes.at("Dice_1"), 2);

  dev_->Play();  // the counts start again
  EXPECT_TRUE(dev_->_diceCollisionTimes.empty());
  Controller()->OnDiceCollision(Die(0));
  // With the count cleared, this is a first collision again and adds a second effect. The earlier
  // one is still there, as no frame has run in between.
  EXPECT_EQ(Effects("Dice_0_Effect"), 2);

  dev_->SimAndPlay2(false);  // so does a new roll
  EXPECT_TRUE(dev_->_diceCollisionTimes.empty());
  Controller()->OnDiceCollision(Die(1));
  EXPECT_EQ(Effects("Dice_1_Effect"), 2);

  Controller()->collisionEffectPrefab = nullptr;  // without the template: only counted
  Controller()->OnDiceCollision(Die(0));
  Controller()->OnDiceCollision(Die(0));
  // The roll above emptied the counts, so two collisions give 3 again, while the effects stay at
  // the 2 already made.
  EXPECT_EQ(dev_->_diceCollisionTimes.at("Dice_0"), 3);
  EXPECT_EQ(Effects("Dice_0_Effect"), 2);
}

TEST_F(DiceTestScene, TheFaceAnimationsCome1Point2SecondsBeforeTheReplayEnds) {
  // Gives the name of the state on animator layer 0, which is what the checks compare with Idle.
  auto playing = [&](int die) {
    auto info = Die(die)->animator->GetCurrentAnimatorStateInfo(0);
    return info.name;
  };
  dev_->SimAndPlay(true);
  EXPECT_EQ(playing(0), "Idle") << "a replay longer than 1.2 s: later";
  ASSERT_TRUE(TickUntil([&] { return playing(0) != "Idle"; }));
  // rfind with position 0 can only match at the start, so a result of 0 means that the name begins
  // with the prefix. Which animation was drawn is left open.
  EXPECT_EQ(playing(0).rfind("Dice_Anim_", 0), 0u);
  EXPECT_EQ(playing(1).rfind("Dice_Anim_", 0), 0u);

  // A replay of 1.2 s or less: at once, inside the roll.
  Controller()->aniSpeed = 0.01f;
  // Both dice still show the first roll's animation. Without going back to Idle, the checks below
  // would pass even if the second roll started none.
  Die(0)->PlayAnimation("Idle");
  Die(1)->PlayAnimation("Idle");
  // Even a roll of 500 steps now replays in 500 * 0.02 * 0.01 = 0.1 s, below the 1.2 s lead, so
  // the animations start with no tick in between.
  dev_->SimAndPlay2(false);
  EXPECT_NE(playing(0), "Idle");
  EXPECT_NE(playing(1), "Idle");
}

TEST_F(DiceTestScene, OneSpawnPointRollsAndAnimatesOneDie) {
  // Works on a parsed copy of the scene's JSON, so the shared template keeps both of its points
  // for other tests.
  nlohmann::json scene = nlohmann::json::parse(Content::DiceSceneTemplate()->ToJson());
  for (auto& child : scene["children"])
    if (child["name"] == "SpawnPoints") child["children"].erase(1);
  auto single = engine::ObjectTemplate::FromJson(scene.dump(), "Assets/Dice/Prefabs/OnePoint.prefab");
  dev_->diceScenePrefab2 = single;
  dev_->ReloadDiceScene2();
  // One tick is enough here: the screen has already started in SetUp, and only the new controller
  // still has to start.
  engine_->Tick();
  ASSERT_EQ(Controller()->_diceControllerList.size(), 1u);
  // Makes the replay shorter than 1.2 s, so the animation can be checked right after the roll.
  Controller()->aniSpeed = 0.01f;
  dev_->SimAndPlay(false);
  EXPECT_EQ(Controller()->_dicePhysicAnims.size(), 1u);
  EXPECT_EQ(Die(0)->animator->GetCurrentAnimatorStateInfo(0).name.rfind("Dice_Anim_", 0), 0u);
  for (int i = 0; i < 5; ++i) dev_->SimAndPlay(false);  // the swap some rolls draw needs two points: skipped
}

}  // namespace
}  // namespace dice_test
