/*
 * Keeps the log folder and the scramble key for the whole process behind one mutex. Initialize
 * sets the folder first and then reads and checks the key, so a bad key leaves the folder set and
 * the key empty, and a later call tries again. The readers hand out copies made under the lock.
 */
#include "tessel/logger/zu_logger_config.h"

#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/resources.h"

namespace Zuvanti::Tessel::Logger {

namespace {

struct StaticValues {
  std::mutex mutex;
  std::string storageDir;  // guarded by mutex
  std::string secretKey;   // guarded by mutex
};

StaticValues& Values() {
  static StaticValues* values = new StaticValues();  // read by pool threads while the process ends
  return *values;
}

bool IsHexKey(const std::string& key) {
  if (key.size() != ZuLoggerConfig::LOG_SECRET_KEY_LENGTH) return false;
  for (char c : key) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

std::string Where() {
  return std::string("the resource \"") + ZuLoggerConfig::LOGGER_CONFIG_RES_NAME + "\", member \"" +
         ZuLoggerConfig::LOG_SECRET_KEY_MEMBER + "\"";
}

// The key from the build's resource; the errors never quote the value.
std::string ReadSecretKey() {
  std::optional<nlohmann::json> json;
  try {
    json = engine::Resources::LoadJson(ZuLoggerConfig::LOGGER_CONFIG_RES_NAME);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("the client-log key is malformed: " + Where() + " is not readable JSON");
  }
  if (!json) throw std::runtime_error("the client-log key is missing: " + Where() + " is needed");
  // The member must be known to exist before it is indexed: operator[] on a non-const JSON object
  // would insert a null member instead of failing.
  if (!json->is_object() || !json->contains(ZuLoggerConfig::LOG_SECRET_KEY_MEMBER)) {
    throw std::runtime_error("the client-log key is missing: " + Where() + " is needed");
  }
  const auto& member = (*json)[ZuLoggerConfig::LOG_SECRET_KEY_MEMBER];
  // The type is tested first, since get<std::string> throws its own error on a number or null.
  if (!member.is_string() || !IsHexKey(member.get<std::string>())) {
    throw std::runtime_error("the client-log key is malformed: " + Where() +
                             " must be 32 hexadecimal characters");
  }
  return member.get<std::string>();
}

}  // namespace

void ZuLoggerConfig::Initialize() {
  StaticValues& v = Values();
  {
    std::lock_guard lock(v.mutex);
    if (v.storageDir.empty()) v.storageDir = (engine::Application::persistentDataPath() / "Logs").string();
    if (!v.secretKey.empty()) return;
  }
  // Read without the lock, so loading the resource never blocks the readers. If it throws, the
  // stored key is untouched.
  std::string key = ReadSecretKey();
  std::lock_guard lock(v.mutex);
  v.secretKey = std::move(key);
}

std::string ZuLoggerConfig::LOG_STORAGE_DIR() {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  return v.storageDir;
}

std::string ZuLoggerConfig::LOG_SECRET_KEY() {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  return v.secretKey;
}

void ZuLoggerConfig::ResetForTests() {
  StaticValues& v = Values();
  std::lock_guard lock(v.mutex);
  v.storageDir.clear();
  v.secretKey.clear();
}

}  // namespace Zuvanti::Tessel::Logger
