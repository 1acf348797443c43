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
//     ServiceHostTest: "<the service platform's test host>"
//     ReportHostTest: "<the data-report service's test host>"
//     ENV_HOST_TEST: "https://<the help site's test host>/"
//     LogReportBaseUrl: "https://<the log-report service's host>"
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
  // The service platform's host and the data-report service's host of each
  // environment (test, pre-production, production): bare host names.
  std::optional<std::string> ServiceHostTest;
  std::optional<std::string> ServiceHostPre;
  std::optional<std::string> ServiceHostPro;
  std::optional<std::string> ReportHostTest;
  std::optional<std::string> ReportHostPre;
  std::optional<std::string> ReportHostPro;
  // The help site's base address of each environment: an HTTPS address of
  // the site's host ending in "/".
  std::optional<std::string> ENV_HOST_TEST;
  std::optional<std::string> ENV_HOST_PRE;
  std::optional<std::string> ENV_HOST_PRO;
  // The log-report service's base address ("https://<host>"); the log viewer
  // posts its uploads to it + "/api/log_report". No upload without it.
  std::optional<std::string> LogReportBaseUrl;

  static auto ZuFields() {
    return std::make_tuple(
        ZuFieldOf("AD_UNIT_ID", &ZuServicesSetting::AD_UNIT_ID),
        ZuFieldOf("SDK_KEY", &ZuServicesSetting::SDK_KEY),
        ZuFieldOf("CrashSightAppIDForAndroid", &ZuServicesSetting::CrashSightAppIDForAndroid),
        ZuFieldOf("CrashSightAppIDForIOS", &ZuServicesSetting::CrashSightAppIDForIOS),
        ZuFieldOf("CrashSightUploadUrlAndroid", &ZuServicesSetting::CrashSightUploadUrlAndroid),
        ZuFieldOf("CrashSightUploadUrlIOS", &ZuServicesSetting::CrashSightUploadUrlIOS),
        ZuFieldOf("appKey", &ZuServicesSetting::appKey), ZuFieldOf("domain", &ZuServicesSetting::domain),
        ZuFieldOf("appId", &ZuServicesSetting::appId),
        ZuFieldOf("ServiceHostTest", &ZuServicesSetting::ServiceHostTest),
        ZuFieldOf("ServiceHostPre", &ZuServicesSetting::ServiceHostPre),
        ZuFieldOf("ServiceHostPro", &ZuServicesSetting::ServiceHostPro),
        ZuFieldOf("ReportHostTest", &ZuServicesSetting::ReportHostTest),
        ZuFieldOf("ReportHostPre", &ZuServicesSetting::ReportHostPre),
        ZuFieldOf("ReportHostPro", &ZuServicesSetting::ReportHostPro),
        ZuFieldOf("ENV_HOST_TEST", &ZuServicesSetting::ENV_HOST_TEST),
        ZuFieldOf("ENV_HOST_PRE", &ZuServicesSetting::ENV_HOST_PRE),
        ZuFieldOf("ENV_HOST_PRO", &ZuServicesSetting::ENV_HOST_PRO),
        ZuFieldOf("LogReportBaseUrl", &ZuServicesSetting::LogReportBaseUrl));
  }

  // The section from the framework's container, or none before the start-up
  // made it (or when the document has no such section).
  static std::shared_ptr<ZuServicesSetting> TryResolve();
  // One value of the section; "" when the section or the value is missing.
  static std::string ValueOf(std::optional<std::string> ZuServicesSetting::*member);
};

}  // namespace ZuFramework
