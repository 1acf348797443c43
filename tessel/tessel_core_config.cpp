/*
 * Holds the kit's process-wide settings and reads the application's identity from a JSON resource.
 * The shared strings live in one block behind one mutex, and each accessor copies a value in or
 * out while it holds the lock. Initialize copies one of the two service roots into the active
 * root, which is empty until then. The identity takes a separate path: Load returns a new object
 * filled from the resource and leaves the shared block alone.
 */
#include "tessel/tessel_core_config.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "core/game_settings.h"
#include "engine/application.h"
#include "engine/resources.h"
#include "tasks/thread_switch.h"

#ifndef ZU_TESSEL_RELEASE_SERVICE_ROOT
#error "ZU_TESSEL_RELEASE_SERVICE_ROOT is a build setting (tessel/CMakeLists.txt)"
#endif
#ifndef ZU_TESSEL_TEST_SERVICE_ROOT
#error "ZU_TESSEL_TEST_SERVICE_ROOT is a build setting (tessel/CMakeLists.txt)"
#endif

namespace Zuvanti::Tessel::Core {

namespace {

struct StaticValues {
  std::mutex mutex;
  std::string persistentDataPath;                            // guarded by mutex
  std::string cgiRoot;                                       // guarded by mutex
  std::string releaseRoot = ZU_TESSEL_RELEASE_SERVICE_ROOT;  // guarded by mutex
  std::string testRoot = ZU_TESSEL_TEST_SERVICE_ROOT;        // guarded by mutex
};

// The block is created on the first call, and C++ makes that first initialisation of a local
// static thread-safe, so callers need no set-up step.
StaticValues& Values() {
  static StaticValues* values = new StaticValues();  // read by pool threads while the process ends
  return *values;
}

}  // namespace

void TesselCoreConfig::Initialize() {
  // This setter takes the mutex itself. It has to run before the lock below, because std::mutex is
  // not recursive and a nested lock would be undefined behaviour.
  SetApplicationPersistentDataPath(engine::Application::persistentDataPath().string());
  const bool release = ZuFramework::GameSettings::IsRelease();
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  // The chosen root is copied, not referenced, so a later SetServiceRoots leaves CGI_ROOT
  // unchanged until Initialize runs again.
  v.cgiRoot = release ? v.releaseRoot : v.testRoot;
}

std::shared_ptr<TesselCoreConfig> TesselCoreConfig::Load() {
  return engine::Resources::LoadSettings<TesselCoreConfig>(TESSEL_CORE_CONFIG_RES_NAME);
}

tasks::Task<std::shared_ptr<TesselCoreConfig>> TesselCoreConfig::LoadAsync() {
  // The switch has to come before Load, otherwise the resource would be read on the caller's
  // thread.
  co_await tasks::SwitchToThreadPool();
  co_return Load();
}

std::string TesselCoreConfig::ToString() const {
  return "TesselCoreConfig[" + appId + "]";
}

// Returns a copy made under the lock. A reference would let the caller read the string while
// another thread replaces it.
std::string TesselCoreConfig::APPLICATION_PERSISTENT_DATA_PATH() {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  return v.persistentDataPath;
}

void TesselCoreConfig::SetApplicationPersistentDataPath(std::string path) {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  v.persistentDataPath = std::move(path);
}

std::string TesselCoreConfig::CGI_ROOT() {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  return v.cgiRoot;
}

std::string TesselCoreConfig::ReleaseServiceRoot() {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  return v.releaseRoot;
}

std::string TesselCoreConfig::TestServiceRoot() {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  return v.testRoot;
}

void TesselCoreConfig::SetServiceRoots(std::string_view releaseRoot, std::string_view testRoot) {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  v.releaseRoot = std::string(releaseRoot);
  v.testRoot = std::string(testRoot);
}

void TesselCoreConfig::ResetForTests() {
  StaticValues& v = Values();
  {
    std::lock_guard lock(v.mutex);
    v.persistentDataPath.clear();
    v.cgiRoot.clear();
    v.releaseRoot = ZU_TESSEL_RELEASE_SERVICE_ROOT;
    v.testRoot = ZU_TESSEL_TEST_SERVICE_ROOT;
  }
  // The interval is atomic and not part of the guarded block, so it is reset outside the lock.
  pullInterval.store(DEFAULT_PULL_INTERVAL_MS);
}

void from_json(const nlohmann::json& json, TesselCoreConfig& config) {
  if (!json.is_object())
    throw nlohmann::json::type_error::create(302, "TesselCoreConfig needs a JSON object", &json);
  // A missing key gives an empty string, but a key with a non-string value throws: {"appId": 5}
  // fails, while {} yields two empty strings.
  config.appId = json.value("appId", std::string());
  config.appSecret = json.value("appSecret", std::string());
}

}  // namespace Zuvanti::Tessel::Core
