/*
 * Answers questions about the application from one process-wide Settings object and the engine
 * that is current. Reads and writes of the settings go through WithSettings, which holds the mutex
 * and hands back copies. A folder getter looks for a set value first and falls back to the engine
 * or the system after the lock is released. Pause, focus and quit are not stored here but passed
 * on to the current engine.
 */
#include "engine/application.h"

#include <mutex>
#include <optional>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/web_url.h"

namespace engine {

namespace {

// The initial values here are the defaults that ResetForTests restores. The folders are optional
// so that "not set" differs from "set to an empty path".
struct Settings {
  std::optional<std::filesystem::path> persistentDataPath, contentPath, dataPath, resourcesPath,
      temporaryPath;
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string version = "1.0.0";
  std::string identifier = "com.zuvanti.client";
  SystemLanguage language = SystemLanguage::English;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

std::mutex g_settingsMutex;
Settings g_settings;  // guarded by g_settingsMutex

// Runs f under the lock. The plain auto return type makes the result a copy, so no caller holds a
// reference into g_settings after unlocking. f must not call a function that uses WithSettings,
// because std::mutex cannot be locked twice by one thread.
template <class F>
auto WithSettings(F f) {
  std::lock_guard lock(g_settingsMutex);
  return f(g_settings);
}

// For the members that return a reference and so have nothing to give back without an engine.
Engine& CurrentEngine() {
  Engine* e = Engine::Current();
  if (!e) throw std::logic_error("no engine is running");
  return *e;
}

}  // namespace

std::string_view ToString(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::LinuxEditor:
      return "LinuxEditor";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
  }
  // Reached only for a value outside the enumeration, which reads as the default platform.
  return "Android";
}

std::string_view ToString(SystemLanguage language) {
  // Indexed by the enumerator's value, so the order must match SystemLanguage exactly: English is
  // 5 and takes the sixth name. A language added to the enumeration needs its name at the same
  // position.
  static constexpr std::string_view kNames[] = {
      "Unknown",
      "Chinese",
      "ChineseSimplified",
      "ChineseTraditional",
      "Dutch",
      "English",
      "French",
      "German",
      "Indonesian",
      "Italian",
      "Japanese",
      "Korean",
      "Norwegian",
      "Polish",
      "Portuguese",
      "Russian",
      "Spanish",
      "Swedish",
      "Thai",
      "Turkish",
      "Vietnamese",
  };
  // A negative value turns into a very large index here and fails the bound check, giving
  // "Unknown".
  const auto i = static_cast<std::size_t>(language);
  return i < std::size(kNames) ? kNames[i] : "Unknown";
}

std::string_view ToString(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable:
      return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  return "Unknown";
}

std::filesystem::path Application::persistentDataPath() {
  // Tests whether a path was set, not whether it is empty, so an empty path set on purpose also
  // hides the engine's folder.
  if (auto set = WithSettings([](Settings& s) { return s.persistentDataPath; })) return *set;
  Engine* e = Engine::Current();
  return e ? e->persistentDataPath() : std::filesystem::path();
}

// A set path stays in force until it is set again or ResetForTests clears it; no argument brings
// back the engine's folder.
void Application::SetPersistentDataPath(std::filesystem::path path) {
  WithSettings([&](Settings& s) { s.persistentDataPath = std::move(path); });
}

std::filesystem::path Application::contentPath() {
  if (auto set = WithSettings([](Settings& s) { return s.contentPath; })) return *set;
  Engine* e = Engine::Current();
  return e ? e->contentPath() : std::filesystem::path();
}

void Application::SetContentPath(std::filesystem::path path) {
  WithSettings([&](Settings& s) { s.contentPath = std::move(path); });
}

// Built from contentPath on each call, so it follows SetContentPath and a change of engine.
std::string Application::contentURL() {
  return FileUrl(contentPath());
}

std::filesystem::path Application::dataPath() {
  if (auto set = WithSettings([](Settings& s) { return s.dataPath; })) return *set;
  // Called after the lambda has released the lock, as contentPath takes it again. A path given to
  // SetContentPath therefore moves this folder too.
  return contentPath();
}

void Application::SetDataPath(std::filesystem::path path) {
  WithSettings([&](Settings& s) { s.dataPath = std::move(path); });
}

std::filesystem::path Application::resourcesPath() {
  if (auto set = WithSettings([](Settings& s) { return s.resourcesPath; })) return *set;
  const auto content = contentPath();
  // Without a content folder the result stays empty; appending to an empty path would give a
  // relative "Resources", looked up in the working directory.
  return content.empty() ? std::filesystem::path() : content / kResourcesFolderName;
}

void Application::SetResourcesPath(std::filesystem::path path) {
  WithSettings([&](Settings& s) { s.resourcesPath = std::move(path); });
}

std::filesystem::path Application::temporaryCachePath() {
  if (auto set = WithSettings([](Settings& s) { return s.temporaryPath; })) return *set;
  Engine* e = Engine::Current();
  // An engine with an empty temporary path counts as having none, so the system's folder is used.
  if (e && !e->temporaryPath().empty()) return e->temporaryPath();
  std::error_code ec;
  // The error_code form reports failure without throwing, which lets the last line fall back to
  // /tmp.
  auto tmp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : tmp;
}

void Application::SetTemporaryCachePath(std::filesystem::path path) {
  WithSettings([&](Settings& s) { s.temporaryPath = std::move(path); });
}

RuntimePlatform Application::platform() {
  return WithSettings([](Settings& s) { return s.platform; });
}

void Application::SetPlatform(RuntimePlatform platform) {
  WithSettings([&](Settings& s) { s.platform = platform; });
}

bool Application::isEditor() {
  // Read once, so the comparisons see the same platform even if another thread sets it meanwhile.
  const auto p = platform();
  return p == RuntimePlatform::LinuxEditor || p == RuntimePlatform::WindowsEditor ||
         p == RuntimePlatform::OSXEditor;
}

bool Application::isMobilePlatform() {
  const auto p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

std::string Application::version() {
  return WithSettings([](Settings& s) { return s.version; });
}

void Application::SetVersion(std::string version) {
  WithSettings([&](Settings& s) { s.version = std::move(version); });
}

std::string Application::identifier() {
  return WithSettings([](Settings& s) { return s.identifier; });
}

void Application::SetIdentifier(std::string identifier) {
  WithSettings([&](Settings& s) { s.identifier = std::move(identifier); });
}

SystemLanguage Application::systemLanguage() {
  return WithSettings([](Settings& s) { return s.language; });
}

void Application::SetSystemLanguage(SystemLanguage language) {
  WithSettings([&](Settings& s) { s.language = language; });
}

NetworkReachability Application::internetReachability() {
  return WithSettings([](Settings& s) { return s.reachability; });
}

void Application::SetInternetReachability(NetworkReachability reachability) {
  WithSettings([&](Settings& s) { s.reachability = reachability; });
}

// Asks for the engine at each call, so a handler is added to the engine that is current at that
// moment.
Event<bool>& Application::pauseChanged() {
  return CurrentEngine().pauseChanged();
}

Event<bool>& Application::focusChanged() {
  return CurrentEngine().focusChanged();
}

Event<>& Application::quitting() {
  return CurrentEngine().quitting();
}

bool Application::isPaused() {
  Engine* e = Engine::Current();
  return e && e->isPaused();
}

// Without an engine the application counts as focused, while isPaused counts it as not paused:
// both report the normal running state.
bool Application::isFocused() {
  Engine* e = Engine::Current();
  return !e || e->isFocused();
}

void Application::Quit() {
  if (Engine* e = Engine::Current()) e->Quit();
}

void Application::ResetForTests() {
  // Replaces all the settings in one step under the lock, folders included. The current engine and
  // its events are left alone.
  WithSettings([](Settings& s) { s = Settings{}; });
}

}  // namespace engine
