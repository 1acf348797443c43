// The kit's configuration: the application's id and secret at the log
// service (the built-in resource "TesselCoreConfig", a JSON object
// {"appId": "...", "appSecret": "..."}), the service root chosen at load,
// the persistent data folder and the pull interval.
//
//   TesselCoreConfig::Initialize();                 // load hook: folder and service root
//   std::shared_ptr<TesselCoreConfig> c = TesselCoreConfig::Load();   // null when missing
//   std::string url = TesselCoreConfig::CGI_ROOT() + "/login";
//   TesselCoreConfig::pullInterval.store(60000);
//
// The two service roots are build settings (CMake cache entries
// ZU_TESSEL_RELEASE_SERVICE_ROOT and ZU_TESSEL_TEST_SERVICE_ROOT); tests set
// their own before Initialize. The secret lives only in the resource: it is
// never part of ToString or of any log line. The static values may be read
// from any thread; Initialize and Load run on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "tasks/task.h"

namespace Zuvanti::Tessel::Core {

class TesselCoreConfig {
 public:
  static constexpr const char* TESSEL_CORE_CONFIG_RES_NAME = "TesselCoreConfig";
  static constexpr const char* TESSEL_CORE_CONFIG_STORAGE_PATH = "Assets/Resources/TesselCoreConfig.asset";
  static constexpr std::int64_t DEFAULT_PULL_INTERVAL_MS = 300000;

  std::string appId;
  std::string appSecret;

  // Stores the engine's persistent data folder and chooses the service root:
  // the release root when GameSettings::IsRelease(), else the test root.
  static void Initialize();
  // The resource, or null when it is missing. Content that does not fit is a
  // std::runtime_error naming the resource.
  static std::shared_ptr<TesselCoreConfig> Load();
  // The same, read on a pool thread; the task completes there.
  static tasks::Task<std::shared_ptr<TesselCoreConfig>> LoadAsync();

  // "TesselCoreConfig[<appId>]".
  std::string ToString() const;

  static std::string APPLICATION_PERSISTENT_DATA_PATH();
  static void SetApplicationPersistentDataPath(std::string path);  // the kit only
  static std::string CGI_ROOT();
  // Milliseconds between pulls; the session worker replaces it.
  static inline std::atomic<std::int64_t> pullInterval{DEFAULT_PULL_INTERVAL_MS};

  // The build's service roots; tests replace them before Initialize.
  static std::string ReleaseServiceRoot();
  static std::string TestServiceRoot();
  static void SetServiceRoots(std::string_view releaseRoot, std::string_view testRoot);

  // Empty folder and root, the build's service roots, the default interval.
  static void ResetForTests();
};

void from_json(const nlohmann::json& json, TesselCoreConfig& config);

}  // namespace Zuvanti::Tessel::Core
