#include "ui/audio_player.h"

#include "engine/transform.h"

namespace ZuFramework {

void AudioPlayer::Awake() {
  s_instance = this;
  engine::GameObject* holder = engine::GameObject::Create(kSourceHolderName);
  holder->transform()->SetParent(transform());
  sourceHolder_ = holder;
}

void AudioPlayer::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void AudioPlayer::Restart() {
  playing_.clear();
  _preloadAsset.reset();
}

}  // namespace ZuFramework
