// DiceButton: the dice-board scene's roll button. A press spends an energy
// point and rolls; holding it for 0.5 s starts a 1-s fill, after which the
// button is in its automatic mode and stays there when released. The looks
// of each mode are its animation player's parameters, its skeletal light,
// the icons and the energy text's colours.
//
//   button->UpdateEnergyText(49);            // "49/50"
//   button->StopDiceAutoMode();              // automatic mode back to normal
//
// Pointer down and up arrive through the object's EventTriggerListener.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/shadow.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "tween/value_tween.h"

namespace Zuvanti::Pgame {

enum class DiceMode : std::int32_t { Disable = 0, Normal = 1, Press = 2, Auto = 3 };

class DiceButton : public engine::Component {
 public:
  static constexpr float kAutoEntryDelay = 0.5f;   // seconds held before the fill starts
  static constexpr float kAutoFillSeconds = 1.0f;  // the fill and the auto icon's fade
  static constexpr float kBreathSeconds = 8.0f;    // between two "stop" animations of the light

  // Set in the scene.
  engine::Handle<engine::GameObject> mainButton;
  engine::Handle<engine::GameObject> mainButtonBg;
  engine::Handle<engine::GameObject> mainAutoButtonBg;
  engine::Handle<engine::GameObject> mainButtonBottomShadow;
  engine::Handle<engine::GameObject> autoPressContainer;
  engine::Handle<engine::GameObject> diceIcon;
  engine::Handle<engine::GameObject> diceAutoIcon;
  engine::Handle<ui::Image> autoPressBar;
  engine::Handle<ui::Text> energyText;
  engine::Handle<ui::Text> freeRollText;
  engine::Handle<engine::Animator> diceIconAutoAni;
  engine::Handle<skeletal::SkeletalGraphic> lightSkelGraphic;
  std::shared_ptr<const ui::SpriteAtlas> spriteAtlas;

  // Run-time.
  DiceMode curDiceMode = DiceMode::Normal;
  engine::Handle<ui::CanvasGroup> diceAutoCanvasGroup;
  engine::Handle<ui::Outline> energyTextOutline;
  engine::Color autoFillColor{};
  engine::Color autoOutlineColor{};
  engine::Color normalFillColor{};
  engine::Color normalOutlineColor{};
  engine::Handle<engine::Animator> diceButtonAni;

  // "{0}/50" with energyNum.
  void UpdateEnergyText(std::int32_t energyNum);
  // In Auto: back to Normal with the normal look and the release animation.
  void StopDiceAutoMode();

  void OnPointerDown();
  void OnPointerUp();

  void Awake() override;

  // The looks and animations.
  void PlayDiceButtonUpAni();
  void UpdateDiceBtnWithPressMode();
  void UpdateDiceBtnWithNormalMode();
  void UpdateDiceBtnWithAutoMode();
  void StopDiceAutoIconAni();
  void StopDiceAutoPlayAni();
  void UpdateDiceViewIconStatus();

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  void ScheduleAutoEntry();
  void CancelAutoEntry();
  void EnterAutoFill();
  engine::Routine AutoEntryLater();
  engine::Routine Breathe();
  void StartBreathing();
  void StopBreathing();
  void PlayLight(const char* animation);
  void SetTextColours(bool autoLook);
  static void Show(const engine::Handle<engine::GameObject>& object, bool shown);

  engine::RoutineHandle autoEntry_;
  engine::RoutineHandle breathing_;
  std::shared_ptr<tween::ValueTween> fillTween_;
  std::shared_ptr<tween::ValueTween> alphaTween_;
};

}  // namespace Zuvanti::Pgame
