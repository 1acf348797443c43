// KitCallLog: what a kit stand-in was asked to do, in order, for its driver.
// Each call is a name and its arguments as text.
//
//   log.Record("LoadRewardedAd", {unitId});                 // the stand-in, any thread
//   EXPECT_EQ(log.Count("LoadRewardedAd"), 2);              // a test, through the kit's driver
//   EXPECT_EQ(log.Last("SetUserId")->args[0], "player-7");
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kits {

struct KitCall {
  std::string name;
  std::vector<std::string> args;

  bool operator==(const KitCall&) const = default;
};

// Safe from any thread.
class KitCallLog {
 public:
  void Record(std::string name, std::vector<std::string> args = {});

  std::vector<KitCall> calls() const;
  // The names only, in order.
  std::vector<std::string> names() const;
  int Count(std::string_view name) const;
  // The latest call of that name, or none.
  std::optional<KitCall> Last(std::string_view name) const;
  void Clear();

 private:
  mutable std::mutex callsMutex_;
  std::vector<KitCall> calls_;  // guarded by callsMutex_
};

// "true" / "false", the text form of a flag in the call log.
inline std::string FlagText(bool flag) {
  return flag ? "true" : "false";
}

}  // namespace kits
