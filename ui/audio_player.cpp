/*
 * Runs clip requests held in one static map that all players share. Play files a request and
 * starts its load, OnClipLoaded lends it a source, and MaybeStart begins playback once the clip is
 * there and the delay has passed. Update then times the plays against game time and repeats or
 * finishes them, and Stop removes a request and gives back its source and clip. Awake has to come
 * first, since new sources are added to the child it creates and Stop recycles through the
 * instance it sets.
 */
#include "ui/audio_player.h"

#include <exception>
#include <string_view>
#include <utility>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/transform.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

AudioParams::AudioParams(std::string path_, AudioType type_, int loopTimes_, float delayTime_, float volume_,
                         AudioEndFunction onEnd_)
    : path(std::move(path_)), type(type_), loopTimes(loopTimes_), delayTime(delayTime_), volume(volume_) {
  // Only a counted request ends; the end function of any other is let go here.
  if (loopTimes <= 0) {
    loopTimes = loopTimes == 0 ? 1 : -1;
    onEnd_ = nullptr;
  } else {
    onEnd = std::move(onEnd_);
  }
}

// Ids start at 1 and rise, which leaves 0 free for Play's refusal and lets Stop ignore anything
// not above 0.
PlayingAudio::PlayingAudio(AudioParams params)
    : id(++increment), createTime(engine::Time::time()), para(std::move(params)) {}

IZuLogger& AudioPlayer::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AudioPlayer");
  return *logger;
}

void AudioPlayer::Trace(const std::string& line) {
  if (AUDIO_PLAYER_DEBUG_LOG) engine::Console::Log(line);
}

// A name that already has an audio ending is returned without asking the package. Otherwise the
// endings are tried in table order, so when the package holds several variants of a name the
// earliest ending wins.
std::string AudioPlayer::ClipAssetPath(const std::string& name) {
  const auto& endings = assetpkg::AssetKind<engine::AudioClip>::kEndings;
  for (std::string_view ending : endings)
    if (name.ends_with(ending)) return name;
  if (assetpkg::AssetPackage::Contains(name)) return name;
  for (std::string_view ending : endings) {
    std::string candidate = name + std::string(ending);
    if (assetpkg::AssetPackage::Contains(candidate)) return candidate;
  }
  return name;
}

void AudioPlayer::ResetForTests() {
  // Clearing the map bypasses Stop, so the clip handles are released by hand here.
  for (auto& [id, audio] : _playingAudioDict) assetpkg::Release(audio.asset);
  _playingAudioDict.clear();
  s_instance = nullptr;
  SoundVolume = 1.0f;
  MusicVolume = 1.0f;
  AUDIO_PLAYER_DEBUG_LOG = false;
}

void AudioPlayer::Awake() {
  ZU_DCHECK_MAIN_THREAD();
  s_instance = this;
  engine::GameObject* holder = engine::GameObject::Create(kSourceHolderName);
  holder->transform()->SetParent(transform(), false);
  _audio = holder;
}

void AudioPlayer::OnDestroy() {
  // Runs before the instance is cleared, because Stop hands sources back through s_instance. The
  // map is static, so this ends every active request, whichever player filed it.
  StopAll();
  assetpkg::Release(_preloadAsset);
  _preloadAsset.reset();
  preloadTicket_.reset();
  if (s_instance == this) s_instance = nullptr;
}

void AudioPlayer::Restart() {
  ZU_DCHECK_MAIN_THREAD();
  StopAll();
  assetpkg::Release(_preloadAsset);
  _preloadAsset.reset();
  preloadTicket_.reset();
}

int AudioPlayer::PlaySound(const std::string& path, int loopTimes, float delayTime, float volume,
                           AudioEndFunction onEnd) {
  return Play(AudioParams(path, AudioType::Sound, loopTimes, delayTime, volume, std::move(onEnd)));
}

int AudioPlayer::PlayMusic(const std::string& path, int loopTimes, float delayTime, float volume,
                           AudioEndFunction onEnd) {
  return Play(AudioParams(path, AudioType::Music, loopTimes, delayTime, volume, std::move(onEnd)));
}

AudioClipHandle AudioPlayer::Load(const std::string& path,
                                  std::function<void(std::shared_ptr<const engine::AudioClip>)> done) {
  return assetpkg::LoadAssetAsync<engine::AudioClip>(
      ClipAssetPath(path),
      [done = std::move(done)](assetpkg::AssetHandle<engine::AudioClip>& handle) { done(handle.asset()); });
}

int AudioPlayer::Play(AudioParams params) {
  ZU_DCHECK_MAIN_THREAD();
  if (params.path.empty()) {
    s_logger().Error("Audio path cannot be empty.");
    return 0;
  }
  // Copied because params is moved into the request on the next line, while Load still needs the
  // path.
  const std::string path = params.path;
  PlayingAudio audio(std::move(params));
  const int id = audio.id;
  // Filed before the load begins, so that a completion running inside Load would already find the
  // request.
  _playingAudioDict.emplace(id, std::move(audio));
  // The load can outlast the player, so the callback keeps a handle and the id instead of
  // pointers.
  engine::Handle<AudioPlayer> self(this);
  AudioClipHandle asset = Load(path, [self, id](std::shared_ptr<const engine::AudioClip> clip) {
    if (AudioPlayer* player = self.Get()) player->OnClipLoaded(id, std::move(clip));
  });
  // Looked up again because a completion inside Load could have removed the entry.
  auto it = _playingAudioDict.find(id);
  if (it != _playingAudioDict.end()) it->second.asset = std::move(asset);
  return id;
}

void AudioPlayer::OnClipLoaded(int id, std::shared_ptr<const engine::AudioClip> clip) {
  ZU_DCHECK_MAIN_THREAD();
  auto it = _playingAudioDict.find(id);
  if (it == _playingAudioDict.end()) return;  // stopped while it loaded
  // A load without a clip ends the request quietly: Stop drops the end function uncalled.
  if (!clip) {
    Stop(id);
    return;
  }
  engine::AudioSource* source = RetriveSource();
  if (source == nullptr) {
    Stop(id);
    return;
  }
  source->SetClip(std::move(clip));
  // Update counts the repeats itself and calls Play for each one, so the source must not loop on
  // its own.
  source->SetLoop(false);
  it->second.source = source;
  MaybeStart(it->second, engine::Time::time());
}

// Called both when the clip arrives and when the delay runs out; the earlier call returns and the
// later one starts the play. With a 2 s delay and a clip loaded after 0.5 s, the first call sees
// delayTime 2 and returns, and Update starts it at about 2 s. If the load takes 3 s, Update finds
// no source and the load's call starts it. The channel volume is read here, so a change made
// during the wait counts.
void AudioPlayer::MaybeStart(PlayingAudio& audio, double now) {
  engine::AudioSource* source = audio.source.Get();
  if (source == nullptr || audio.para.delayTime > 0 || audio.started) return;
  const bool music = audio.para.type == AudioType::Music;
  source->SetVolume((music ? MusicVolume : SoundVolume) * audio.para.volume);
  source->SetEnabled(true);
  source->Play();
  audio.startTime = now;
  audio.started = true;
  Trace("[" + std::to_string(audio.id) + "] Start playing " + (music ? "music" : "sound") + " -> " +
        audio.para.path);
}

void AudioPlayer::PlayAgain(PlayingAudio& audio, double now) {
  // Set to the time of this pass, not to the exact end of the last play, so a repeat begins up to
  // a frame late and the delay is not made up.
  audio.startTime = now;
  if (engine::AudioSource* source = audio.source.Get()) source->Play();
}

void AudioPlayer::CallEnd(PlayingAudio& audio) {
  if (!audio.para.onEnd) return;
  // A copy runs, so an end function that stops its own request is not
  // destroyed while it runs.
  const AudioEndFunction onEnd = audio.para.onEnd;
  try {
    onEnd();
  } catch (const std::exception& e) {
    s_logger().Error(std::string("The end function of ") + audio.para.path + " failed: " + e.what());
  }
}

void AudioPlayer::Update() {
  ZU_DCHECK_MAIN_THREAD();
  const double now = engine::Time::time();
  // The ids are copied because an end function may add or stop requests during the pass; requests
  // it adds wait for the next one.
  std::vector<int> ids;
  ids.reserve(_playingAudioDict.size());
  for (const auto& [id, audio] : _playingAudioDict) ids.push_back(id);
  std::vector<int> finished;
  for (int id : ids) {
    auto it = _playingAudioDict.find(id);
    if (it == _playingAudioDict.end()) continue;  // stopped earlier in this pass
    PlayingAudio& audio = it->second;
    if (audio.para.delayTime > 0 && now - audio.createTime >= audio.para.delayTime) {
      audio.para.delayTime = 0;
      Trace("[" + std::to_string(id) + "] Delay start");
      MaybeStart(audio, now);
    }
    engine::AudioSource* source = audio.source.Get();
    if (source == nullptr || !audio.started || !source->clip()) continue;
    // The end is judged by elapsed game time: a 1.5 s clip started at 10.0 is over in the first
    // pass at or after 11.5.
    if (now - audio.startTime < source->clip()->length()) continue;
    if (audio.para.loopTimes < 1) {
      PlayAgain(audio, now);
      continue;
    }
    // With loopTimes 2, the first end leaves 1 and plays again, and the second leaves 0 and
    // finishes. A request left in the map at 0 would pass for an endless one in the next pass, so
    // it has to be stopped before this pass returns.
    audio.para.loopTimes -= 1;
    if (audio.para.loopTimes > 0) {
      PlayAgain(audio, now);
      Trace("[" + std::to_string(id) + "] Start loop " + std::to_string(audio.para.loopTimes));
      continue;
    }
    Trace("[" + std::to_string(id) + "] Finished");
    finished.push_back(id);
    CallEnd(audio);  // `audio` may be gone after this
  }
  // Stop ignores an id that its own end function has already stopped.
  for (int id : finished) Stop(id);
}

void AudioPlayer::Stop(int id) {
  ZU_DCHECK_MAIN_THREAD();
  if (id <= 0) return;
  auto it = _playingAudioDict.find(id);
  if (it == _playingAudioDict.end()) return;
  Trace("[" + std::to_string(id) + "] Stop");
  // The request leaves the map before its function and clip are released, so code run by those
  // releases no longer finds it.
  PlayingAudio audio = std::move(it->second);
  _playingAudioDict.erase(it);
  audio.para.onEnd = nullptr;
  // The source is null when the clip never arrived or the source was destroyed; RecycleSource
  // ignores that.
  if (s_instance != nullptr) s_instance->RecycleSource(audio.source.Get());
  assetpkg::Release(audio.asset);
}

// Compares the path as it was requested, before any ending is added: stopping "Audio/Click" leaves
// a request for "Audio/Click.wav" playing. The ids are gathered first because Stop erases from the
// map being walked.
void AudioPlayer::StopByPath(const std::string& path) {
  ZU_DCHECK_MAIN_THREAD();
  std::vector<int> ids;
  for (const auto& [id, audio] : _playingAudioDict)
    if (audio.para.path == path) ids.push_back(id);
  for (int id : ids) Stop(id);
}

void AudioPlayer::StopAll() {
  ZU_DCHECK_MAIN_THREAD();
  std::vector<int> ids;
  for (const auto& [id, audio] : _playingAudioDict) ids.push_back(id);
  for (int id : ids) Stop(id);
}

void AudioPlayer::PreloadAudio(const std::string& audioPath) {
  ZU_DCHECK_MAIN_THREAD();
  if (_preloadAsset) return;
  engine::Handle<AudioPlayer> self(this);
  auto ticket = std::make_shared<int>(0);  // tells this preload's completion from a later one's
  _preloadAsset = Load(audioPath, [self, ticket](std::shared_ptr<const engine::AudioClip>) {
    AudioPlayer* player = self.Get();
    if (player != nullptr && player->preloadTicket_.lock() == ticket)
      s_logger().Info("Audio preload completed.");
  });
  preloadTicket_ = ticket;
}

void AudioPlayer::SetSoundVolume(float volume) {
  ZU_DCHECK_MAIN_THREAD();
  if (volume == SoundVolume) return;
  SoundVolume = volume;
  for (auto& [id, audio] : _playingAudioDict)
    if (audio.para.type == AudioType::Sound)
      if (engine::AudioSource* source = audio.source.Get()) source->SetVolume(volume);
}

void AudioPlayer::SetMusicVolume(float volume) {
  ZU_DCHECK_MAIN_THREAD();
  if (volume == MusicVolume) return;
  MusicVolume = volume;
  for (auto& [id, audio] : _playingAudioDict)
    if (audio.para.type == AudioType::Music)
      if (engine::AudioSource* source = audio.source.Get()) source->SetVolume(volume);
}

engine::AudioSource* AudioPlayer::RetriveSource() {
  // Pooled sources can be destroyed while idle, so dead handles are dropped until a live one turns
  // up.
  while (!_sourcePool.empty()) {
    engine::AudioSource* source = _sourcePool.front().Get();
    _sourcePool.pop_front();
    if (source != nullptr) return source;
  }
  if (!_audio) return nullptr;  // the child went with a scene change
  auto* source = _audio->AddComponent<engine::AudioSource>();
  source->SetEnabled(false);
  return source;
}

void AudioPlayer::RecycleSource(engine::AudioSource* source) {
  if (source == nullptr) return;
  // The limit covers idle sources, not lent ones: if 12 play at once and all come back to an empty
  // pool, 8 are kept and 4 destroyed.
  if (_sourcePool.size() >= SourcePoolSize) {
    engine::Destroy(source);
    return;
  }
  source->SetEnabled(false);
  _sourcePool.emplace_back(source);
}

// The pointer leads into the map and is valid only until that request is stopped, so it should not
// be kept across frames.
const PlayingAudio* AudioPlayer::Find(int id) {
  auto it = _playingAudioDict.find(id);
  return it == _playingAudioDict.end() ? nullptr : &it->second;
}

}  // namespace ZuFramework
