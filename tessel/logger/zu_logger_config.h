// The client-log files' settings: the write and file-size thresholds, the
// keep age, the upload retry limits, the preference keys, the folder of the
// files and their scramble key.
//
//   ZuLoggerConfig::Initialize();                       // the logger plugin's Initialize
//   std::filesystem::path root = ZuLoggerConfig::LOG_STORAGE_DIR();   // <persistent data>/Logs
//   std::string key = ZuLoggerConfig::LOG_SECRET_KEY();                 // 32 hexadecimal characters
//
// The scramble key is shared with the log service and belongs to the build:
// the built-in resource "ZuLoggerConfig", a JSON object
// {"logSecretKey": "<32 hexadecimal characters>"}. It is never logged.
// Initialize and ResetForTests run on the main thread; the readers on any.
#pragma once

#include <cstdint>
#include <string>

namespace Zuvanti::Tessel::Logger {

class ZuLoggerConfig {
 public:
  static constexpr std::int32_t RECEIVER_MAX_CACHE_COUNT = 50;
  static constexpr std::int32_t MAX_SINGLE_LOG_FILE_LENGTH = 1048576;
  static constexpr std::int64_t MAX_LOG_FILE_KEEP_AGE = 604800000;  // seven days
  static constexpr std::int32_t UPLOAD_MAX_RETRY_TIMES_PER_SESSION = 3;
  static constexpr std::int32_t UPLOAD_MAX_RETRY_TIMES_TOTAL = 10;

  static constexpr const char* PERSIST_KEY_LOG_TIME_SPAN = "PERSIST_KEY_LOG_TIME_SPAN";
  static constexpr const char* PERSIST_KEY_LOG_TIME_SPAN_INDEX = "PERSIST_KEY_LOG_TIME_SPAN_INDEX";
  static constexpr const char* PERSIST_KEY_LAST_LOGIN_PLAYER_UID = "PERSIST_KEY_LAST_LOGIN_PLAYER_UID";
  static constexpr const char* PERSIST_KEY_LAST_LOGIN_PLATFORM = "PERSIST_KEY_LAST_LOGIN_PLATFORM";
  static constexpr const char* PERSIST_KEY_LAST_LOGIN_ENV = "PERSIST_KEY_LAST_LOGIN_ENV";
  // A prefix: the file's name follows it.
  static constexpr const char* PERSIST_KEY_LOG_UPLOAD_FAILED_COUNT = "PERSIST_KEY_LOG_UPLOAD_FAILED_COUNT_";

  // The resource that holds the scramble key, and its member.
  static constexpr const char* LOGGER_CONFIG_RES_NAME = "ZuLoggerConfig";
  static constexpr const char* LOG_SECRET_KEY_MEMBER = "logSecretKey";
  static constexpr std::size_t LOG_SECRET_KEY_LENGTH = 32;

  // The first call sets LOG_STORAGE_DIR from the engine's persistent data
  // folder; every call until one succeeds reads the key. A missing resource,
  // member or a key that is not 32 hexadecimal characters is a
  // std::runtime_error that says which (never the key's value).
  static void Initialize();

  // The root of the log files; empty before Initialize.
  static std::string LOG_STORAGE_DIR();
  // The scramble key, used as its UTF-8 bytes; empty before Initialize.
  static std::string LOG_SECRET_KEY();

  // Folder and key forgotten; for tests.
  static void ResetForTests();
};

}  // namespace Zuvanti::Tessel::Logger
