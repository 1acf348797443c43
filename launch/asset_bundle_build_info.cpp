#include "launch/asset_bundle_build_info.h"

#include <vector>

namespace ZuFramework {

namespace {

std::vector<std::string_view> SplitAll(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto at = text.find(separator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

AssetBundleBuildInfo::AssetBundleBuildInfo(std::string_view text) {
  const std::vector<std::string_view> fields = SplitAll(text, PropertSeparator[0]);
  if (fields.size() < 3) return;
  Initialize(std::string(fields[0]), std::string(fields[1]), std::string(fields[2]));
}

AssetBundleBuildInfo::AssetBundleBuildInfo(std::string timeStamp, std::string configSign,
                                           std::string remoteConfigSign) {
  Initialize(std::move(timeStamp), std::move(configSign), std::move(remoteConfigSign));
}

void AssetBundleBuildInfo::Initialize(std::string timeStamp, std::string configSign,
                                      std::string remoteConfigSign) {
  TimeStamp = std::move(timeStamp);
  ConfigSign = std::move(configSign);
  RemoteConfigSign = std::move(remoteConfigSign);
  complete_ = true;
}

std::string AssetBundleBuildInfo::ToString() const {
  return TimeStamp + PropertSeparator + ConfigSign + PropertSeparator + RemoteConfigSign;
}

}  // namespace ZuFramework
