// DiceSceneController: a dice roll that looks physical and still lands on
// faces decided beforehand. RollDice throws the dice from their spawn points,
// steps the physics world by hand inside the call until they rest (or 10 s of
// simulated time), records every pose and floor touch, and 0.2 s later
// replays the recording one recorded step per engine fixed step, with each
// visual body turned so the wanted face ends on top.
//
//   float seconds = controller->RollDice({3, 4}, true, onEnd, onDust, false, false, 0);
//   controller->SetCollisionCallback([](ZuFramework::DiceController* die) { ... });
//
// Main thread only. Script callbacks are called directly: an error raised in
// one reaches the caller (in the replay it ends the replay, and the engine
// logs it).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/zu_logger.h"
#include "engine/animation_curve.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/mesh.h"
#include "engine/object_template.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"
#include "scene/dice_controller.h"
#include "scene/dice_follow.h"
#include "scene/dice_physic_anim.h"
#include "scene/dice_spawn_point.h"

namespace ZuFramework {

class DiceSceneController : public engine::Component {
 public:
  using TemplatePtr = std::shared_ptr<const engine::ObjectTemplate>;
  using MeshPtr = std::shared_ptr<const engine::Mesh>;

  static constexpr float kReplayDelay = 0.2f;     // seconds of game time before the replay starts
  static constexpr float kSimulatedSeconds = 10;  // the longest simulated roll

  DiceSceneController();

  // Set in the scene; the scripts read and write them too.
  std::vector<TemplatePtr> dicePrefabs;  // used in turn
  TemplatePtr smokePrefab;               // none: no smoke
  TemplatePtr shadowPrefab;              // carries a DiceFollow; none: no shadows
  TemplatePtr collisionEffectPrefab;     // for the dice test scene
  engine::Handle<engine::Camera> diceCamera;
  std::string collisionSoundPath = "Assets/Audio/Board/OneDicePlay";
  engine::Handle<engine::Transform> spawnPointsTrans;  // its children carry the spawn points
  float aniSpeed = 1;                                  // replay ticks per recorded frame
  engine::AnimationCurve aniCurve;                     // replay progress to recording position
  float gravityY = 9.81f;
  MeshPtr baseMesh;
  MeshPtr specMesh;
  engine::Vector3 MinRandRotation{-5, -5, -5};  // degrees
  engine::Vector3 MaxRandRotation{5, 5, 5};
  std::string diceSkinId;

  // Axis to face, in the order it is searched.
  std::vector<std::pair<DiceAxisType, int>> _diceNumMap;
  std::vector<engine::Handle<DiceSpawnPoint>> _spawnPoints;
  std::vector<engine::Handle<DiceController>> _diceControllerList;
  std::vector<DicePhysicAnim> _dicePhysicAnims;  // recording k belongs to die k
  std::vector<engine::Handle<DiceFollow>> _diceShadowList;
  engine::RoutineHandle _diceAnimCoroutine;
  lua::LuaFunctionPtr _normalCallback;
  lua::LuaFunctionPtr _dustCallback;
  float _disappearTime = 0;  // negative: the dice stay where they landed
  lua::LuaFunctionPtr _luaCollisionCallback;
  std::function<void(DiceController*)> _collisionCallback;
  int _curSimAnimIndex = 0;

  void Start() override;

  // Builds the spawn-point list and one die per spawn point. Expects one call.
  void Init();
  // Simulates and records the roll, schedules the replay; returns the
  // replay's length in seconds (dt x steps x aniSpeed).
  float RollDice(const std::vector<int>& rollNum, bool rand, lua::LuaFunctionPtr normalcallback,
                 lua::LuaFunctionPtr dustcallback, bool isSpec, bool exchangeParam, float disappearTime);
  // The table forms: each array entry's text must be a decimal whole number
  // (std::invalid_argument otherwise, before anything is rolled).
  float LuaRollDice(const lua::LuaTable& diceValueList, lua::LuaFunctionPtr normalcallback,
                    lua::LuaFunctionPtr dustcallback, bool isSpec, bool exchangeParam);
  float LuaRollDiceNew(const lua::LuaTable& diceValueList, bool rand, lua::LuaFunctionPtr normalcallback,
                       lua::LuaFunctionPtr dustcallback, bool isSpec, bool exchangeParam,
                       float disappearTime);
  // A random roll without callbacks; without values, one from 1 to 6 per die.
  float SimAndPlay(bool rand, std::optional<std::vector<int>> _rollNum);

  void PlaySimAnim();
  void StopSimAnim();
  void PlayDiceHideAnim();
  void ResetDiceState();
  void DicePlayAnimation(const std::vector<std::string>& animationNames);
  void DicePlayAnimation(const lua::LuaTable& animationNames);
  void SetCollisionCallback(lua::LuaFunctionPtr _callback);
  void SetCollisionCallback(std::function<void(DiceController*)> _callback);
  DiceAxisType ConvertNumToAxis(int num) const;
  // std::out_of_range for a value outside the six axes.
  int ConvertAxisToNum(DiceAxisType axisType) const;
  void GenerateSmoke(engine::Vector3 position, const std::string& name);
  void OnDiceCollision(DiceController* diceController);
  void NormalCallBack();

  // The steps of a roll and its replay.
  void SetDiceShadow();
  void ExchangeSpawnPoint();
  bool IsDiceStop() const;
  static DiceAxisType GetTopSurfaceNum(const engine::Transform& trans);
  static DiceAxisType GetTopSurfaceNum(engine::Quaternion rotation);
  void FlipDiceToNum(DiceController& diceController, DiceAxisType curTopAxis, DiceAxisType wantToBeTopAxis);
  void ExcuteFrame(DicePhysicAnimFrame& frame, DiceController& diceController);
  void OnDiceHitBottom(DiceController* diceController);

  // The text of every entry of a script table's array part, in order (a
  // whole number reads "3"), and the face value one such text names.
  static std::vector<std::string> ArrayTexts(const lua::LuaTable& table);
  static int ParseFaceValue(const std::string& text);

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  static IZuLogger& s_logger();

  engine::Routine DoPlaySimAnim();
  void ThrowDice(DiceController& die, DiceSpawnPoint& point, bool rand);
  DiceSpawnPoint* SpawnPointAt(std::size_t i) const;

  // Raised by every stop, so a replay whose callback started another roll
  // or replay stops reading the recordings at once.
  std::uint64_t replayGeneration_ = 0;
};

}  // namespace ZuFramework
