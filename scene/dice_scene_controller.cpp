/*
 * Rolls dice to numbers chosen beforehand: the physics run in full inside one call, and the
 * recording is replayed afterwards. RollDice places the dice on their spawn points and steps the
 * physics until they rest or the step limit is reached, storing a pose per step while floor
 * contacts add smoke and collision frames. PlaySimAnim compares the axis that ended on top with
 * the wanted one, turns the visible body to match, and starts the routine that applies the frames.
 * A generation counter ends a replay that was stopped or replaced from one of its own callbacks.
 */
#include "scene/dice_scene_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/rigidbody.h"
#include "lua/lua.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// x (single precision, widened) to the nearest whole number, halves to the
// even neighbour, held inside [lo, hi]; not a number reads as lo.
int RoundEven(float x, int lo = std::numeric_limits<int>::min(), int hi = std::numeric_limits<int>::max()) {
  const double rounded = std::nearbyint(static_cast<double>(x));  // the default mode rounds halves to even
  // Written as a negation because an ordered comparison with NaN is false, which sends NaN here as
  // well. Examples of the rounding: 2.5 gives 2 and 3.5 gives 4.
  if (!(rounded >= lo)) return lo;
  if (rounded > hi) return hi;
  return static_cast<int>(rounded);
}

int AxisSign(DiceAxisType axis) {
  switch (axis) {
    case DiceAxisType::PositiveX:
    case DiceAxisType::PositiveY:
    case DiceAxisType::PositiveZ:
      return 1;
    default:
      return -1;
  }
}

char AxisLetter(DiceAxisType axis) {
  switch (axis) {
    case DiceAxisType::PositiveX:
    case DiceAxisType::NegativeX:
      return 'X';
    case DiceAxisType::PositiveY:
    case DiceAxisType::NegativeY:
      return 'Y';
    default:
      return 'Z';
  }
}

// The Euler angles that turn the wanted half-axis onto the one on top,
// before the sign; r is drawn only for a half turn.
engine::Vector3 FlipAngles(char cur, char want) {
  // Equal letters mean opposite half-axes here, since FlipDiceToNum deals with equal axes itself.
  // Two different half turns bring the opposite face up, and the draw picks one; the && leaves the
  // random sequence untouched for quarter turns.
  const bool firstChoice = cur == want && engine::Random::RangeInt(1, 9) <= 4;
  switch (cur) {
    case 'Y':
      if (want == 'X') return {0, 0, 90};
      if (want == 'Z') return {-90, 0, 0};
      return firstChoice ? engine::Vector3{0, 0, 180} : engine::Vector3{180, 0, 0};
    case 'X':
      if (want == 'Y') return {0, 0, -90};
      if (want == 'Z') return {0, 90, 0};
      return firstChoice ? engine::Vector3{0, 0, 180} : engine::Vector3{0, 180, 0};
    default:
      if (want == 'Y') return {90, 0, 0};
      if (want == 'X') return {0, -90, 0};
      return firstChoice ? engine::Vector3{180, 0, 0} : engine::Vector3{0, 180, 0};
  }
}

// The last pose a recording holds, or null.
const DicePhysicAnimFrameTransform* LastPose(const DicePhysicAnim& anim) {
  for (auto it = anim.frames.rbegin(); it != anim.frames.rend(); ++it)
    if (auto* pose = dynamic_cast<const DicePhysicAnimFrameTransform*>(it->get())) return pose;
  return nullptr;
}

}  // namespace

// ----- frames

void DicePhysicAnimFrame::Excute(DiceSceneController&, DiceController&) {}

bool DicePhysicAnimFrame::BeginExcute() {
  if (_isExcute) return false;
  // Set before the frame does its work, so a callback that leads back to the same frame finds it
  // done.
  _isExcute = true;
  return true;
}

void DicePhysicAnimFrameTransform::Excute(DiceSceneController&, DiceController& diceController) {
  if (BeginExcute()) diceController.ApplyTransform(position, rotation);
}

void DicePhysicAnimFrameSmoke::Excute(DiceSceneController& sceneController, DiceController& diceController) {
  if (!BeginExcute()) return;
  // Reads the die's position during the replay, after the pose frame of the same step, which
  // stands ahead of the smoke in the list.
  sceneController.GenerateSmoke(
      diceController.transform()->position(),
      diceController.gameObject()->name() + "_Smoke[" + std::to_string(index) + "]");
}

void DicePhysicAnimFrameCollision::Excute(DiceSceneController& sceneController,
                                          DiceController& diceController) {
  if (BeginExcute()) sceneController.OnDiceCollision(&diceController);
}

// ----- the controller

IZuLogger& DiceSceneController::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("DiceSceneController");
  return *logger;
}

// Opposite half-axes add up to 7. ConvertNumToAxis and ConvertAxisToNum both read this one table,
// so the two directions cannot drift apart.
DiceSceneController::DiceSceneController()
    : _diceNumMap{{DiceAxisType::PositiveX, 4}, {DiceAxisType::NegativeX, 3}, {DiceAxisType::PositiveY, 5},
                  {DiceAxisType::NegativeY, 2}, {DiceAxisType::PositiveZ, 1}, {DiceAxisType::NegativeZ, 6}} {}

std::unique_ptr<engine::Component> DiceSceneController::Clone() const {
  // The scene's fields only: dice, recordings and callbacks belong to this instance.
  auto copy = std::make_unique<DiceSceneController>();
  copy->dicePrefabs = dicePrefabs;
  copy->smokePrefab = smokePrefab;
  copy->shadowPrefab = shadowPrefab;
  copy->collisionEffectPrefab = collisionEffectPrefab;
  copy->diceCamera = diceCamera;
  copy->collisionSoundPath = collisionSoundPath;
  copy->spawnPointsTrans = spawnPointsTrans;
  copy->aniSpeed = aniSpeed;
  copy->aniCurve = aniCurve;
  copy->gravityY = gravityY;
  copy->baseMesh = baseMesh;
  copy->specMesh = specMesh;
  copy->MinRandRotation = MinRandRotation;
  copy->MaxRandRotation = MaxRandRotation;
  copy->diceSkinId = diceSkinId;
  copy->SetEnabled(enabled());
  return copy;
}

// After Clone these two still point into the source scene; the map swaps in their cloned
// counterparts.
void DiceSceneController::RemapReferences(const engine::CloneMap& map) {
  diceCamera = map.Map(diceCamera);
  spawnPointsTrans = map.Map(spawnPointsTrans);
}

void DiceSceneController::Start() {
  Init();
}

void DiceSceneController::Init() {
  ZU_DCHECK_MAIN_THREAD();
  _spawnPoints.clear();
  if (spawnPointsTrans) {
    for (std::size_t i = 0; i < spawnPointsTrans->childCount(); ++i) {
      auto* point = spawnPointsTrans->GetChild(i)->gameObject()->GetComponent<DiceSpawnPoint>();
      if (point == nullptr) {
        s_logger().Warn("spawn point container child " + std::to_string(i) + " has no DiceSpawnPoint");
        continue;
      }
      // Goes by the child's place in the container, so the second child is the one that may get
      // specMesh, even when the first was skipped for having no DiceSpawnPoint.
      point->canChangeMesh = i == 1;
      _spawnPoints.emplace_back(point);
    }
  }
  if (dicePrefabs.empty() && !_spawnPoints.empty()) s_logger().Warn("no die templates: no dice are made");
  std::size_t t = 0;
  for (std::size_t i = 0; i < _spawnPoints.size() && !dicePrefabs.empty(); ++i) {
    const TemplatePtr& dieTemplate = dicePrefabs[t];
    t = (t + 1) % dicePrefabs.size();
    if (!dieTemplate) continue;
    engine::GameObject* object = engine::Instantiate(*dieTemplate, transform());
    object->SetName("Dice_" + std::to_string(i));
    object->transform()->SetPosition(_spawnPoints[i]->transform()->position());
    object->transform()->SetRotation(engine::Quaternion::Euler(_spawnPoints[i]->initRotation));
    auto* die = object->GetComponent<DiceController>();
    if (die == nullptr) {
      s_logger().Error("die template \"" + dieTemplate->name() + "\" has no DiceController");
      continue;
    }
    _diceControllerList.emplace_back(die);
    die->SetColliderEnable(false);
    // The callback keeps a handle instead of a bare this, because a die may report a contact after
    // the controller is gone.
    die->SetHitBottomCallback([self = engine::Handle<DiceSceneController>(this)](DiceController* d) {
      if (self) self->OnDiceHitBottom(d);
    });
  }
}

DiceSpawnPoint* DiceSceneController::SpawnPointAt(std::size_t i) const {
  return i < _spawnPoints.size() ? _spawnPoints[i].Get() : nullptr;
}

void DiceSceneController::SetDiceShadow() {
  if (!shadowPrefab || _diceShadowList.size() == _diceControllerList.size()) return;
  for (auto& shadow : _diceShadowList)
    if (shadow) engine::Destroy(shadow->gameObject());
  _diceShadowList.clear();
  for (auto& die : _diceControllerList) {
    engine::GameObject* object = engine::Instantiate(*shadowPrefab, transform());
    auto* follow = object->GetComponent<DiceFollow>();
    if (follow != nullptr && die) follow->target = die->transform();
    // Stored even when null, so that the two lists keep equal lengths and the next roll does not
    // build the shadows again.
    _diceShadowList.emplace_back(follow);
  }
}

void DiceSceneController::ExchangeSpawnPoint() {
  SwapDiceSpawnPoints(*_spawnPoints[0], *_spawnPoints[1]);
}

void DiceSceneController::ResetDiceState() {
  for (std::size_t i = 0; i < _spawnPoints.size() && i < _diceControllerList.size(); ++i) {
    DiceController* die = _diceControllerList[i].Get();
    DiceSpawnPoint* point = _spawnPoints[i].Get();
    if (die == nullptr || point == nullptr) continue;
    die->Reset();
    die->transform()->SetPosition(point->transform()->position());
    die->transform()->SetRotation(engine::Quaternion::Euler(point->initRotation));
  }
}

// Works out the whole roll before returning: it sets up the scene, simulates and records, then
// restores the start poses and schedules the replay. The wanted numbers do not steer the physics;
// they are kept with the recording and come into play in FlipDiceToNum.
float DiceSceneController::RollDice(const std::vector<int>& rollNum, bool rand,
                                    lua::LuaFunctionPtr normalcallback, lua::LuaFunctionPtr dustcallback,
                                    bool isSpec, bool exchangeParam, float disappearTime) {
  ZU_DCHECK_MAIN_THREAD();
  if (exchangeParam && (!SpawnPointAt(0) || !SpawnPointAt(1))) {
    s_logger().Warn("RollDice: the swap needs two spawn points; the points stay");
    exchangeParam = false;
  }
  // With automatic stepping off, the dice advance through the Simulate calls below, so each
  // physics step has its recorded pose.
  engine::Physics::SetAutoSimulation(false);
  engine::Physics::SetGravity({0, -gravityY, 0});
  // Swapped before the meshes are chosen and the dice placed, since both read the points.
  if (exchangeParam) ExchangeSpawnPoint();
  for (std::size_t i = 0; i < _diceControllerList.size(); ++i) {
    DiceController* die = _diceControllerList[i].Get();
    if (die == nullptr) continue;
    auto* hull = die->rig ? die->rig->gameObject()->GetComponent<engine::MeshCollider>() : nullptr;
    die->SetColliderEnable(true);
    DiceSpawnPoint* point = SpawnPointAt(i);
    if (hull != nullptr)
      hull->SetSharedMesh(isSpec && point != nullptr && point->canChangeMesh ? specMesh : baseMesh);
  }
  // Replaced callbacks are dropped without a call.
  _normalCallback = std::move(normalcallback);
  _dustCallback = std::move(dustcallback);
  _disappearTime = disappearTime;
  // An earlier replay must end before the dice are placed, or it would go on moving them.
  StopSimAnim();
  ResetDiceState();
  SetDiceShadow();

  const float dt = static_cast<float>(engine::Time::fixedDeltaTime());
  const int maxSteps = RoundEven(kSimulatedSeconds / dt);
  _dicePhysicAnims.clear();
  // Die k flies from spawn point k; a missing point ends the list there.
  for (std::size_t k = 0; k < _diceControllerList.size() && k < rollNum.size() && SpawnPointAt(k); ++k) {
    DiceController* die = _diceControllerList[k].Get();
    // A number that is on no face is not refused: 9 becomes PositiveY, which shows face 5.
    _dicePhysicAnims.emplace_back(die, ConvertNumToAxis(rollNum[k]));
    _spawnPoints[k]->isShooted = false;
    // remainTime counts down from the delay in simulated time. With a step of 0.02, a delay of
    // 0.05 reads 0.05, 0.03, 0.01, -0.01, so the throw comes at step 3.
    _spawnPoints[k]->remainTime = _spawnPoints[k]->delay;
    if (die != nullptr && die->rig) {
      die->rig->SetVelocity(engine::Vector3::zero());
      die->rig->SetAngularVelocity(engine::Vector3::zero());
    }
  }

  int step = 0;
  bool rest = false;
  // Each pass records the pose first and simulates afterwards, so a contact during Simulate is
  // filed under the pose just stored. At least one step runs, and delayed dice are recorded while
  // they wait.
  do {
    for (std::size_t k = 0; k < _dicePhysicAnims.size(); ++k) {
      DiceSpawnPoint& point = *_spawnPoints[k];
      DiceController* die = _dicePhysicAnims[k].diceController.Get();
      if (die != nullptr && !point.isShooted && point.remainTime <= 0) ThrowDice(*die, point, rand);
      if (die != nullptr && die->rig) {
        auto pose =
            std::make_unique<DicePhysicAnimFrameTransform>(die->rig->position(), die->rig->rotation());
        pose->SetIndex(step);
        _dicePhysicAnims[k].frames.push_back(std::move(pose));
      }
      point.remainTime -= dt;
    }
    ++step;
    engine::Physics::Simulate(dt);
    rest = IsDiceStop();
  } while (step < maxSteps && !rest);

  for (DicePhysicAnim& anim : _dicePhysicAnims) {
    DiceController* die = anim.diceController.Get();
    if (die == nullptr || !die->rig) continue;
    // At the cut-off the replay ends on the last recorded pose, so that pose
    // decides the face; at rest the pose after the last step does.
    const DicePhysicAnimFrameTransform* last = LastPose(anim);
    anim.lastAxisType = !rest && last != nullptr ? GetTopSurfaceNum(last->rotation)
                                                 : GetTopSurfaceNum(*die->rig->transform());
  }
  ResetDiceState();
  Invoke("PlaySimAnim", kReplayDelay);
  // Example: 150 steps of 0.02 with aniSpeed 2 give 6 seconds, so a larger aniSpeed means a slower
  // replay. The replay delay, the disappear time and the passes added by smoke and collision
  // frames are not counted in.
  return dt * static_cast<float>(step) * aniSpeed;
}

void DiceSceneController::ThrowDice(DiceController& die, DiceSpawnPoint& point, bool rand) {
  point.isShooted = true;
  engine::Vector3 dir = point.transform()->forward().normalized();
  if (rand) {
    // Drawn in this order: x, then y, then z.
    const float rx = engine::Random::Range(MinRandRotation.x, MaxRandRotation.x);
    const float ry = engine::Random::Range(MinRandRotation.y, MaxRandRotation.y);
    const float rz = engine::Random::Range(MinRandRotation.z, MaxRandRotation.z);
    // The die is turned only to read the direction off its forward axis. Its rotation is then
    // overwritten with initRotation, so the random angles change the flight and not the starting
    // pose.
    die.transform()->SetRotation(
        engine::Quaternion::Euler(point.transform()->eulerAngles() + engine::Vector3{rx, ry, rz}));
    dir = die.transform()->forward().normalized();
  }
  die.transform()->SetRotation(engine::Quaternion::Euler(point.initRotation));
  if (!die.rig) return;
  die.rig->AddForce(dir * point.throwForce);
  die.rig->SetAngularVelocity(point.angular.normalized() * point.angularForce);
}

// A die that still waits for its throw may lie still, so an unthrown point counts as moving;
// otherwise the simulation could end before a delayed throw.
bool DiceSceneController::IsDiceStop() const {
  for (std::size_t k = 0; k < _diceControllerList.size() && k < _dicePhysicAnims.size(); ++k) {
    const DiceController* die = _diceControllerList[k].Get();
    const DiceSpawnPoint* point = SpawnPointAt(k);
    if ((die != nullptr && !die->IsStop()) || (point != nullptr && !point->isShooted)) return false;
  }
  return true;
}

DiceAxisType DiceSceneController::GetTopSurfaceNum(const engine::Transform& trans) {
  return GetTopSurfaceNum(trans.rotation());
}

// The y part of each rotated local axis tells how upright it is: the largest size picks the axis,
// its sign the half on top. With no rotation up.y is 1 and the others are 0, giving PositiveY; a
// turn of 90 about Z lifts right.y to 1 and gives PositiveX.
DiceAxisType DiceSceneController::GetTopSurfaceNum(engine::Quaternion rotation) {
  const engine::Vector3 right = rotation * engine::Vector3::right();
  const engine::Vector3 up = rotation * engine::Vector3::up();
  const engine::Vector3 forward = rotation * engine::Vector3::forward();
  const float a = std::abs(right.y), b = std::abs(up.y), c = std::abs(forward.y);
  if (a > b && a > c) return right.y > 0 ? DiceAxisType::PositiveX : DiceAxisType::NegativeX;
  if (b > a && b > c) return up.y > 0 ? DiceAxisType::PositiveY : DiceAxisType::NegativeY;
  return forward.y > 0 ? DiceAxisType::PositiveZ : DiceAxisType::NegativeZ;
}

// Reached through the callback set in Init. A contact takes the index of the newest frame, so a
// touch after pose 7 is stored as smoke 7 and collision 7, and a second touch in that step gets 7
// too. A die outside the current recording is ignored.
void DiceSceneController::OnDiceHitBottom(DiceController* diceController) {
  auto anim = std::find_if(_dicePhysicAnims.begin(), _dicePhysicAnims.end(),
                           [&](const DicePhysicAnim& a) { return a.diceController.Get() == diceController; });
  if (anim == _dicePhysicAnims.end()) return;
  const int i = anim->frames.empty() ? 0 : anim->frames.back()->index;
  anim->frames.push_back(std::make_unique<DicePhysicAnimFrameSmoke>());
  anim->frames.back()->SetIndex(i);
  anim->frames.push_back(std::make_unique<DicePhysicAnimFrameCollision>());
  anim->frames.back()->SetIndex(i);
}

// Turns only the visible body, so the recorded motion stays as it was while another face lands on
// top. Example: the recording ends on PositiveY and 4 is wanted, which is PositiveX; the body gets
// 90 about Z, which carries X to where Y was. For 3, NegativeX, the sign makes it -90.
void DiceSceneController::FlipDiceToNum(DiceController& diceController, DiceAxisType curTopAxis,
                                        DiceAxisType wantToBeTopAxis) {
  if (!diceController.diceBody) return;
  if (curTopAxis == wantToBeTopAxis) {
    diceController.diceBody->SetLocalRotation(engine::Quaternion::identity());
    return;
  }
  const float sign = static_cast<float>(AxisSign(curTopAxis) * AxisSign(wantToBeTopAxis));
  const engine::Vector3 e = FlipAngles(AxisLetter(curTopAxis), AxisLetter(wantToBeTopAxis));
  diceController.diceBody->SetLocalRotation(engine::Quaternion::Euler(e * sign));
}

// ----- replay

void DiceSceneController::PlaySimAnim() {
  ZU_DCHECK_MAIN_THREAD();
  StopSimAnim();
  _curSimAnimIndex = 0;
  ResetDiceState();
  for (DicePhysicAnim& anim : _dicePhysicAnims) {
    // A replay shows the whole roll again, also when it ran before.
    for (auto& frame : anim.frames) frame->_isExcute = false;
    if (DiceController* die = anim.diceController.Get())
      FlipDiceToNum(*die, anim.lastAxisType, anim.wantToBeAxisType);
  }
  // Taken after StopSimAnim has raised it. A further change during StartRoutine means that the
  // returned handle is out of date and must not be stored.
  const std::uint64_t generation = replayGeneration_;
  engine::RoutineHandle handle = StartRoutine(DoPlaySimAnim());
  // An empty recording may have ended the roll (and started another) inside the start.
  if (generation == replayGeneration_) _diceAnimCoroutine = handle;
}

void DiceSceneController::StopSimAnim() {
  // Raised before the early return, because a replay may be in its first pass with its handle not
  // stored yet; the counter is what ends that one.
  ++replayGeneration_;
  if (!_diceAnimCoroutine) return;
  engine::RoutineHandle running = std::move(_diceAnimCoroutine);
  _diceAnimCoroutine = {};
  StopRoutine(running);
}

engine::Routine DiceSceneController::DoPlaySimAnim() {
  const std::uint64_t generation = replayGeneration_;
  if (_dicePhysicAnims.empty()) {
    NormalCallBack();
    co_return;
  }
  const int n0 = static_cast<int>(_dicePhysicAnims[0].frames.size());
  // The first die's frame count sets the pace for the rest. With n0 100, aniSpeed 2 and a linear
  // curve there are 200 passes; pass 50 gives v 0.25 and f 25.
  const int totalFrameCount = RoundEven(aniSpeed * static_cast<float>(n0));
  while (_curSimAnimIndex < totalFrameCount) {
    const std::size_t count = _dicePhysicAnims.size();
    for (std::size_t r = 0; r < count; ++r) {
      const float v =
          aniCurve.Evaluate(static_cast<float>(_curSimAnimIndex) / static_cast<float>(totalFrameCount));
      const int f =
          RoundEven(v * static_cast<float>(n0), 0, static_cast<int>(_dicePhysicAnims[r].frames.size()));
      // Smoke and collision frames push later poses back, so the frames of step f lie at position
      // f or beyond. After one touch in step 3 the list reads pose 0 to 3, smoke 3, collision 3,
      // pose 4: for f 4 the search starts at the smoke, passes over two frames and runs the pose
      // at position 6.
      for (std::size_t pos = static_cast<std::size_t>(f); pos < _dicePhysicAnims[r].frames.size(); ++pos) {
        DicePhysicAnimFrame& frame = *_dicePhysicAnims[r].frames[pos];
        // Indices do not fall along the list, so nothing for f can follow.
        if (frame.index > f) break;
        DiceController* die = _dicePhysicAnims[r].diceController.Get();
        if (frame.index != f || die == nullptr) continue;
        // Neighbouring passes may arrive at the same f; BeginExcute keeps the frame from doing its
        // work twice.
        ExcuteFrame(frame, *die);
        // A callback that stopped the replay or rolled again ends it here.
        if (generation != replayGeneration_) co_return;
      }
    }
    ++_curSimAnimIndex;
    co_await engine::WaitForFixedUpdate{};
  }
  // A negative time leaves the dice where the replay ended; zero or more sends them back to their
  // spawn points after the wait.
  if (_disappearTime >= 0) {
    co_await engine::WaitForSeconds{_disappearTime};
    _disappearTime = 0;
    ResetDiceState();
  }
  // Cleared before the callback: a new roll started there calls StopSimAnim, which must not stop
  // this routine while it is still running.
  _diceAnimCoroutine = {};
  for (auto& die : _diceControllerList)
    if (die) die->SetColliderEnable(false);
  NormalCallBack();
}

void DiceSceneController::ExcuteFrame(DicePhysicAnimFrame& frame, DiceController& diceController) {
  frame.Excute(*this, diceController);
  // Only the first smoke frame of a roll reports dust. The callback is taken out before the call,
  // so a roll started inside it can store its own without losing it.
  if (dynamic_cast<DicePhysicAnimFrameSmoke*>(&frame) != nullptr && _dustCallback) {
    lua::LuaFunctionPtr dust = std::move(_dustCallback);
    _dustCallback = nullptr;
    dust->Call();
  }
}

void DiceSceneController::NormalCallBack() {
  if (!_normalCallback) return;
  // Taken out first: the callback may start the next roll, which stores its own.
  lua::LuaFunctionPtr callback = std::move(_normalCallback);
  _normalCallback = nullptr;
  callback->Call();
}

// Cuts the replay short but still reports the end of the roll, so a caller waiting for the normal
// callback gets it.
void DiceSceneController::PlayDiceHideAnim() {
  StopSimAnim();
  ResetDiceState();
  NormalCallBack();
}

// ----- the other members

float DiceSceneController::SimAndPlay(bool rand, std::optional<std::vector<int>> _rollNum) {
  std::vector<int> values;
  if (_rollNum) {
    values = std::move(*_rollNum);
  } else {
    for (std::size_t i = 0; i < _diceControllerList.size(); ++i)
      values.push_back(engine::Random::RangeInt(1, 6));
  }
  const bool isSpec = engine::Random::RangeInt(0, 9) > 5;
  const bool exchange = engine::Random::RangeInt(0, 9) > 5;
  return RollDice(values, rand, nullptr, nullptr, isSpec, exchange, 0);
}

float DiceSceneController::LuaRollDice(const lua::LuaTable& diceValueList, lua::LuaFunctionPtr normalcallback,
                                       lua::LuaFunctionPtr dustcallback, bool isSpec, bool exchangeParam) {
  return LuaRollDiceNew(diceValueList, true, std::move(normalcallback), std::move(dustcallback), isSpec,
                        exchangeParam, 0);
}

float DiceSceneController::LuaRollDiceNew(const lua::LuaTable& diceValueList, bool rand,
                                          lua::LuaFunctionPtr normalcallback,
                                          lua::LuaFunctionPtr dustcallback, bool isSpec, bool exchangeParam,
                                          float disappearTime) {
  std::vector<int> values;
  // The values are parsed before RollDice is called, so a bad one throws while the current roll is
  // still untouched.
  for (const std::string& text : ArrayTexts(diceValueList)) values.push_back(ParseFaceValue(text));
  return RollDice(values, rand, std::move(normalcallback), std::move(dustcallback), isSpec, exchangeParam,
                  disappearTime);
}

std::vector<std::string> DiceSceneController::ArrayTexts(const lua::LuaTable& table) {
  lua_State* L = table.state();
  if (L == nullptr) throw std::logic_error("the value table was released");
  std::vector<std::string> texts;
  table.Push(L);  // Stack: table
  const int n = static_cast<int>(lua_objlen(L, -1));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);  // Stack: table, value
    // Branching on the real type keeps both 3 and "3" usable, while nil, tables and the like turn
    // into their type names, which ParseFaceValue then refuses.
    switch (lua_type(L, -1)) {
      case LUA_TNUMBER: {
        // The shortest form that reads back: 3 is "3", 2.5 is "2.5".
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, lua_tonumber(L, -1));
        texts.emplace_back(buffer, ec == std::errc() ? end : buffer);
        break;
      }
      case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        texts.emplace_back(s, len);
        break;
      }
      case LUA_TBOOLEAN:
        texts.emplace_back(lua_toboolean(L, -1) ? "true" : "false");
        break;
      default:
        texts.emplace_back(luaL_typename(L, -1));
    }
    lua_pop(L, 1);  // Stack: table
  }
  lua_pop(L, 1);  // Stack: (empty)
  return texts;
}

int DiceSceneController::ParseFaceValue(const std::string& text) {
  // A decimal whole number: optional blanks around it, an optional sign.
  std::string_view s = text;
  const std::size_t begin = s.find_first_not_of(" \t\r\n");
  s = begin == std::string_view::npos ? std::string_view()
                                      : s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
  // from_chars takes a minus but no plus, so the plus is removed by hand. Without the second check
  // "+-3" would be read as -3.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') s = {};
  }
  int value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be used up: for "2.5" the parse stops at the point and the value is
  // refused, as is a number too large for int. Whether the number is on a face is not checked
  // here.
  if (!s.empty() && ec == std::errc() && ptr == s.data() + s.size()) return value;
  throw std::invalid_argument("dice value \"" + text + "\" is not a whole number");
}

void DiceSceneController::DicePlayAnimation(const std::vector<std::string>& animationNames) {
  // Names go to dice by position; surplus names or dice are left alone.
  for (std::size_t i = 0; i < animationNames.size() && i < _diceControllerList.size(); ++i)
    if (DiceController* die = _diceControllerList[i].Get()) die->PlayAnimation(animationNames[i]);
}

void DiceSceneController::DicePlayAnimation(const lua::LuaTable& animationNames) {
  DicePlayAnimation(ArrayTexts(animationNames));
}

void DiceSceneController::SetCollisionCallback(lua::LuaFunctionPtr _callback) {
  _luaCollisionCallback = std::move(_callback);
}

// Kept beside the Lua callback, not in its place; OnDiceCollision calls both, Lua first.
void DiceSceneController::SetCollisionCallback(std::function<void(DiceController*)> _callback) {
  _collisionCallback = std::move(_callback);
}

DiceAxisType DiceSceneController::ConvertNumToAxis(int num) const {
  for (auto [axis, face] : _diceNumMap)
    if (face == num) return axis;
  return DiceAxisType::PositiveY;
}

int DiceSceneController::ConvertAxisToNum(DiceAxisType axisType) const {
  for (auto [axis, face] : _diceNumMap)
    if (axis == axisType) return face;
  throw std::out_of_range("no face for the axis " + std::to_string(static_cast<int>(axisType)));
}

void DiceSceneController::GenerateSmoke(engine::Vector3 position, const std::string& name) {
  if (!smokePrefab) return;
  // The smoke hangs under the controller and not under the die, so it stays put while the die
  // moves on.
  engine::GameObject* smoke = engine::Instantiate(*smokePrefab, transform());
  smoke->transform()->SetPosition(position);
  smoke->transform()->SetAsFirstSibling();
  smoke->SetName(name);
}

void DiceSceneController::OnDiceCollision(DiceController* diceController) {
  // Copies: a callback may replace itself.
  if (lua::LuaFunctionPtr luaCallback = _luaCollisionCallback)
    luaCallback->Call(static_cast<engine::Component*>(diceController));
  // Read after the Lua call, so a callback set from there already counts for this collision.
  if (auto callback = _collisionCallback) callback(diceController);
}

}  // namespace ZuFramework
