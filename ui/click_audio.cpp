/*
 * Plays one sound through the AudioPlayer when the object is pressed, and lets DealClickAudio add
 * or remove that behaviour at run time.
 */
#include "ui/click_audio.h"

#include "engine/game_object.h"
#include "tasks/main_thread_check.h"
#include "ui/audio_player.h"

namespace ZuFramework {

void ClickAudio::Awake() {
  button_ = gameObject()->GetComponent<ui::Button>();
}

void ClickAudio::OnPointerDown(ui::PointerEventData& /*data*/) {
  ZU_DCHECK_MAIN_THREAD();
  // Only a button that is present can silence the press; an object without one still plays.
  if (ui::Button* button = button_.Get();
      button != nullptr && (!button->interactable() || !button->enabled()))
    return;
  if (!audioName || audioName->empty() || AudioPlayer::Instance() == nullptr) return;
  // No loop count, no delay, full volume and no end function.
  AudioPlayer::Instance()->PlaySound(*audioName, 0, 0, 1, nullptr);
}

std::unique_ptr<engine::Component> ClickAudio::Clone() const {
  auto copy = std::make_unique<ClickAudio>();
  // The button handle is left empty, because the copy must find its own button in Awake.
  copy->audioName = audioName;
  return copy;
}

void DealClickAudio(engine::GameObject* object, bool add) {
  ZU_DCHECK_MAIN_THREAD();
  if (object == nullptr || object->IsDestroyed()) return;
  auto* existing = object->GetComponent<ClickAudio>();
  if (add) {
    // Adding twice leaves one component, so a press does not play the sound twice.
    if (existing == nullptr) object->AddComponent<ClickAudio>();
  } else if (existing != nullptr) {
    engine::Destroy(existing);
  }
}

}  // namespace ZuFramework
