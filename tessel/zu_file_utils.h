// The kit's folder helper: folders under the kit's persistent data folder
// (TesselCoreConfig::APPLICATION_PERSISTENT_DATA_PATH).
//
//   std::filesystem::directory_entry logs = ZuFileUtils::GetOrCreatePersistDirectory("Logs");
//
// Any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace Zuvanti::Tessel::Core {

class IZuLogger;

class ZuFileUtils {
 public:
  // The folder storageDir under the persistent data folder, made with its
  // parents when missing ("Create directory <path>" at debug level), read
  // afresh. A file in the way is std::filesystem::filesystem_error; a
  // persistent data folder not yet set (before TesselCoreConfig::Initialize)
  // is std::logic_error, so nothing lands in the working folder.
  static std::filesystem::directory_entry GetOrCreatePersistDirectory(std::string_view storageDir);

  // The class's logger (tag "ZuFileUtils", prefix "Tessel").
  static IZuLogger& s_logger();
};

}  // namespace Zuvanti::Tessel::Core
