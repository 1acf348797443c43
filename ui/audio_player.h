// AudioPlayer: plays sound effects and music for the scripts. Each request
// names a clip by its asset path, with a play count, a start delay, a volume
// factor and a function called when its last play ends; clips load through
// the asset package's typed loads and play on audio sources lent from a small pool on the
// child object "AudioPlayer". Two channel volumes scale their requests.
// The script members (with the Lua end functions) are the UI kit's.
//
//   int id = AudioPlayer::Instance()->PlaySound("Assets/Common/Audios/ClickBtn", 1, 0, 1, [] { ... });
//   AudioPlayer::Instance()->Stop(id);        // the end function is released, not called
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assetpkg/audio_clip_kind.h"
#include "core/zu_component.h"
#include "core/zu_logger.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace ZuFramework {

enum class AudioType { Sound = 0, Music = 1 };

// The host form of an end function: released by destroying it (the UI kit's
// Lua form disposes its function then).
using AudioEndFunction = std::function<void()>;

// One request, its play count normalised: 0 is one play and a negative count
// endless (-1); in both cases the end function is released at once.
struct AudioParams {
  AudioParams(std::string path, AudioType type, int loopTimes, float delayTime, float volume,
              AudioEndFunction onEnd);

  std::string path;
  AudioType type;
  int loopTimes;    // plays still to come, the current one counted; -1 endless
  float delayTime;  // seconds from the request; 0 once passed
  float volume;     // factor on the channel volume
  AudioEndFunction onEnd;
};

// The typed load of a clip in the asset package, held while its request lives.
using AudioClipHandle = std::shared_ptr<assetpkg::AssetHandle<engine::AudioClip>>;

// One active request.
struct PlayingAudio {
  explicit PlayingAudio(AudioParams params);

  static inline int increment = 0;  // last id handed out, for the process
  int id;
  double createTime;
  double startTime = 0;
  bool started = false;  // whether the first play has begun (a play may begin at game time 0)
  AudioParams para;
  engine::Handle<engine::AudioSource> source;
  AudioClipHandle asset;
};

class AudioPlayer : public ZuComponent {
 public:
  static constexpr const char* kSourceHolderName = "AudioPlayer";
  static constexpr std::size_t SourcePoolSize = 8;
  // Trace lines to the engine console; off by default.
  static inline bool AUDIO_PLAYER_DEBUG_LOG = false;
  static inline float SoundVolume = 1.0f;
  static inline float MusicVolume = 1.0f;

  static AudioPlayer* Instance() { return s_instance; }
  static IZuLogger& s_logger();

  // A request on the Sound / Music channel; its id, or 0 for an empty path.
  int PlaySound(const std::string& path, int loopTimes, float delayTime, float volume,
                AudioEndFunction onEnd);
  int PlayMusic(const std::string& path, int loopTimes, float delayTime, float volume,
                AudioEndFunction onEnd);
  int Play(AudioParams params);
  // Ends one request: its end function released uncalled, its source back in
  // the pool, its clip handle released. Nothing for an id <= 0 or not active.
  void Stop(int id);
  void StopByPath(const std::string& path);  // every request of exactly that path
  void StopAll();
  // Loads one clip ahead and keeps it until the game restarts; a second
  // preload before that is ignored.
  void PreloadAudio(const std::string& audioPath);
  void SetSoundVolume(float volume);
  void SetMusicVolume(float volume);

  // Wake: Instance, and the child "AudioPlayer" that carries every source.
  void Awake() override;
  // The pass over the requests active when it begins (delays, ends of plays,
  // end functions), then the finished ones stopped in order.
  void Update() override;
  // Its requests end with it.
  void OnDestroy() override;
  // Game restart: every request stopped, the preload released; the volumes
  // and the id counter stay.
  void Restart() override;

  // The oldest idle source, or a new disabled one on the child (null once the child is gone).
  engine::AudioSource* RetriveSource();
  // Back to the pool (disabled), or destroyed when the pool is full.
  void RecycleSource(engine::AudioSource* source);

  engine::GameObject* sourceHolder() const { return _audio.Get(); }
  std::size_t idleSourceCount() const { return _sourcePool.size(); }
  bool holdsPreloadAsset() const { return _preloadAsset != nullptr; }
  // The active request of an id, or null.
  static const PlayingAudio* Find(int id);
  static std::size_t playingCount() { return _playingAudioDict.size(); }

  // The asset path a clip name loads from: the name itself when it ends in an
  // audio ending (".wav", ".ogg", ".mp3") or the package holds it, else the
  // first name with an audio ending added that the package holds
  // ("Audio/Click" loads "Audio/Click.wav"), else the name (whose load fails).
  static std::string ClipAssetPath(const std::string& name);
  // Instance, the requests (their clips released) and the volumes back to
  // their start; the id counter keeps rising.
  static void ResetForTests();

 private:
  void OnClipLoaded(int id, std::shared_ptr<const engine::AudioClip> clip);
  void MaybeStart(PlayingAudio& audio, double now);
  void PlayAgain(PlayingAudio& audio, double now);
  void CallEnd(PlayingAudio& audio);
  AudioClipHandle Load(const std::string& path,
                       std::function<void(std::shared_ptr<const engine::AudioClip>)> done);
  static void Trace(const std::string& line);

  engine::Handle<engine::GameObject> _audio;
  std::deque<engine::Handle<engine::AudioSource>> _sourcePool;
  AudioClipHandle _preloadAsset;
  std::weak_ptr<int> preloadTicket_;  // the held preload's, to tell its completion from a released one's

  static inline std::map<int, PlayingAudio> _playingAudioDict;
  static inline AudioPlayer* s_instance = nullptr;
};

}  // namespace ZuFramework
