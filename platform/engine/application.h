// Application state: the folders the application was given, the platform it
// reports, its version and identifier, the system language, network
// reachability, and the current engine's pause, focus and quit.
//
//   engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);   // tests pick a branch
//   auto dataDir = engine::Application::dataPath();          // "$APP_DATA_PATH$": the content folder by
//   default engine::Application::pauseChanged().Add([](bool paused) { ... }); engine::Application::Quit();
//
// Folders come from the current engine's options unless set here. The other
// values are process-wide settings of the host (or a test) with the defaults
// below; ResetForTests restores them. Any thread may read; set them on the main
// thread before the code that reads them runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/event.h"

namespace engine {

// The platform the application reports. Android is the product's platform
// and the default.
enum class RuntimePlatform {
  Android,
  IPhonePlayer,
  WebGLPlayer,
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  LinuxEditor,
  WindowsEditor,
  OSXEditor,
};

std::string_view ToString(RuntimePlatform platform);

enum class SystemLanguage {
  Unknown,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Dutch,
  English,
  French,
  German,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Norwegian,
  Polish,
  Portuguese,
  Russian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Vietnamese,
};

// The enumerator's name ("ChineseSimplified").
std::string_view ToString(SystemLanguage language);

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

// The enumerator's name ("ReachableViaCarrierDataNetwork"); "Unknown" for a
// value outside the enumeration.
std::string_view ToString(NetworkReachability reachability);

class Application {
 public:
  // ---- Folders
  // The persistent data folder: the current engine's, unless set.
  static std::filesystem::path persistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
  // The built-in content folder: the current engine's content folder, unless set.
  static std::filesystem::path contentPath();
  static void SetContentPath(std::filesystem::path path);
  // The built-in content folder as a "file://" URL (no trailing slash).
  static std::string contentURL();
  // The application's data folder; by default the content folder.
  static std::filesystem::path dataPath();
  static void SetDataPath(std::filesystem::path path);
  // The resources folder: kResourcesFolderName in the content folder, unless set.
  static constexpr const char* kResourcesFolderName = "Resources";
  static std::filesystem::path resourcesPath();
  static void SetResourcesPath(std::filesystem::path path);
  // The temporary folder: the engine's, else the system's.
  static std::filesystem::path temporaryCachePath();
  static void SetTemporaryCachePath(std::filesystem::path path);

  // ---- Platform and build
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform platform);
  // True for the editor platforms.
  static bool isEditor();
  static bool isMobilePlatform();  // Android and iPhone
  static std::string version();    // "1.0.0" unless set
  static void SetVersion(std::string version);
  static std::string identifier();  // "com.zuvanti.client" unless set
  static void SetIdentifier(std::string identifier);

  // ---- Device state
  static SystemLanguage systemLanguage();  // English unless set
  static void SetSystemLanguage(SystemLanguage language);
  static NetworkReachability internetReachability();  // local-area network unless set
  static void SetInternetReachability(NetworkReachability reachability);

  // ---- The current engine's application events; std::logic_error without an engine.
  static Event<bool>& pauseChanged();
  static Event<bool>& focusChanged();
  static Event<>& quitting();
  static bool isPaused();
  static bool isFocused();
  // Asks the current engine to quit; nothing without an engine.
  static void Quit();

  static void ResetForTests();
};

}  // namespace engine
