#include "scene/user_data.h"

#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/application.h"
#include "engine/read_whole_file.h"
#include "engine/write_whole_file.h"

namespace Zuvanti::Pgame {

namespace {

using ordered_json = nlohmann::ordered_json;

// A JSON number that is a whole number in int32 range.
bool ReadInt(const ordered_json& value, std::int32_t* out) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(kMax)) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > kMax) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
  }
  return false;
}

}  // namespace

ZuFramework::IZuLogger& UserDataFile::s_logger() {
  static const std::shared_ptr<ZuFramework::ZuLogger> logger = ZuFramework::ZuLogger::GetZuLogger("UserData");
  return *logger;
}

std::filesystem::path UserDataFile::DefaultPath() {
  return std::filesystem::path(engine::Application::persistentDataPath().string() + kFileName);
}

std::string UserDataFile::ToJson(const UserData& data) {
  ordered_json object = ordered_json::object();
  object["unlockRegionList"] = data.unlockRegionList;
  object["coinNum"] = data.coinNum;
  object["energyNum"] = data.energyNum;
  return object.dump();  // compact: no blanks
}

bool UserDataFile::FromJson(std::string_view text, UserData* data) {
  const ordered_json parsed = ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return false;
  UserData read;
  if (auto it = parsed.find("unlockRegionList"); it != parsed.end()) {
    if (!it->is_array()) return false;
    read.unlockRegionList.clear();
    for (const auto& entry : *it) {
      std::int32_t region = 0;
      if (!ReadInt(entry, &region)) return false;
      read.unlockRegionList.push_back(region);
    }
  }
  if (auto it = parsed.find("coinNum"); it != parsed.end() && !ReadInt(*it, &read.coinNum)) return false;
  if (auto it = parsed.find("energyNum"); it != parsed.end() && !ReadInt(*it, &read.energyNum)) return false;
  *data = std::move(read);
  return true;
}

UserData UserDataFile::Read(const std::filesystem::path& path) {
  UserData data;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return data;
  const std::optional<std::string> text = engine::ReadWholeFile(path);
  if (!text) {
    s_logger().Warn("the save " + path.string() + " cannot be read; starting from the defaults");
    return data;
  }
  if (!FromJson(*text, &data)) {
    s_logger().Warn("the save " + path.string() + " is not a save; starting from the defaults");
    return UserData{};
  }
  return data;
}

bool UserDataFile::Write(const std::filesystem::path& path, const UserData& data) {
  try {
    engine::WriteWholeFile(path, ToJson(data));
    return true;
  } catch (const std::exception& e) {
    s_logger().Error("the save " + path.string() + " cannot be written: " + e.what());
    return false;
  }
}

}  // namespace Zuvanti::Pgame
