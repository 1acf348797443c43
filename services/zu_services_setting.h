// The services' settings section "ZuServicesSetting" (the SDK key, the crash
// service's ids and addresses and the support service's key, domain and
// application id are never logged):
//
//   ZuServicesSetting:
//     AD_UNIT_ID: "<16 lower-case hex digits>"
//     SDK_KEY: "<86 base64url characters>"
//     CrashSightAppIDForAndroid: "<10 lower-case hex digits>"
//     CrashSightUploadUrlAndroid: "https://<the crash service's Android host>/rqd/pb/async"
//     appKey: "<ACCOUNT>_app_<32 lower-case hex digits>"
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "core/zu_fields.h"
#include "core/zu_settings.h"

namespace ZuFramework {

class ZuServicesSetting : public IZuSetting {
 public:
  std::optional<std::string> AD_UNIT_ID;
  std::optional<std::string> SDK_KEY;
  // The crash service: application ids (10 lower-case hex digits) and upload
  // addresses ("/rqd/pb/async" on Android, "/rqd/pb/sync" on iOS).
  std::optional<std::string> CrashSightAppIDForAndroid;
  std::optional<std::string> CrashSightAppIDForIOS;
  std::optional<std::string> CrashSightUploadUrlAndroid;
  std::optional<std::string> CrashSightUploadUrlIOS;
  // The support service: the publisher's key ("<ACCOUNT>_app_<32 hex>"), its
  // domain and the application id ("<account>_platform_<32 hex>").
  std::optional<std::string> appKey;
  std::optional<std::string> domain;
  std::optional<std::string> appId;

  static auto ZuFields() {
    return std::make_tuple(
        ZuFieldOf("AD_UNIT_ID", &ZuServicesSetting::AD_UNIT_ID),
        ZuFieldOf("SDK_KEY", &ZuServicesSetting::SDK_KEY),
        ZuFieldOf("CrashSightAppIDForAndroid", &ZuServicesSetting::CrashSightAppIDForAndroid),
        ZuFieldOf("CrashSightAppIDForIOS", &ZuServicesSetting::CrashSightAppIDForIOS),
        ZuFieldOf("CrashSightUploadUrlAndroid", &ZuServicesSetting::CrashSightUploadUrlAndroid),
        ZuFieldOf("CrashSightUploadUrlIOS", &ZuServicesSetting::CrashSightUploadUrlIOS),
        ZuFieldOf("appKey", &ZuServicesSetting::appKey), ZuFieldOf("domain", &ZuServicesSetting::domain),
        ZuFieldOf("appId", &ZuServicesSetting::appId));
  }

  // The section from the framework's container, or none before the start-up
  // made it (or when the document has no such section).
  static std::shared_ptr<ZuServicesSetting> TryResolve();
  // One value of the section; "" when the section or the value is missing.
  static std::string ValueOf(std::optional<std::string> ZuServicesSetting::*member);
};

}  // namespace ZuFramework
