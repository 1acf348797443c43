// AssetBundleBuildInfo: the build record of the built-in content, one line
// "<time stamp>|<patch config sign>|<remote config sign>" written by the
// content build beside the built-in bundles.
//
//   AssetBundleBuildInfo info("20260101120000|0123456789abcdef|fedcba9876543210");
//   info.ConfigSign;   // "0123456789abcdef"
//
// Pure string work: no files, no engine.
#pragma once

#include <string>
#include <string_view>

namespace ZuFramework {

class AssetBundleBuildInfo {
 public:
  static constexpr const char* PropertSeparator = "|";

  AssetBundleBuildInfo() = default;
  // At least three "|"-separated fields fill the record (further ones are
  // ignored); fewer leave every field empty.
  explicit AssetBundleBuildInfo(std::string_view text);
  AssetBundleBuildInfo(std::string timeStamp, std::string configSign, std::string remoteConfigSign);

  void Initialize(std::string timeStamp, std::string configSign, std::string remoteConfigSign);
  // The three fields joined with "|", the form the text constructor reads.
  std::string ToString() const;
  // True when the text gave the three fields.
  bool IsComplete() const { return complete_; }

  std::string TimeStamp;
  std::string ConfigSign;
  std::string RemoteConfigSign;

 private:
  bool complete_ = false;
};

}  // namespace ZuFramework
