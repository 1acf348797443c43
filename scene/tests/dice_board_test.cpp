// The dice-board scene through its real parts: unlock objects paid by taps
// through the touch library and the physics raycast, regions spliced into
// the path, the save file, the rolls, and the roll button driven through the
// input source and the UI event system.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/console.h"
#include "engine/skeletal/animation_state.h"
#include "scene/camera_controller.h"
#include "scene/dice_button.h"
#include "scene/tests/dice_board_fixture.h"
#include "scene/user_data.h"

namespace dice_board_test {
namespace {

using Zuvanti::Pgame::DiceButton;
using Zuvanti::Pgame::DiceMode;
using Zuvanti::Pgame::GridMgr;
using Zuvanti::Pgame::MapRegionObject;
using Zuvanti::Pgame::UserData;
using Zuvanti::Pgame::UserDataFile;

// The path with just region 1 open, as a first load without a save gives it.
const std::vector<std::string> kRegionOnePath = {"Cell_1_0", "Cell_1_1", "Cell_1_2", "Cell_1_3",
                                                 "Cell_1_4", "Cell_1_5", "Cell_1_6", "Cell_1_7"};
// Region 2 joins at Cell_1_2 and Cell_1_5: both stay, and its three cells take the place of
// Cell_1_3 and Cell_1_4.
const std::vector<std::string> kPathWithRegionTwo = {"Cell_1_0", "Cell_1_1", "Cell_1_2",
                                                     "Cell_2_0", "Cell_2_1", "Cell_2_2",
                                                     "Cell_1_5", "Cell_1_6", "Cell_1_7"};
// Region 3 starts and ends on Cell_1_6, which therefore stands twice: 9 cells, 2 new ones and the
// repeated one make 12.
const std::vector<std::string> kPathWithRegionThree = {"Cell_1_0", "Cell_1_1", "Cell_1_2", "Cell_2_0",
                                                       "Cell_2_1", "Cell_2_2", "Cell_1_5", "Cell_1_6",
                                                       "Cell_3_0", "Cell_3_1", "Cell_1_6", "Cell_1_7"};

// Regions are numbered from 1 and the list from 0. The index must be between 1 and the size of the
// list, as the access is not checked.
MapRegionObject* Region(GameEntry* entry, int index) {
  return entry->mapRegionObjList[static_cast<std::size_t>(index) - 1].Get();
}

// The named object must exist in the loaded scene, because the result of Find is used unchecked; a
// missing tip is reported as "(no tip)".
std::string TipText(const std::string& unlockName) {
  auto* unlock = engine::GameObject::Find(unlockName)->GetComponent<Zuvanti::Pgame::MapInteractiveObj>();
  return unlock->ownUITip ? unlock->ownUITip->ShowText->text() : "(no tip)";
}

// Follows the 4000 starting coins through two payments of 2000, which open region 2, and then a
// tap on an object priced 4000 with nothing left.
TEST_F(DiceBoardTest, CoinsPayTwoUnlockObjectsOfRegionTwoAndTheThirdTapShowsTheTipForOneAndAHalfSeconds) {
  GameEntry* entry = Load();
  EXPECT_EQ(entry->coinNumText->text(), "4000");
  EXPECT_EQ(entry->diceBtn->energyText->text(), "50/50");
  EXPECT_EQ(Names(entry->curGridList), kRegionOnePath);
  // Maps a region to the number of its unlock objects still unpaid. Region 3 has no entry yet; its
  // objects are counted once region 2 is open.
  EXPECT_EQ(GridMgr::Instance()->gridGroupRecordDic, (std::map<std::int32_t, std::int32_t>{{2, 2}, {4, 1}}));
  EXPECT_EQ(TipText("Unlock_2_A"), "2000");
  EXPECT_EQ(TipText("Unlock_4"), "4000");

  TapObject("Unlock_2_A");
  EXPECT_EQ(entry->coinNum, 2000);
  // One of the two objects is paid, so the count falls from 2 to 1 and the region stays closed
  // until it has run out.
  EXPECT_EQ(GridMgr::Instance()->gridGroupRecordDic.at(2), 1);
  EXPECT_EQ(entry->unlockRegionIndexList, (std::vector<std::int32_t>{1}));
  // A payment alone writes nothing; the save appears when a region opens.
  EXPECT_EQ(SaveText(), "(no save)");

  TapObject("Unlock_2_B");
  EXPECT_EQ(entry->coinNum, 0);
  EXPECT_EQ(entry->coinNumText->text(), "0");
  EXPECT_EQ(entry->unlockRegionIndexList, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(Names(entry->curGridList), kPathWithRegionTwo);
  // The text is compared as a whole, so the order of the keys and the lack of spaces are part of
  // what is checked.
  EXPECT_EQ(SaveText(), R"({"unlockRegionList":[1,2],"coinNum":0,"energyNum":50})");
  EXPECT_EQ(engine::GameObject::Find("Unlock_2_A"), nullptr);
  EXPECT_EQ(GridMgr::Instance()->gridGroupRecordDic.at(3), 2);  // region 2's own unlock objects
  EXPECT_EQ(TipText("Unlock_3_A"), "3000");

  // 0 coins against a price of 4000: the tap is refused, no coins are taken and the object stays.
  TapObject("Unlock_4");
  EXPECT_TRUE(entry->tips->activeSelf());
  EXPECT_EQ(entry->tipsText->text(), "金币不足");
  EXPECT_EQ(entry->coinNum, 0);
  EXPECT_NE(engine::GameObject::Find("Unlock_4"), nullptr);
  Advance(1.4);
  EXPECT_TRUE(entry->tips->activeSelf());
  // 1.4 + 0.12 = 1.52 s, just past the second and a half for which the tip shows.
  Advance(0.12);
  EXPECT_FALSE(entry->tips->activeSelf());
}

// Goes through two openings in a row and then loads the scene afresh from the same data folder, so
// the state checked at the end can only have come through the save file.
TEST_F(DiceBoardTest, PayingBothUnlockObjectsOfRegionThreeOpensItAndANewSceneReadsTheSaveBack) {
  GameEntry* entry = Load();
  TapObject("Unlock_2_A");
  TapObject("Unlock_2_B");
  // The amount is added to the balance, which is 0 here; 6000 covers the two objects of 3000 and
  // leaves 0 again.
  entry->UpdateCoinNum(6000);
  TapObject("Unlock_3_A");
  EXPECT_EQ(GridMgr::Instance()->gridGroupRecordDic.at(3), 1);
  EXPECT_EQ(entry->unlockRegionIndexList, (std::vector<std::int32_t>{1, 2}));
  TapObject("Unlock_3_B");
  EXPECT_EQ(entry->unlockRegionIndexList, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(entry->curRegionIndex, 3);
  // Start and end on one cell: the region's cells follow it and the path returns to it.
  EXPECT_EQ(Names(entry->curGridList), kPathWithRegionThree);
  EXPECT_EQ(SaveText(), R"({"unlockRegionList":[1,2,3],"coinNum":0,"energyNum":50})");

  // The load replaces the scene, so from here on entry serves only for comparing pointers and its
  // members must not be read.
  GameEntry* again = Load();
  ASSERT_NE(again, entry);
  EXPECT_EQ(again->myUserData, (UserData{{1, 2, 3}, 0, 50}));
  EXPECT_EQ(again->unlockRegionIndexList, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(again->coinNum, 0);
  EXPECT_EQ(again->coinNumText->text(), "0");
  EXPECT_EQ(Names(again->curGridList), kPathWithRegionThree);
  EXPECT_EQ(engine::GameObject::Find("Unlock_3_A"), nullptr);  // their regions are open
  EXPECT_EQ(engine::GameObject::Find("Unlock_2_A"), nullptr);
  EXPECT_NE(engine::GameObject::Find("Unlock_4"), nullptr);
  // Regions 2 and 3 were opened by the save, so no unpaid objects are counted for them; region 4
  // is still waiting for its one.
  EXPECT_EQ(GridMgr::Instance()->gridGroupRecordDic, (std::map<std::int32_t, std::int32_t>{{4, 1}}));
}

// Start and end cells stay and what lies between them gives way to region 2's three cells. From 8
// cells, joins at 2 and 5 give 8 - 2 + 3 = 9 in either order, neighbouring joins lose nothing and
// give 11, and a single join cell is repeated and gives 12.
TEST_F(DiceBoardTest, TheSpliceReplacesTheCellsBetweenStartAndEndInEitherOrder) {
  struct Case {
    const char* start;
    const char* end;
    std::vector<std::string> path;
  } cases[] = {
      {"Cell_1_2", "Cell_1_5", kPathWithRegionTwo},
      {"Cell_1_5", "Cell_1_2", kPathWithRegionTwo},
      {"Cell_1_3",
       "Cell_1_4",
       {"Cell_1_0", "Cell_1_1", "Cell_1_2", "Cell_1_3", "Cell_2_0", "Cell_2_1", "Cell_2_2", "Cell_1_4",
        "Cell_1_5", "Cell_1_6", "Cell_1_7"}},
      {"Cell_1_0",
       "Cell_1_0",
       {"Cell_1_0", "Cell_2_0", "Cell_2_1", "Cell_2_2", "Cell_1_0", "Cell_1_1", "Cell_1_2", "Cell_1_3",
        "Cell_1_4", "Cell_1_5", "Cell_1_6", "Cell_1_7"}},
  };
  for (const auto& c : cases) {
    // ChangeToRegion writes a save, and with that file in place the next Load would come up with
    // region 2 already on the path.
    std::filesystem::remove(SavePath());  // each case from the start
    GameEntry* entry = Load();
    MapRegionObject* one = Region(entry, 1);
    // Looks the cell up when called, after this case's Load, because cells of the previous scene
    // cannot be used as joins.
    auto cell = [](const char* name) {
      return engine::GameObject::Find(name)->GetComponent<Zuvanti::Pgame::MapJumpObject>();
    };
    // The joins are held by the region already on the path, under the number of the region to be
    // added.
    one->exploreStartIndexDic[2] = cell(c.start);
    one->exploreEndIndexDic[2] = cell(c.end);
    entry->ChangeToRegion(2);
    EXPECT_EQ(Names(entry->curGridList), c.path) << c.start << " to " << c.end;
  }
}

// Only the splice is given up when the start cell is missing. The region still counts as open and
// is saved, with all 4000 coins, since ChangeToRegion itself takes no payment.
TEST_F(DiceBoardTest, ARegionWithoutAJoinOnThePathIsNotSplicedAndTheErrorNamesIt) {
  GameEntry* entry = Load();
  Region(entry, 1)->exploreStartIndexDic.erase(2);
  // The capture has to exist before the call that logs the error.
  engine::ConsoleCapture console(false);
  entry->ChangeToRegion(2);
  EXPECT_EQ(Names(entry->curGridList), kRegionOnePath);
  EXPECT_TRUE(
      console.Contains(engine::LogType::Error, "region 2 is not spliced into the path: its start cell"));
  EXPECT_EQ(entry->unlockRegionIndexList, (std::vector<std::int32_t>{1, 2}));  // still opened and saved
  EXPECT_EQ(SaveText(), R"({"unlockRegionList":[1,2],"coinNum":4000,"energyNum":50})");
}

// Region 4's cells go to a list of their own, dungeonGridList, while curGridList stays as it was.
TEST_F(DiceBoardTest, ADungeonRegionOpensWithItsCommandsAndSaveWithoutChangingThePath) {
  GameEntry* entry = Load();
  // 4000 + 4000 - 4000: the price is covered and 4000 coins are left for the save to show.
  entry->UpdateCoinNum(4000);
  TapObject("Unlock_4");
  EXPECT_EQ(entry->unlockRegionIndexList, (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(Names(entry->curGridList), kRegionOnePath);
  EXPECT_EQ(Names(entry->dungeonGridList), (std::vector<std::string>{"Cell_4_0", "Cell_4_1", "Cell_4_2"}));
  EXPECT_TRUE(Region(entry, 4)->gameObject()->activeSelf());
  // Cell_1_7 belongs to region 1; its larger scale is the trace left by the commands that run when
  // region 4 opens.
  EXPECT_EQ(engine::GameObject::Find("Cell_1_7")->transform()->localScale(),
            (engine::Vector3{1.5f, 1.5f, 1.5f}));
  EXPECT_EQ(SaveText(), R"({"unlockRegionList":[1,4],"coinNum":4000,"energyNum":50})");
}

TEST_F(DiceBoardTest, PriceTipsStandOverTheirObjectsOnTheScreenAndFollowThem) {
  GameEntry* entry = Load();
  auto* unlock = engine::GameObject::Find("Unlock_2_B")->GetComponent<Zuvanti::Pgame::MapInteractiveObj>();
  ASSERT_TRUE(unlock->ownUITip);
  engine::Transform* tip = unlock->ownUITip->transform();
  EXPECT_EQ(tip->parent(), entry->TipTf.Get());
  EXPECT_EQ(tip->localScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_TRUE(tip->gameObject()->activeSelf());
  // The container covers the screen with its pivot in the middle; the UI
  // camera sees it square on, so the tip's local point is the screen point
  // from the middle of the screen.
  auto expected = [&] {
    // The tip belongs to a point 1.2 units above the object. The position is worked out anew at
    // each call, so it follows later moves of the camera.
    const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(unlock->transform()->position() +
                                                                         engine::Vector3{0, 1.2f, 0});
    // Screen points count from a corner and the tip's local position from the middle, so half the
    // size is taken off: (540, 960) becomes (0, 0).
    return engine::Vector3{s.x - kWidth / 2.0f, s.y - kHeight / 2.0f, 0};
  };
  const engine::Vector3 before = tip->localPosition();
  EXPECT_NEAR(before.x, expected().x, 0.01f);
  EXPECT_NEAR(before.y, expected().y, 0.01f);
  EXPECT_EQ(before.z, 0);
  // Moves the rig 2 units to the right. The tip is placed again during the following Tick, not by
  // the move itself.
  entry->cameraController->transform()->SetPosition({2, 18, -4});
  engine_->Tick(0.02);
  EXPECT_NEAR(tip->localPosition().x, expected().x, 0.01f);
  EXPECT_NEAR(tip->localPosition().y, expected().y, 0.01f);
  EXPECT_LT(tip->localPosition().x, before.x - 10);  // the board moved left on the screen
  // Seen by the UI camera: moved 100 units to the right, its ray through the
  // same screen point meets the container 100 units further right.
  engine::Transform* uiCamera = entry->UICamera->transform();
  // The main camera stays put, so expected() gives the same point as before and the 100 units come
  // from the UI camera alone.
  uiCamera->SetPosition(uiCamera->position() + engine::Vector3{100, 0, 0});
  engine_->Tick(0.02);
  EXPECT_NEAR(tip->localPosition().x, expected().x + 100, 0.01f);
  EXPECT_NEAR(tip->localPosition().y, expected().y, 0.01f);
}

// The second tap, with the layer back at 0, shows that the object can be hit at that point, so the
// first tap failed because of the layer and not because it missed.
TEST_F(DiceBoardTest, TapsOnLayerEightDoNotReachTheUnlockObject) {
  GameEntry* entry = Load();
  engine::GameObject::Find("Unlock_2_A")->SetLayer(8);
  TapObject("Unlock_2_A");
  EXPECT_EQ(entry->coinNum, 4000);
  engine::GameObject::Find("Unlock_2_A")->SetLayer(0);
  TapObject("Unlock_2_A");
  EXPECT_EQ(entry->coinNum, 2000);
}

// Covers text that is not JSON, a list instead of an object, a string for a number, a fraction for
// a region and a number too large for 32 bits. One bad value discards the whole save, while a
// missing key costs nothing.
TEST_F(DiceBoardTest, SavesThatAreNoSaveGiveTheDefaultsWithAWarning) {
  struct Case {
    const char* text;
    UserData data;
  } cases[] = {
      {"not json {", UserData{}},
      {"[1, 2]", UserData{}},
      {R"({"coinNum":"5"})", UserData{}},
      {R"({"unlockRegionList":[1.5]})", UserData{}},
      {R"({"energyNum":99999999999})", UserData{}},
      {R"({"coinNum":7})", UserData{{1}, 7, 50}},  // a key left out keeps its default
  };
  for (const auto& c : cases) {
    // The file and the console capture both have to be in place before Load, which reads the save
    // and logs the warning.
    fixtures::WriteFile(SavePath(), c.text);
    engine::ConsoleCapture console(false);
    GameEntry* entry = Load();
    EXPECT_EQ(entry->myUserData, c.data) << c.text;
    EXPECT_EQ(entry->coinNum, c.data.coinNum) << c.text;
    // Derived from the expected data, so a case that is to be accepted must differ from the
    // defaults in some value, as coinNum 7 does.
    const bool refused = c.data == UserData{};
    EXPECT_EQ(console.Contains(engine::LogType::Warning, "is not a save; starting from the defaults"),
              refused)
        << c.text;
  }
}

TEST_F(DiceBoardTest, AHalfWrittenTemporaryFileBesideTheSaveIsIgnored) {
  GameEntry* entry = Load();
  TapObject("Unlock_2_A");
  TapObject("Unlock_2_B");
  ASSERT_EQ(entry->unlockRegionIndexList, (std::vector<std::int32_t>{1, 2}));
  // What a kill in the middle of the next save leaves: the old save and a cut temporary file.
  fixtures::WriteFile(folder_.path() / "UserData.json.tmp-4242-0", R"({"unlockRegionList":[1,2,3],"coi)");
  GameEntry* again = Load();
  EXPECT_EQ(again->myUserData, (UserData{{1, 2}, 0, 50}));
  EXPECT_EQ(Names(again->curGridList), kPathWithRegionTwo);
  // The next save goes through with the cut file still lying in the folder.
  again->ChangeToRegion(4);
  EXPECT_EQ(SaveText(), R"({"unlockRegionList":[1,2,4],"coinNum":0,"energyNum":50})");
}

// ---- rolls

engine::Transform* DiceChild(GameEntry* entry, const std::string& path) {
  // The path runs down from the dice scene's root, with slashes between the names. Callers use the
  // result unchecked, so the child must exist.
  return entry->diceScene->transform()->Find(path);
}

// The number of dice follows the regions: one at first, two once region 2 is open. Each number has
// its own spawn-point set-up, and each roll costs one energy point whatever the number of dice.
TEST_F(DiceBoardTest, ARollSpendsEnergyAndUsesOneDieThenTwoWithTheSetUpUnderTwoAfterRegionTwo) {
  GameEntry* entry = Load();
  entry->StartJump();
  EXPECT_EQ(entry->diceBtn->energyText->text(), "49/50");
  EXPECT_TRUE(entry->diceValueList.empty());  // the camera returns first
  // The energy went at the call, but the dice wait for the camera's return of 0.8 s, which 0.9 s
  // covers.
  Advance(0.9);
  ASSERT_EQ(entry->diceValueList.size(), 1u);
  EXPECT_TRUE(entry->maskGo->activeSelf());
  EXPECT_FALSE(entry->TipTf->gameObject()->activeSelf());
  EXPECT_TRUE(DiceChild(entry, "DiceSceneController/Dice_0")->gameObject()->activeSelf());
  EXPECT_FALSE(DiceChild(entry, "DiceSceneController/Dice_1")->gameObject()->activeSelf());
  EXPECT_EQ(DiceChild(entry, "SpawnPoints/SpawnPoint_1")->localPosition(), (engine::Vector3{0, 2, -4}));
  EXPECT_EQ(entry->stepNum, entry->diceValueList[0]);
  // The frame in which the jump begins is not fixed, so the loop waits for it, for at most 1000
  // frames or 20 s.
  for (int i = 0; i < 1000 && !entry->isJumping; ++i) engine_->Tick(0.02);
  EXPECT_TRUE(entry->isJumping);

  // Ends the jump by hand instead of waiting for the piece to finish its steps.
  entry->isJumping = false;
  entry->ChangeToRegion(2);
  // Rolls twice to show that the set-up holds when it is used again and that the values are
  // replaced: the list has 2 entries after the second roll, not 4.
  for (int roll = 0; roll < 2; ++roll) {
    entry->StartJump();
    Advance(0.9);
    ASSERT_EQ(entry->diceValueList.size(), 2u);
    EXPECT_EQ(entry->stepNum, entry->diceValueList[0] + entry->diceValueList[1]);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(
          DiceChild(entry, "DiceSceneController/Dice_" + std::to_string(i))->gameObject()->activeSelf());
      EXPECT_GE(entry->diceValueList[i], 1);
      EXPECT_LE(entry->diceValueList[i], 6);
    }
    // A single die started in the middle at x = 0; two dice start one unit to either side of it.
    EXPECT_EQ(DiceChild(entry, "SpawnPoints/SpawnPoint_1")->localPosition(), (engine::Vector3{-1, 2, -4}));
    EXPECT_EQ(DiceChild(entry, "SpawnPoints/SpawnPoint_2")->localPosition(), (engine::Vector3{1, 2, -4}));
    EXPECT_NEAR(DiceChild(entry, "SpawnPoints/SpawnPoint_2")->rotation().eulerAngles().y, 90, 1e-3);
  }
  // 50 - 1 - 2: one roll with a single die and two rolls with a pair.
  EXPECT_EQ(entry->diceBtn->energyText->text(), "47/50");
}

TEST_F(DiceBoardTest, ARollWithoutASetUpForItsNumberOfDiceFailsBeforeAnyDieMoves) {
  GameEntry* entry = Load();
  // The set-ups are keyed by the number of dice, so this takes away the one for a single die, the
  // number rolled while only region 1 is open.
  entry->spawnPointsCfgDic.erase(1);
  engine::Transform* die = DiceChild(entry, "DiceSceneController/Dice_0");
  const engine::Vector3 before = die->position();
  engine::ConsoleCapture console(false);
  entry->StartJump();
  // Long enough for the camera's return of 0.8 s, after which the roll would place its die.
  Advance(1.5);
  EXPECT_TRUE(console.Contains("no spawn-point set-up for a roll of 1 dice"));
  EXPECT_EQ(die->position(), before);
  // Either no recording was made at all or the first one holds no frames; both mean that no throw
  // was recorded.
  EXPECT_TRUE(entry->diceSceneController->_dicePhysicAnims.empty() ||
              entry->diceSceneController->_dicePhysicAnims.front().frames.empty());
  EXPECT_FALSE(entry->isJumping);
}

// ---- the roll button through the input source and the event system

class DiceButtonTest : public DiceBoardTest {
 protected:
  // Screen points in pixels: one on the roll button, the other away from it, where a press lands
  // on the mask while that is showing.
  static constexpr engine::Vector2 kButton{540, 200};
  static constexpr engine::Vector2 kBesideTheButton{100, 1500};

  void SetUp() override {
    entry_ = Load();
    button_ = entry_->diceBtn.Get();
    animator_ = button_->diceButtonAni.Get();
    // Drops the calls made while the scene started, so AnimatorCalls() begins with the first
    // press.
    animator_->ClearCalls();
    // The light's animations in the order they start: each one ends the one before.
    button_->lightSkelGraphic->AnimationState()->onEnd.Add(
        [this](skeletal::TrackEntry& ended) { light_.push_back(ended.animationName()); });
  }
  // The input source only notes the pointer; the Tick lets the event system act on it. Press and
  // Release therefore take one frame of 0.02 s each.
  void Press(engine::Vector2 at = kButton) {
    engine::Input::PressPointer(0, at);
    engine_->Tick(0.02);
  }
  void Release() {
    engine::Input::ReleasePointer(0);
    engine_->Tick(0.02);
  }
  std::vector<std::string> AnimatorCalls() const {
    std::vector<std::string> calls;
    for (const auto& call : animator_->calls()) calls.push_back(call.Describe());
    return calls;
  }
  // The light's animations started so far, the one playing last.
  std::vector<std::string> Light() const {
    // light_ grows when an animation ends, so the one still playing is missing from it and is
    // added to a copy here.
    std::vector<std::string> all = light_;
    all.push_back(button_->lightSkelGraphic->AnimationState()->GetCurrent(0)->animationName());
    return all;
  }

  GameEntry* entry_ = nullptr;
  DiceButton* button_ = nullptr;
  engine::Animator* animator_ = nullptr;
  std::vector<std::string> light_;
};

// The energy point is spent on the press, not on the release. Letting go before the hold is
// complete returns the button to its normal look and leaves one roll.
TEST_F(DiceButtonTest, AShortPressRollsOnceWithThePressAndReleaseLooksInOrder) {
  Press();
  EXPECT_EQ(button_->curDiceMode, DiceMode::Press);
  EXPECT_EQ(entry_->EnergyNum(), 49);
  Release();
  EXPECT_EQ(button_->curDiceMode, DiceMode::Normal);
  EXPECT_EQ(AnimatorCalls(),
            (std::vector<std::string>{"SetBool IsAutoMode false", "SetTrigger Normal", "SetTrigger Pressed",
                                      "ResetTrigger Disabled", "SetTrigger Disabled", "SetTrigger Disabled",
                                      "SetBool IsAutoMode false"}));
  // The first "stop" was already playing before the press, the two clicks fall within the press
  // and release, and the last "stop" begins the normal look's breathing.
  EXPECT_EQ(Light(), (std::vector<std::string>{"stop", "click", "click", "stop"}));
  EXPECT_EQ(button_->energyText->color().ToColor32(), (engine::Color32{0xFF, 0xCF, 0xC5, 255}));
  EXPECT_EQ(button_->energyTextOutline->effectColor().ToColor32(), (engine::Color32{0xC9, 0x12, 0x0C, 255}));
  Advance(1.0);
  EXPECT_EQ(entry_->diceValueList.size(), 1u);
  EXPECT_EQ(entry_->EnergyNum(), 49);
  EXPECT_FALSE(entry_->isAutoRoll);
  // The breathing: "stop" again every 8 s while the button is normal.
  Advance(8.0);
  EXPECT_EQ(Light().back(), "stop");
  // Four animations up to the release and one more. About 9 s have passed since then, so the 8 s
  // period has come round once and not yet twice.
  EXPECT_EQ(Light().size(), 5u);
}

// Holding shows the fill after 0.5 s and switches to the automatic mode when the fill is complete.
// Letting go keeps that mode; a further press and release rolls once more and ends it.
TEST_F(DiceButtonTest, HoldingThroughTheFillEntersAutoWhichSurvivesTheReleaseAndAPressInAutoRollsAgain) {
  Press();
  Advance(1.4);  // 0.5 s to the fill, which is still running
  EXPECT_EQ(button_->curDiceMode, DiceMode::Press);
  EXPECT_TRUE(button_->autoPressContainer->activeSelf());
  EXPECT_GT(button_->autoPressBar->fillAmount(), 0.7f);
  const std::size_t lightBefore = Light().size();
  // Brings the hold to 1.6 s, past the end of the fill, which was still running at 1.4 s.
  Advance(0.2);
  EXPECT_EQ(button_->curDiceMode, DiceMode::Auto);
  EXPECT_TRUE(entry_->isAutoRoll);
  EXPECT_FALSE(button_->autoPressContainer->activeSelf());
  EXPECT_TRUE(button_->diceAutoIcon->activeSelf());
  EXPECT_FALSE(button_->diceIcon->activeSelf());
  EXPECT_TRUE(button_->mainAutoButtonBg->activeSelf());
  EXPECT_FALSE(button_->mainButtonBg->activeSelf());
  EXPECT_TRUE(animator_->GetBool("IsAutoMode"));
  EXPECT_TRUE(button_->diceIconAutoAni->IsTriggerSet("AutoAni"));
  EXPECT_EQ(button_->energyText->color().ToColor32(), (engine::Color32{0xC8, 0xF3, 0x97, 255}));
  EXPECT_EQ(button_->energyTextOutline->effectColor().ToColor32(), (engine::Color32{0x2B, 0x77, 0x0D, 255}));
  ASSERT_NE(button_->diceAutoCanvasGroup, nullptr);
  EXPECT_EQ(button_->diceAutoCanvasGroup->alpha(), 1);

  Release();
  EXPECT_EQ(button_->curDiceMode, DiceMode::Auto);
  // Longer than two breathing periods of 8 s, so a breathing left running would have added to the
  // light's list.
  Advance(17);  // no breathing in the auto look
  EXPECT_EQ(Light().size(), lightBefore);
  // The hold and the 17 s after it cost nothing beyond the point taken by the first press.
  EXPECT_EQ(entry_->EnergyNum(), 49);

  Press();
  EXPECT_EQ(entry_->EnergyNum(), 48);
  Release();
  EXPECT_EQ(button_->curDiceMode, DiceMode::Normal);
  EXPECT_FALSE(button_->diceAutoIcon->activeSelf());
  Advance(1.0);
  EXPECT_EQ(entry_->diceBtn->energyText->text(), "48/50");
}

// The mask shown by the roll covers the rest of the screen, so a press beside the button reaches
// it and ends the automatic mode without touching the button.
TEST_F(DiceButtonTest, TheMaskLeavesTheAutomaticMode) {
  Press();
  Advance(1.6);
  Release();
  ASSERT_EQ(button_->curDiceMode, DiceMode::Auto);
  ASSERT_TRUE(entry_->maskGo->activeSelf());  // shown by the roll
  Press(kBesideTheButton);
  Release();
  EXPECT_FALSE(entry_->isAutoRoll);
  EXPECT_EQ(button_->curDiceMode, DiceMode::Normal);
  EXPECT_FALSE(button_->diceAutoIcon->activeSelf());
  // The normal look (its breathing starts with "stop"), then the release animation.
  EXPECT_EQ(Light()[Light().size() - 2], "stop");
  EXPECT_EQ(Light().back(), "click");
}

// A press rolls as long as one point is left, and that roll brings the count to 0. From there a
// press is turned away and the count does not go below 0.
TEST_F(DiceButtonTest, TheLastEnergyPointStillRollsAndTheNextPressDoesNot) {
  entry_->myUserData.energyNum = 1;
  Press();
  Release();
  EXPECT_EQ(entry_->EnergyNum(), 0);
  EXPECT_EQ(button_->energyText->text(), "0/50");
  Advance(1.0);
  EXPECT_EQ(entry_->diceValueList.size(), 1u);

  // The first roll's value would otherwise still be in the list, and the check below could not
  // tell that no second roll was made.
  entry_->diceValueList.clear();
  Press();
  EXPECT_EQ(button_->curDiceMode, DiceMode::Normal);  // handled as a release at once
  Release();
  Advance(2.0);
  EXPECT_EQ(entry_->EnergyNum(), 0);
  EXPECT_TRUE(entry_->diceValueList.empty());
  EXPECT_EQ(button_->curDiceMode, DiceMode::Normal);
}

}  // namespace
}  // namespace dice_board_test
