// AudioPlayer: the UI kit's sound component, added ninth by the launch. For
// now it only has what the launch relies on: Instance and the child object
// "AudioPlayer" that holds its audio sources, both made at wake, and the
// restart that stops every sound and lets go of its preloaded asset.
//
//   AudioPlayer::Instance()->sourceHolder();   // the "AudioPlayer" child of the launch object
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace ZuFramework {

class AudioPlayer : public ZuComponent {
 public:
  static constexpr const char* kSourceHolderName = "AudioPlayer";

  // The component the engine woke last; null before.
  static AudioPlayer* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;
  // Stops every sound and releases the preloaded sound asset.
  void Restart() override;

  engine::GameObject* sourceHolder() const { return sourceHolder_.Get(); }
  std::size_t playingCount() const { return playing_.size(); }
  bool holdsPreloadAsset() const { return _preloadAsset != nullptr; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  engine::Handle<engine::GameObject> sourceHolder_;
  std::vector<std::string> playing_;
  std::shared_ptr<void> _preloadAsset;

  static inline AudioPlayer* s_instance = nullptr;
};

}  // namespace ZuFramework
