// The dice-board scene's save data and its file: the open regions, the coins
// and the energy, kept as one line of JSON ("/UserData.json" under the
// persistent data folder). Writing goes through a temporary file renamed over
// the old one, so a kill mid-write keeps the last save.
//
//   Zuvanti::Pgame::UserData data = Zuvanti::Pgame::UserDataFile::Read(path);   // defaults when none
//   data.coinNum -= 1000;
//   Zuvanti::Pgame::UserDataFile::Write(path, data);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_logger.h"

namespace Zuvanti::Pgame {

struct UserData {
  std::vector<std::int32_t> unlockRegionList{1};
  std::int32_t coinNum = 4000;
  std::int32_t energyNum = 50;

  friend bool operator==(const UserData&, const UserData&) = default;
};

class UserDataFile {
 public:
  static constexpr const char* kFileName = "/UserData.json";

  // The persistent data folder followed by "/UserData.json".
  static std::filesystem::path DefaultPath();

  // One JSON object on one line without blanks: "unlockRegionList", "coinNum",
  // "energyNum" in that order.
  static std::string ToJson(const UserData& data);
  // The data of a save's text; false for text that is not such an object (a
  // key left out keeps its default, a key of the wrong kind refuses the whole).
  static bool FromJson(std::string_view text, UserData* data);

  // The defaults when there is no file; the defaults and a warning when it
  // cannot be read or is no save.
  static UserData Read(const std::filesystem::path& path);
  // False, with an error logged, when the file cannot be written; the former
  // save is then left as it was.
  static bool Write(const std::filesystem::path& path, const UserData& data);

 private:
  static ZuFramework::IZuLogger& s_logger();
};

}  // namespace Zuvanti::Pgame
