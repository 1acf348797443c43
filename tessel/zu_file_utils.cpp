/*
 * Resolves a folder name against the persistent data root and creates the folder on demand,
 * logging through one shared class logger.
 */
#include "tessel/zu_file_utils.h"

#include <stdexcept>
#include <string>

#include "tessel/tessel_core_config.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

std::filesystem::directory_entry ZuFileUtils::GetOrCreatePersistDirectory(std::string_view storageDir) {
  const std::string root = TesselCoreConfig::APPLICATION_PERSISTENT_DATA_PATH();
  if (root.empty())
    throw std::logic_error("GetOrCreatePersistDirectory: the persistent data folder is not set");
  const std::filesystem::path path = std::filesystem::path(root) / std::filesystem::path(storageDir);
  // If another thread makes the folder after this test, create_directories accepts the existing
  // directory without an error.
  if (!std::filesystem::is_directory(path)) {
    s_logger().Debug([&] { return "Create directory " + path.string(); });
    // Raises filesystem_error when a file occupies the path or a parent.
    std::filesystem::create_directories(path);
  }
  return std::filesystem::directory_entry(path);
}

IZuLogger& ZuFileUtils::s_logger() {
  // ClassLogger allocates a new logger per call, so the static reference limits that to one.
  static IZuLogger& logger = ZuLogger::ClassLogger("ZuFileUtils");
  return logger;
}

}  // namespace Zuvanti::Tessel::Core
