/*
 * Restores the dice board from the save, keeps the open regions' cells joined in one path, turns
 * energy into dice rolls and passes finger taps to board objects. StartUp and ChangeToRegion share
 * the same opening steps: the regions already open hear of the new one, it unlocks, and MergeGrid
 * splices its cells into curGridList unless it is a dungeon. A roll runs from StartJump through
 * the camera's Recover to RollAfterRecover and DoRollDice, and a delayed call then sets isJumping.
 * Coins and energy change in myUserData at once but reach the disk only through Save, which
 * ChangeToRegion calls last.
 */
#include "scene/game_entry.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "core/utility.h"
#include "engine/physics.h"
#include "engine/quaternion.h"
#include "scene/camera_controller.h"
#include "scene/dice_button.h"
#include "scene/dice_spawn_point.h"
#include "scene/grid_mgr.h"
#include "tasks/main_thread_check.h"
#include "touch/gestures.h"

namespace Zuvanti::Pgame {

namespace {

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Replaces the handles in place, so order and length stay the same; mapRegionObjList depends on
// that because a region's number is its position.
template <class T>
void RemapAll(std::vector<engine::Handle<T>>& handles, const engine::CloneMap& map) {
  for (auto& handle : handles) handle = map.Map(handle);
}

}  // namespace

ZuFramework::IZuLogger& GameEntry::s_logger() {
  // Built on the first call and held for the rest of the program, which keeps the returned
  // reference valid.
  static const std::shared_ptr<ZuFramework::ZuLogger> logger =
      ZuFramework::ZuLogger::GetZuLogger("GameEntry");
  return *logger;
}

GameEntry::GameEntry() : theRandom(ClockSeed()) {}

void GameEntry::StartUp(std::filesystem::path saveFile) {
  ZU_DCHECK_MAIN_THREAD();
  Instance = this;
  // The resolved path is kept because Save writes back to the same file.
  saveFile_ = saveFile.empty() ? UserDataFile::DefaultPath() : std::move(saveFile);
  myUserData = UserDataFile::Read(saveFile_);
  coinNum = myUserData.coinNum;
  GridMgr::Instance()->gridGroupRecordDic.clear();  // counts of an earlier board are not this one's

  unlockRegionIndexList.clear();
  // Unknown regions are logged and dropped, and a repeated index keeps its first place: on a board
  // of three regions, 1, 7, 2, 1 becomes 1, 2.
  for (std::int32_t index : myUserData.unlockRegionList) {
    if (Region(index) == nullptr) {
      s_logger().Error("the save names region " + std::to_string(index) + ", which this board does not have");
      continue;
    }
    if (std::find(unlockRegionIndexList.begin(), unlockRegionIndexList.end(), index) ==
        unlockRegionIndexList.end())
      unlockRegionIndexList.push_back(index);
  }
  // The cleaned list replaces the loaded one in memory only; the file keeps its old content until
  // the next Save.
  myUserData.unlockRegionList = unlockRegionIndexList;

  // The saved regions open as they did when they were opened one by one,
  // with the whole list known, so unlock objects of open regions stay hidden.
  curGridList.clear();
  dungeonGridList.clear();
  for (std::size_t i = 0; i < unlockRegionIndexList.size(); ++i) {
    const std::int32_t index = unlockRegionIndexList[i];
    // Each region hears of those opened after it: for 1, 2, 3, region 1 hears of 2 and 3, and
    // region 2 of 3. Region's result is used unchecked because the loop above dropped the indexes
    // it cannot resolve.
    for (std::size_t u = 0; u < i; ++u) Region(unlockRegionIndexList[u])->UpdateRegionChange(index);
    MapRegionObject* region = Region(index);
    region->UnlockRegion();
    // Dungeon cells stay off the main path in a list of their own, which a later dungeon replaces.
    // The first region in the list supplies the path that later regions are spliced into.
    if (region->regionType == MapRegionType::Dungeon) {
      dungeonGridList = region->GetJumpObjList();
    } else if (i == 0) {
      curGridList = region->GetJumpObjList();
    } else {
      // Passes i and not the list's size: the list is already complete here, and the join may be
      // looked for only in regions opened before this one.
      MergeGrid(*region, index, i);
    }
  }
  if (!unlockRegionIndexList.empty()) curRegionIndex = unlockRegionIndexList.back();
  curGridIndex = 0;
  curGridCell = curGridList.empty() ? engine::Handle<MapJumpObject>() : curGridList.front();

  // A change of 0 leaves the amount alone but puts it on the label.
  UpdateCoinNum(0);
  if (diceBtn) diceBtn->UpdateEnergyText(myUserData.energyNum);
}

void GameEntry::OnEnable() {
  // The callback holds a plain this pointer, so the subscription must be removed through tapToken_
  // before the entry goes away.
  tapToken_ =
      touch::Gestures::OnFingerTap().Add([this](const touch::FingerPtr& finger) { OnFingerTap(finger); });
}

void GameEntry::OnDisable() {
  if (tapToken_ != 0) touch::Gestures::OnFingerTap().Remove(tapToken_);
  tapToken_ = 0;
}

void GameEntry::OnDestroy() {
  // Another entry may have published itself in StartUp since, and its Instance must survive this
  // one's end.
  if (Instance.Get() == this) Instance = nullptr;
}

// A ray from the main camera through the finger, against every layer but 8.
void GameEntry::OnFingerTap(const touch::FingerPtr& finger) {
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr || finger == nullptr) return;
  const engine::Ray ray = camera->ScreenPointToRay({finger->screenPosition.x, finger->screenPosition.y, 0});
  engine::RaycastHit hit;
  // 1 << 8 is 256, and its complement sets every bit of the layer mask except bit 8.
  if (!engine::Physics::Raycast(ray, &hit, engine::Physics::kInfinity, ~(1 << kIgnoredTapLayer))) return;
  if (hit.transform == nullptr) return;
  if (auto* object = hit.transform->gameObject()->GetComponent<MapInteractiveObj>()) object->DoSomeThing();
}

// Keeps the running amount, the label and the save data in step; a change made to coinNum directly
// would miss the last two.
void GameEntry::UpdateCoinNum(std::int32_t deltaValue) {
  coinNum += deltaValue;
  if (coinNumText) coinNumText->SetText(std::to_string(coinNum));
  myUserData.coinNum = coinNum;
}

void GameEntry::ShowTips(const std::string& msg) {
  // The earlier hide task has to stop, or it would cut the new message short: with tips at 0 s and
  // 1 s, the second hides at 2.5 s and not at 1.5 s.
  if (myCoroutine) StopRoutine(myCoroutine);
  myCoroutine = {};
  if (tipsText) tipsText->SetText(msg);
  if (tips) tips->SetActive(true);
  myCoroutine = StartRoutine(HideTipsLater());
}

engine::Routine GameEntry::HideTipsLater() {
  co_await engine::WaitForSeconds{kTipsSeconds};
  if (tips) tips->SetActive(false);
  // Forgets the finished task so that the next ShowTips has nothing to stop.
  myCoroutine = {};
}

// Region numbers start at 1: with three entries, 3 gives the last one, while 0, 4 and negative
// numbers give null. The lower bound is tested before the cast, which would turn a negative number
// into a huge one.
MapRegionObject* GameEntry::Region(std::int32_t regionIndex) const {
  if (regionIndex < 1 || static_cast<std::size_t>(regionIndex) > mapRegionObjList.size()) return nullptr;
  return mapRegionObjList[static_cast<std::size_t>(regionIndex) - 1].Get();
}

// Compares object identity and returns the first match. That matters because a region that starts
// and ends at one cell puts that cell on the path twice.
int GameEntry::PathIndexOf(const MapJumpObject* cell) const {
  for (std::size_t i = 0; i < curGridList.size(); ++i)
    if (curGridList[i].Get() == cell) return static_cast<int>(i);
  return -1;
}

void GameEntry::ChangeToRegion(std::int32_t regionIndex) {
  ZU_DCHECK_MAIN_THREAD();
  MapRegionObject* region = Region(regionIndex);
  if (region == nullptr) {
    s_logger().Error("region " + std::to_string(regionIndex) + " cannot open: the board has no such region");
    return;
  }
  curRegionIndex = regionIndex;
  if (diceBtn) diceBtn->gameObject()->SetActive(true);
  // Loops over a copy, so a change to the public list during UpdateRegionChange cannot invalidate
  // the iteration.
  const std::vector<std::int32_t> open = unlockRegionIndexList;
  for (std::int32_t u : open)
    if (MapRegionObject* earlier = Region(u)) earlier->UpdateRegionChange(regionIndex);
  // Remembers the current cell itself, since the splice below can shift its index. An index
  // outside the path gives an empty handle.
  curGridCell = curGridIndex >= 0 && static_cast<std::size_t>(curGridIndex) < curGridList.size()
                    ? curGridList[static_cast<std::size_t>(curGridIndex)]
                    : engine::Handle<MapJumpObject>();
  region->UnlockRegion();
  // Must come before MergeGrid, which gets the size minus one and so searches only the regions
  // opened earlier.
  unlockRegionIndexList.push_back(regionIndex);
  if (region->regionType == MapRegionType::Dungeon) {
    dungeonGridList = region->GetJumpObjList();
  } else {
    MergeGrid(*region, regionIndex, unlockRegionIndexList.size() - 1);
  }
  // Finds the remembered cell again: at index 5, with four cells spliced in between 2 and 3, it is
  // now at 9. A cell that is gone, inactive or cut from the path sends the index back to 0.
  if (curGridCell && curGridCell->gameObject()->activeInHierarchy()) {
    curGridIndex = std::max(PathIndexOf(curGridCell.Get()), 0);
  } else {
    curGridIndex = 0;
  }
  Save();
}

// The first open region that has a join cell for r decides the answer, even when that cell is not
// on the path; later regions are not tried.
int GameEntry::JoinPosition(std::int32_t r, std::size_t n, bool start) const {
  const std::size_t count = std::min(n, unlockRegionIndexList.size());
  for (std::size_t i = 0; i < count; ++i) {
    MapRegionObject* open = Region(unlockRegionIndexList[i]);
    if (open == nullptr) continue;
    MapJumpObject* cell = start ? open->GetExploreStartJumpObj(r) : open->GetExploreEndJumpObj(r);
    if (cell != nullptr) return PathIndexOf(cell);
  }
  return -1;
}

void GameEntry::MergeGrid(MapRegionObject& region, std::int32_t r, std::size_t n) {
  const int s = JoinPosition(r, n, true);
  const int e = JoinPosition(r, n, false);
  // Without both joins on the path there is no place for the region's cells.
  if (s < 0 || e < 0) {
    s_logger().Error("region " + std::to_string(r) + " is not spliced into the path: its " +
                     (s < 0 ? "start" : "end") + " cell is not on the path of the regions opened before it");
    return;
  }
  auto& cells = region.GetJumpObjList();
  // The region leaves and returns at one cell, so that cell is added again to close the loop: path
  // A B C with cells X Y joined at B becomes A B X Y B C. The reference means the region's own
  // list gains the cell too.
  if (s == e) {
    cells.push_back(curGridList[static_cast<std::size_t>(s)]);
    curGridList.insert(curGridList.begin() + s + 1, cells.begin(), cells.end());
    return;
  }
  // The new cells replace what lay between the joins, and both joins stay: A B C D E with joins B
  // and D and cells X Y becomes A B X Y D E. Ordering the two positions keeps the erase range
  // valid when the end join comes first.
  const int lo = std::min(s, e);
  const int hi = std::max(s, e);
  curGridList.erase(curGridList.begin() + lo + 1, curGridList.begin() + hi);
  curGridList.insert(curGridList.begin() + lo + 1, cells.begin(), cells.end());
}

void GameEntry::Save() {
  myUserData.unlockRegionList = unlockRegionIndexList;
  UserDataFile::Write(saveFile_.empty() ? UserDataFile::DefaultPath() : saveFile_, myUserData);
}

void GameEntry::StartJump() {
  ZU_DCHECK_MAIN_THREAD();
  // The last point still buys a roll; without any, nothing is spent.
  if (myUserData.energyNum <= 0) {
    StopAutoJump();
    return;
  }
  myUserData.energyNum -= 1;
  if (diceBtn) diceBtn->UpdateEnergyText(myUserData.energyNum);
  // Recover may run the callback later, so it holds a handle and does nothing if the entry is gone
  // by then.
  engine::Handle<GameEntry> self(this);
  auto roll = [self] {
    if (GameEntry* entry = self.Get()) entry->RollAfterRecover();
  };
  if (cameraController) {
    cameraController->Recover(roll);
  } else {
    roll();
  }
}

void GameEntry::RollAfterRecover() {
  if (maskGo) maskGo->SetActive(true);
  if (TipTf) TipTf->gameObject()->SetActive(false);
  diceValueList.clear();
  diceValueList.push_back(theRandom.RangeInt(1, 6));
  // Region 1 rolls one die, later regions two; faces 3 and 5 make stepNum 8.
  if (curRegionIndex >= 2) diceValueList.push_back(theRandom.RangeInt(1, 6));
  stepNum = 0;
  for (int face : diceValueList) stepNum += face;
  const float duration = DoRollDice();
  engine::Handle<GameEntry> self(this);
  // The faces are settled before the animation starts, so the delay only holds back isJumping
  // until the roll's length has passed.
  ZuFramework::Utility::DelayCall(
      [self] {
        GameEntry* entry = self.Get();
        if (entry != nullptr && entry->stepNum > 0) entry->isJumping = true;
      },
      duration);
}

float GameEntry::DoRollDice() {
  const std::int32_t k = static_cast<std::int32_t>(diceValueList.size());
  auto configs = spawnPointsCfgDic.find(k);
  if (configs == spawnPointsCfgDic.end())
    throw std::out_of_range("no spawn-point set-up for a roll of " + std::to_string(k) + " dice");
  if (diceScene) {
    engine::Transform* root = diceScene->transform();
    engine::Transform* points = root->Find("SpawnPoints");
    const int count = points != nullptr ? static_cast<int>(points->childCount()) : 0;
    // Dice are numbered from 0 and spawn points from 1. For two dice, Dice_0 and Dice_1 are
    // switched on and the others off, with the number of spawn points as the upper limit.
    for (int i = 0; i < count; ++i)
      if (engine::Transform* die = root->Find("DiceSceneController/Dice_" + std::to_string(i)))
        die->gameObject()->SetActive(i < k);
    for (std::size_t j = 0; j < configs->second.size(); ++j) {
      engine::Transform* point = root->Find("SpawnPoints/SpawnPoint_" + std::to_string(j + 1));
      if (point == nullptr) continue;
      const SpawnPointsConfig& cfg = configs->second[j];
      point->SetLocalPosition(cfg.position);
      point->SetLocalScale(cfg.scale);
      point->SetRotation(engine::Quaternion::Euler(cfg.rotation));
      if (auto* spawn = point->gameObject()->GetComponent<ZuFramework::DiceSpawnPoint>()) {
        spawn->angular = cfg.diceSpawnPointCfg.angular;
        spawn->angularForce = cfg.diceSpawnPointCfg.angularForce;
        spawn->delay = cfg.diceSpawnPointCfg.delay;
        spawn->initRotation = cfg.diceSpawnPointCfg.initRotation;
        spawn->throwForce = cfg.diceSpawnPointCfg.throwForce;
      }
    }
  }
  // Without a controller the roll has no length, and RollAfterRecover passes on a delay of 0.
  if (!diceSceneController) return 0;
  return diceSceneController->RollDice(diceValueList, true, nullptr, nullptr, false, false, 0);
}

void GameEntry::StartAutoJump() {
  isAutoRoll = true;
}

void GameEntry::StopAutoJump() {
  isAutoRoll = false;
  if (diceBtn) diceBtn->StopDiceAutoMode();
}

void GameEntry::ClickMask() {
  if (isAutoRoll) StopAutoJump();
}

std::unique_ptr<engine::Component> GameEntry::Clone() const {
  auto copy = std::make_unique<GameEntry>(*this);
  // With the token copied, disabling the copy would remove the original's tap listener; with the
  // routine handle copied, a tip shown on the copy would stop the original's hide task.
  copy->tapToken_ = 0;
  copy->myCoroutine = {};
  return copy;
}

// The copied handles still point at the source's objects; each goes through the map so that the
// clone works with its own parts.
void GameEntry::RemapReferences(const engine::CloneMap& map) {
  UICamera = map.Map(UICamera);
  diceBtn = map.Map(diceBtn);
  maskGo = map.Map(maskGo);
  TipTf = map.Map(TipTf);
  coinNumText = map.Map(coinNumText);
  tips = map.Map(tips);
  tipsText = map.Map(tipsText);
  diceSceneController = map.Map(diceSceneController);
  diceScene = map.Map(diceScene);
  cameraController = map.Map(cameraController);
  RemapAll(mapRegionObjList, map);
  curGridCell = map.Map(curGridCell);
  RemapAll(curGridList, map);
  RemapAll(dungeonGridList, map);
}

}  // namespace Zuvanti::Pgame
