// GameEntry: the entry of the dice-board scene, a board that runs without the
// scripts. It holds the scene's parts, the board's path through the open
// regions, the coins and the save data; it opens regions (splicing their
// cells into the path and saving), rolls the dice for the dice button and
// hands taps on the board to the unlock objects.
//
//   GameEntry* entry = Zuvanti::Pgame::DiceBoardScene::Build();   // parts set, then entry->StartUp()
//   entry->StartJump();                   // one energy point: the camera returns, then the dice roll
//   entry->ChangeToRegion(2);             // region 2 opens and the save is written
//
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/ui/text.h"
#include "scene/dice_scene_controller.h"
#include "scene/map_region_object.h"
#include "scene/spawn_points_config.h"
#include "scene/user_data.h"
#include "touch/finger.h"

namespace Zuvanti::Pgame {

class CameraController;
class DiceButton;

class GameEntry : public engine::Component {
 public:
  static constexpr const char* kNotEnoughCoins = "金币不足";
  static constexpr float kTipsSeconds = 1.5f;
  static constexpr int kIgnoredTapLayer = 8;

  // The scene's entry; none until StartUp, and again once it is destroyed.
  static inline engine::Handle<GameEntry> Instance;

  GameEntry();

  // Set in the scene.
  engine::Handle<engine::Camera> UICamera;
  engine::Handle<DiceButton> diceBtn;
  engine::Handle<engine::GameObject> maskGo;
  engine::Handle<engine::Transform> TipTf;
  engine::Handle<ui::Text> coinNumText;
  engine::Handle<engine::GameObject> tips;
  engine::Handle<ui::Text> tipsText;
  engine::Handle<ZuFramework::DiceSceneController> diceSceneController;
  engine::Handle<engine::GameObject> diceScene;
  engine::Handle<CameraController> cameraController;
  std::map<std::int32_t, std::vector<SpawnPointsConfig>> spawnPointsCfgDic;
  std::vector<engine::Handle<MapRegionObject>> mapRegionObjList;  // region n is entry n - 1
  bool isJumping = false;
  std::int32_t curRegionIndex = 1;
  std::vector<std::int32_t> unlockRegionIndexList;

  // Run-time state.
  std::int32_t stepNum = 0;
  std::int32_t curGridIndex = 0;
  engine::Handle<MapJumpObject> curGridCell;
  std::vector<engine::Handle<MapJumpObject>> curGridList;
  std::vector<engine::Handle<MapJumpObject>> dungeonGridList;
  engine::RandomSource theRandom;  // seeded from the clock; tests seed it
  bool isAutoRoll = false;
  std::int32_t coinNum = 0;
  engine::RoutineHandle myCoroutine;
  std::vector<int> diceValueList;
  UserData myUserData;

  std::int32_t CoinNum() const { return coinNum; }
  std::int32_t EnergyNum() const { return myUserData.energyNum; }

  // The scene's start-up, once its parts are set: publishes Instance, reads
  // the save (saveFile: the default path when empty), opens the saved
  // regions without saving, lays the path through them, shows the counters.
  void StartUp(std::filesystem::path saveFile = {});

  void UpdateCoinNum(std::int32_t deltaValue);
  // The message tip with msg, hidden 1.5 s of game time later.
  void ShowTips(const std::string& msg);
  void ChangeToRegion(std::int32_t regionIndex);
  // Spends an energy point and, while energy remains, rolls once the camera
  // is back above the player.
  void StartJump();
  void StartAutoJump();
  void StopAutoJump();
  // Bound to the mask in the scene: leaves the automatic mode.
  void ClickMask();

  // Sets the dice up for the faces in diceValueList and rolls them; the
  // roll's length in seconds. std::out_of_range, before any die is touched,
  // when no set-up exists for that number of dice.
  float DoRollDice();
  // Splices region r's cells into the path (n: the regions opened before it).
  void MergeGrid(MapRegionObject& region, std::int32_t r, std::size_t n);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // A copy has the fields, not this entry's subscription or hide task.
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  static ZuFramework::IZuLogger& s_logger();
  void OnFingerTap(const touch::FingerPtr& finger);
  engine::Routine HideTipsLater();
  void Save();
  MapRegionObject* Region(std::int32_t regionIndex) const;
  // The path position of the cell where region r joins one of the first n
  // open regions; -1 when none does or the cell is not on the path.
  int JoinPosition(std::int32_t r, std::size_t n, bool start) const;
  int PathIndexOf(const MapJumpObject* cell) const;
  void RollAfterRecover();

  std::filesystem::path saveFile_;
  engine::EventToken tapToken_ = 0;  // 0: not listening
};

}  // namespace Zuvanti::Pgame
