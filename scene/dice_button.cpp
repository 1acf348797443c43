/*
 * Runs the roll button as a small state machine on curDiceMode. A pointer press sets Press,
 * schedules AutoEntryLater and asks the GameEntry for a jump; a release before the fill ends
 * withdraws the automatic mode through CancelAutoEntry. If the hold lasts, EnterAutoFill starts
 * two tweens, and the completion of alphaTween_ sets Auto and starts the automatic jumps. The
 * normal and automatic looks read curDiceMode, so the mode has to be set before they are applied.
 * A stored routine or tween is stopped before a new one takes its place.
 */
#include "scene/dice_button.h"

#include <utility>

#include "engine/skeletal/animation_state.h"
#include "scene/game_entry.h"
#include "script/event_trigger_listener.h"
#include "tween/property_tweens.h"

namespace Zuvanti::Pgame {

namespace {

engine::Color Html(const char* text) {
  engine::Color color = engine::Color::white();
  engine::TryParseHtmlColor(text, &color);
  return color;
}

void Kill(std::shared_ptr<tween::ValueTween>& tween) {
  if (tween) tween->Kill();
  tween.reset();
}

}  // namespace

void DiceButton::Awake() {
  auto* listener = ZuFramework::EventTriggerListener::Get(gameObject());
  // The callbacks capture a handle, not this: the listener may still hold them after the button is
  // gone, and then Get yields null and the event is ignored.
  engine::Handle<DiceButton> self(this);
  listener->onPointerDown = listener->onPointerDown.With(
      std::make_shared<const ZuFramework::PointerCallback>([self](ui::PointerEventData&) {
        if (DiceButton* button = self.Get()) button->OnPointerDown();
      }));
  listener->onPointerUp = listener->onPointerUp.With(
      std::make_shared<const ZuFramework::PointerCallback>([self](ui::PointerEventData&) {
        if (DiceButton* button = self.Get()) button->OnPointerUp();
      }));
  // Without this canvas group EnterAutoFill makes no fade, and with no fade to complete the mode
  // does not become Auto.
  if (diceAutoIcon) diceAutoCanvasGroup = diceAutoIcon->GetComponent<ui::CanvasGroup>();
  if (energyText) energyTextOutline = energyText->gameObject()->GetComponent<ui::Outline>();
  autoFillColor = Html("#C8F397");
  autoOutlineColor = Html("#2B770D");
  normalFillColor = Html("#FFCFC5");
  normalOutlineColor = Html("#C9120C");
  diceButtonAni = gameObject()->GetComponent<engine::Animator>();
  PlayLight("stop");
}

void DiceButton::UpdateEnergyText(std::int32_t energyNum) {
  if (energyText) energyText->SetText(std::to_string(energyNum) + "/50");
}

void DiceButton::StopDiceAutoMode() {
  if (curDiceMode != DiceMode::Auto) return;
  // The mode changes first: in Auto, CancelAutoEntry would return early and
  // UpdateDiceViewIconStatus would pick the automatic icon and colours again.
  curDiceMode = DiceMode::Normal;
  UpdateDiceBtnWithNormalMode();
  PlayDiceButtonUpAni();
}

// ---- pointer

void DiceButton::OnPointerDown() {
  if (curDiceMode == DiceMode::Disable) return;
  if (curDiceMode == DiceMode::Auto) {
    if (autoEntry_) StopRoutine(autoEntry_);  // only the pending entry: the mode is Auto
    autoEntry_ = {};
  } else {
    CancelAutoEntry();
  }
  ScheduleAutoEntry();
  curDiceMode = DiceMode::Press;
  UpdateDiceBtnWithPressMode();
  GameEntry* entry = GameEntry::Instance.Get();
  if (entry == nullptr) return;
  // With no energy the press ends at once: OnPointerUp finds Press, stops the entry scheduled
  // above and restores Normal, so holding an empty button does not lead to Auto.
  if (entry->EnergyNum() <= 0) {
    OnPointerUp();
  } else {
    entry->StartJump();
  }
}

void DiceButton::OnPointerUp() {
  switch (curDiceMode) {
    case DiceMode::Auto:
      if (autoEntry_) StopRoutine(autoEntry_);
      autoEntry_ = {};
      return;
    case DiceMode::Normal:
    case DiceMode::Press:
      CancelAutoEntry();
      PlayDiceButtonUpAni();
      // Set before the normal look, whose own CancelAutoEntry would otherwise see Press and play
      // the release animation again.
      curDiceMode = DiceMode::Normal;
      UpdateDiceBtnWithNormalMode();
      return;
    case DiceMode::Disable:
      return;
  }
}

// ---- the auto entry

void DiceButton::ScheduleAutoEntry() {
  if (autoEntry_) StopRoutine(autoEntry_);
  autoEntry_ = StartRoutine(AutoEntryLater());
}

engine::Routine DiceButton::AutoEntryLater() {
  co_await engine::WaitForSeconds{kAutoEntryDelay};
  // The wait is over, so the handle is dropped before the fill starts; from here a cancel works by
  // killing the tweens.
  autoEntry_ = {};
  EnterAutoFill();
}

// The switch to Auto hangs on the fade, not on the fill bar, whose completion only hides its
// container. For a press at 0 s the fill starts at 0.5 s and the mode changes at 1.5 s. The fade's
// completion does not check curDiceMode, so code that leaves Press early has to kill alphaTween_.
void DiceButton::EnterAutoFill() {
  if (autoPressBar) {
    autoPressBar->SetFillAmount(0);
    Show(autoPressContainer, true);
    Kill(fillTween_);
    fillTween_ = tween::props::FillAmount(autoPressBar.Get(), 1, kAutoFillSeconds);
    engine::Handle<engine::GameObject> container = autoPressContainer;
    fillTween_->OnComplete([container] { Show(container, false); });
  }
  if (diceAutoCanvasGroup) {
    diceAutoCanvasGroup->SetAlpha(0);
    Kill(alphaTween_);
    alphaTween_ = tween::props::Fade(diceAutoCanvasGroup.Get(), 1, kAutoFillSeconds);
    engine::Handle<DiceButton> self(this);
    alphaTween_->OnComplete([self] {
      DiceButton* button = self.Get();
      if (button == nullptr) return;
      button->curDiceMode = DiceMode::Auto;
      button->UpdateDiceBtnWithAutoMode();
      if (GameEntry* entry = GameEntry::Instance.Get()) entry->StartAutoJump();
    });
  }
}

// Covers both stages of a hold: a pending wait is stopped, and a running fill and fade are killed
// by StopDiceAutoIconAni. In Auto it returns before that call, which would show the normal
// background again.
void DiceButton::CancelAutoEntry() {
  if (autoEntry_) StopRoutine(autoEntry_);
  autoEntry_ = {};
  if (curDiceMode == DiceMode::Auto) return;
  StopDiceAutoIconAni();
  if (curDiceMode == DiceMode::Press) PlayDiceButtonUpAni();
}

// ---- looks

void DiceButton::PlayDiceButtonUpAni() {
  if (diceButtonAni) diceButtonAni->SetTrigger("Disabled");
  PlayLight("click");
}

void DiceButton::UpdateDiceBtnWithPressMode() {
  if (diceButtonAni) diceButtonAni->SetBool("IsAutoMode", false);
  StopBreathing();
  if (diceButtonAni) {
    diceButtonAni->SetTrigger("Normal");
    diceButtonAni->SetTrigger("Pressed");
    // Clears a release trigger still waiting from PlayDiceButtonUpAni, which could otherwise pull
    // the animator out of the pressed state.
    diceButtonAni->ResetTrigger("Disabled");
  }
}

void DiceButton::UpdateDiceBtnWithNormalMode() {
  CancelAutoEntry();
  if (diceButtonAni) diceButtonAni->SetBool("IsAutoMode", false);
  StartBreathing();
  StopDiceAutoIconAni();
  StopDiceAutoPlayAni();
  Show(mainButtonBg, true);
  Show(mainAutoButtonBg, false);
  SetTextColours(false);
  UpdateDiceViewIconStatus();
}

void DiceButton::UpdateDiceBtnWithAutoMode() {
  if (diceButtonAni) diceButtonAni->SetBool("IsAutoMode", true);
  Show(mainButtonBg, false);
  Show(mainAutoButtonBg, true);
  UpdateDiceViewIconStatus();
  StopBreathing();
  if (diceIconAutoAni) diceIconAutoAni->SetTrigger("AutoAni");
}

void DiceButton::StopDiceAutoIconAni() {
  Kill(fillTween_);
  Kill(alphaTween_);
  Show(autoPressContainer, false);
  Show(mainButtonBg, true);
  Show(mainAutoButtonBg, false);
  UpdateDiceViewIconStatus();
}

void DiceButton::StopDiceAutoPlayAni() {
  Kill(alphaTween_);
  if (diceAutoIcon && diceAutoIcon->activeSelf()) {
    if (diceButtonAni) diceButtonAni->SetTrigger("Disabled");
    if (diceIconAutoAni) diceIconAutoAni->SetTrigger("Init");
  }
}

void DiceButton::UpdateDiceViewIconStatus() {
  if (spriteAtlas) {
    if (diceAutoIcon)
      if (auto* image = diceAutoIcon->GetComponent<ui::Image>())
        image->SetSprite(spriteAtlas->GetSprite("dice_btn_icon_auto"));
    if (mainButtonBottomShadow)
      if (auto* image = mainButtonBottomShadow->GetComponent<ui::Image>())
        image->SetSprite(spriteAtlas->GetSprite("dice_btn_bottom_shadow"));
  }
  const bool autoMode = curDiceMode == DiceMode::Auto;
  Show(diceAutoIcon, autoMode);
  Show(diceIcon, !autoMode);
  if (energyText) energyText->gameObject()->SetActive(true);
  if (freeRollText) freeRollText->gameObject()->SetActive(false);
  SetTextColours(autoMode);
  if (autoMode && diceIconAutoAni) diceIconAutoAni->SetTrigger("AutoAni");
}

void DiceButton::SetTextColours(bool autoLook) {
  if (energyText) energyText->SetColor(autoLook ? autoFillColor : normalFillColor);
  if (energyTextOutline) energyTextOutline->SetEffectColor(autoLook ? autoOutlineColor : normalOutlineColor);
}

// ---- the light's breathing

void DiceButton::PlayLight(const char* animation) {
  if (!lightSkelGraphic) return;
  // Played once on track 0, without looping, which is why Breathe has to start it again.
  if (const auto& state = lightSkelGraphic->AnimationState()) state->SetAnimation(0, animation, false);
}

void DiceButton::StartBreathing() {
  StopBreathing();
  breathing_ = StartRoutine(Breathe());
}

void DiceButton::StopBreathing() {
  if (breathing_) StopRoutine(breathing_);
  breathing_ = {};
}

// Plays at about 0, 8, 16 s and so on, with no exit of its own; StopBreathing ends it.
engine::Routine DiceButton::Breathe() {
  for (;;) {
    PlayLight("stop");
    co_await engine::WaitForSeconds{kBreathSeconds};
  }
}

void DiceButton::Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

std::unique_ptr<engine::Component> DiceButton::Clone() const {
  auto copy = std::make_unique<DiceButton>(*this);
  // A copy starts without this button's schedules and tweens.
  copy->autoEntry_ = {};
  copy->breathing_ = {};
  // The copy constructor shared these pointers, so the copy's Kill would end this button's own
  // fill and fade. curDiceMode is carried over as it is.
  copy->fillTween_.reset();
  copy->alphaTween_.reset();
  return copy;
}

// Lists the handle fields one by one, so a new handle field needs a line here; spriteAtlas is a
// shared asset and stays as copied.
void DiceButton::RemapReferences(const engine::CloneMap& map) {
  mainButton = map.Map(mainButton);
  mainButtonBg = map.Map(mainButtonBg);
  mainAutoButtonBg = map.Map(mainAutoButtonBg);
  mainButtonBottomShadow = map.Map(mainButtonBottomShadow);
  autoPressContainer = map.Map(autoPressContainer);
  diceIcon = map.Map(diceIcon);
  diceAutoIcon = map.Map(diceAutoIcon);
  autoPressBar = map.Map(autoPressBar);
  energyText = map.Map(energyText);
  freeRollText = map.Map(freeRollText);
  diceIconAutoAni = map.Map(diceIconAutoAni);
  lightSkelGraphic = map.Map(lightSkelGraphic);
  diceAutoCanvasGroup = map.Map(diceAutoCanvasGroup);
  energyTextOutline = map.Map(energyTextOutline);
  diceButtonAni = map.Map(diceButtonAni);
}

}  // namespace Zuvanti::Pgame
