// The settings section "ZuLaunchSetting" of the settings document: where the
// launch points the asset package's downloads.
//
//   ZuLaunchSetting:
//     contentHost: https://cdn.example.com
//
// The download root is the host followed by ZuLaunchSetting::kAssetPackagePath.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/zu_fields.h"
#include "core/zu_settings.h"

namespace ZuFramework {

class ZuLaunchSetting : public IZuSetting {
 public:
  static constexpr const char* kAssetPackagePath = "/cdn/moonquay/platform/moonquay_en/AssetBundles/";
  // Used when the document has no content host.
  static constexpr const char* kDefaultContentHost = "https://localhost";

  // The content host's HTTPS root, without a final "/".
  std::optional<std::string> contentHost;

  // The host of the current document's section (the default when there is no
  // context, no section or no value), without a final "/".
  static std::string ContentHost();

  static auto ZuFields() { return std::make_tuple(ZuFieldOf("contentHost", &ZuLaunchSetting::contentHost)); }
};

}  // namespace ZuFramework
