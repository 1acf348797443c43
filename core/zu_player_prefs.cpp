#include "core/zu_player_prefs.h"

#include <map>
#include <set>
#include <variant>
#include <vector>

#include "core/coroutine_proxy.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/preferences.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// The store's view of a key: the value keeps the type of the operation that
// put it there.
using CachedValue = std::variant<int, float, std::string>;
// One pending change: a typed write, or the key's deletion.
struct Deletion {};
using Change = std::variant<int, float, std::string, Deletion>;

const char* TypeName(const CachedValue& value) {
  switch (value.index()) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "string";
  }
}

struct State {
  std::map<std::string, CachedValue, std::less<>> s_cache;
  std::map<std::string, Change, std::less<>> s_cachedChangesToApply;
  std::set<std::string, std::less<>> s_syncedKeys;
  bool isFlushScheduled = false;
  int flushDelayFrames = 0;
  engine::RoutineHandle flushTask_;
  engine::Handle<engine::Component> saver_;
};

State& S() {
  static State state;
  return state;
}

void Apply(const std::string& key, const Change& change) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int>) engine::Preferences::SetInt(key, v);
        if constexpr (std::is_same_v<V, float>) engine::Preferences::SetFloat(key, v);
        if constexpr (std::is_same_v<V, std::string>) engine::Preferences::SetString(key, v);
        if constexpr (std::is_same_v<V, Deletion>) engine::Preferences::DeleteKey(key);
      },
      change);
}

// Writes what is pending when the application pauses or quits. Components
// hear these before the engine's store saves itself, so a process killed
// after a pause has lost nothing.
class PlayerPrefsSaver : public engine::Component {
 public:
  void OnApplicationPause(bool paused) override {
    if (paused) ZuPlayerPrefs::Save();
  }
  void OnApplicationQuit() override { ZuPlayerPrefs::Save(); }
};

void EnsureSaver() {
  State& s = S();
  if (s.saver_ || engine::Engine::Current() == nullptr) return;
  engine::GameObject* holder = engine::GameObject::Create("ZuPlayerPrefs");
  holder->SetHidden(true);
  engine::DontDestroyOnLoad(holder);
  s.saver_ = holder->AddComponent<PlayerPrefsSaver>();
}

template <class T>
T ReadCached(std::string_view key, T defaultValue) {
  State& s = S();
  if (!s.s_syncedKeys.contains(key)) {
    s.s_syncedKeys.emplace(key);
    if (engine::Preferences::HasKey(key)) {
      T value;
      if constexpr (std::is_same_v<T, int>) value = engine::Preferences::GetInt(key);
      if constexpr (std::is_same_v<T, float>) value = engine::Preferences::GetFloat(key);
      if constexpr (std::is_same_v<T, std::string>) value = engine::Preferences::GetString(key);
      s.s_cache.insert_or_assign(std::string(key), value);
      return value;
    }
    if (auto it = s.s_cache.find(key); it != s.s_cache.end()) s.s_cache.erase(it);
    return defaultValue;
  }
  auto it = s.s_cache.find(key);
  if (it == s.s_cache.end()) return defaultValue;
  if (const T* value = std::get_if<T>(&it->second)) return *value;
  static constexpr const char* kWanted =
      std::is_same_v<T, int> ? "int" : (std::is_same_v<T, float> ? "float" : "string");
  throw ZuInvalidCastError("Specified cast is not valid: \"" + std::string(key) + "\" holds a " +
                           TypeName(it->second) + ", read as a " + kWanted);
}

// False when the key already holds this value with this type: no change,
// and the quiet period is not restarted.
template <class T>
bool WriteCached(std::string_view key, T value) {
  State& s = S();
  if (s.s_syncedKeys.contains(key)) {
    auto it = s.s_cache.find(key);
    if (it != s.s_cache.end()) {
      const T* cached = std::get_if<T>(&it->second);
      if (cached != nullptr && *cached == value) return false;
    }
  }
  std::string name(key);
  s.s_cache.insert_or_assign(name, value);
  s.s_cachedChangesToApply.insert_or_assign(name, Change(std::move(value)));
  s.s_syncedKeys.insert(std::move(name));
  return true;
}

}  // namespace

int ZuPlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  ZU_DCHECK_MAIN_THREAD();
  return ReadCached<int>(key, defaultValue);
}

float ZuPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  ZU_DCHECK_MAIN_THREAD();
  return ReadCached<float>(key, defaultValue);
}

std::string ZuPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  ZU_DCHECK_MAIN_THREAD();
  return ReadCached<std::string>(key, std::string(defaultValue));
}

int ZuPlayerPrefs::SetInt(std::string_view key, int value) {
  ZU_DCHECK_MAIN_THREAD();
  if (WriteCached<int>(key, value)) ScheduleFlushTask();
  return value;
}

float ZuPlayerPrefs::SetFloat(std::string_view key, float value) {
  ZU_DCHECK_MAIN_THREAD();
  if (WriteCached<float>(key, value)) ScheduleFlushTask();
  return value;
}

std::string ZuPlayerPrefs::SetString(std::string_view key, std::string_view value) {
  ZU_DCHECK_MAIN_THREAD();
  if (WriteCached<std::string>(key, std::string(value))) ScheduleFlushTask();
  return std::string(value);
}

void ZuPlayerPrefs::DeleteKey(std::string_view key) {
  ZU_DCHECK_MAIN_THREAD();
  State& s = S();
  if (s.s_syncedKeys.contains(key) && !s.s_cache.contains(key)) return;  // known to be absent
  std::string name(key);
  if (auto it = s.s_cache.find(key); it != s.s_cache.end()) s.s_cache.erase(it);
  s.s_cachedChangesToApply.insert_or_assign(name, Change(Deletion{}));
  s.s_syncedKeys.insert(std::move(name));
  ScheduleFlushTask();
}

bool ZuPlayerPrefs::HasKey(std::string_view key) {
  ZU_DCHECK_MAIN_THREAD();
  State& s = S();
  if (s.s_syncedKeys.contains(key)) return s.s_cache.contains(key);
  return engine::Preferences::HasKey(key);
}

void ZuPlayerPrefs::DeleteAll() {
  ZU_DCHECK_MAIN_THREAD();
  State& s = S();
  engine::Preferences::DeleteAll();
  s.s_syncedKeys.clear();
  s.s_cachedChangesToApply.clear();
  s.s_cache.clear();
}

void ZuPlayerPrefs::Save() {
  ZU_DCHECK_MAIN_THREAD();
  State& s = S();
  if (s.s_cachedChangesToApply.empty()) return;
  // A snapshot: a change that writes reaches nothing of ours, but the map
  // is cleared only once every change has run.
  const std::vector<std::pair<std::string, Change>> changes(s.s_cachedChangesToApply.begin(),
                                                            s.s_cachedChangesToApply.end());
  for (const auto& [key, change] : changes) Apply(key, change);
  s.s_cachedChangesToApply.clear();
  engine::Preferences::Save();
}

std::size_t ZuPlayerPrefs::PendingCount() {
  return S().s_cachedChangesToApply.size();
}

bool ZuPlayerPrefs::IsFlushScheduled() {
  return S().isFlushScheduled;
}

void ZuPlayerPrefs::ResetForTests() {
  State& s = S();
  CoroutineProxy::Stop(s.flushTask_);
  if (engine::Component* saver = s.saver_.Get()) engine::DestroyImmediate(saver->gameObject());
  s = State{};
}

void ZuPlayerPrefs::ScheduleFlushTask() {
  State& s = S();
  s.flushDelayFrames = FLUSH_DELAY_FRAMES;
  EnsureSaver();
  // A task whose host was destroyed (or whose engine went away) ended
  // without clearing the flag; without this check nothing pending would
  // ever be written again.
  if (s.isFlushScheduled && s.flushTask_ && !s.flushTask_.IsDone()) return;
  s.isFlushScheduled = true;
  s.flushTask_ = {};
  engine::RoutineHandle task = CoroutineProxy::Start(DoFlush());
  // The first step may already have ended the task (nothing to wait for).
  if (s.isFlushScheduled) s.flushTask_ = std::move(task);
}

engine::Routine ZuPlayerPrefs::DoFlush() {
  State& s = S();
  // Quiet period: the step that brings the countdown to 0 goes on to write.
  while (--s.flushDelayFrames >= 1) co_await engine::NextFrame{};
  for (;;) {
    if (s.s_cachedChangesToApply.empty()) break;
    std::vector<std::string> keys;
    keys.reserve(s.s_cachedChangesToApply.size());
    for (const auto& entry : s.s_cachedChangesToApply) keys.push_back(entry.first);
    for (const std::string& key : keys) {
      auto it = s.s_cachedChangesToApply.find(key);
      if (it == s.s_cachedChangesToApply.end()) continue;  // written by Save or dropped by DeleteAll
      const Change change = std::move(it->second);
      s.s_cachedChangesToApply.erase(it);
      Apply(key, change);
      if (s.s_cachedChangesToApply.size() % MAX_EXEC_PER_FRAME == 0) co_await engine::NextFrame{};
    }
  }
  s.isFlushScheduled = false;
  s.flushTask_ = {};
}

}  // namespace ZuFramework
