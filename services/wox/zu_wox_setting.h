// The attribution plugin's settings section "ZuWoxSetting": the attribution
// kit's configuration (AdjustConfig) and the in-house login service's values,
// which only the scripts read, through the plugin's GetConfigJson (which
// leaves AdjustConfig out). The app token, the app secret and the login
// service's token and secret are secrets: never logged.
//
//   ZuWoxSetting:
//     AdjustConfig: {AppToken: "<token>", LogLevel: Warn, AppSecret: [1, 2, 3, 4, 5], DelayStart: 0}
//     APIToken: "<login service token>"
//     AppSecret: "<login service secret>"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/zu_fields.h"
#include "core/zu_settings.h"

namespace ZuFramework {

struct ZuAdjustConfig {
  bool IsEventBuffering = false;
  std::optional<std::string> AppToken;
  // Used only with exactly five entries: the secret id, then its four parts.
  std::optional<std::vector<std::int64_t>> AppSecret;
  // One of "Verbose", "Debug", "Info", "Warn", "Error", "Assert", "Suppress".
  std::optional<std::string> LogLevel;
  // Not consulted: the environment follows the build.
  std::optional<std::string> Environment;
  // Not consulted: deferred deep links are always launched.
  bool LaunchDeferredDeeplin = false;
  // Seconds; applied only when greater than 0.
  double DelayStart = 0;
  bool DeactivateSKAdNetworkHandling = false;
  std::optional<ZuTextMap> EventName2TokenMap;

  static auto ZuFields() {
    using C = ZuAdjustConfig;
    return std::make_tuple(ZuFieldOf("IsEventBuffering", &C::IsEventBuffering),
                           ZuFieldOf("AppToken", &C::AppToken), ZuFieldOf("AppSecret", &C::AppSecret),
                           ZuFieldOf("LogLevel", &C::LogLevel), ZuFieldOf("Environment", &C::Environment),
                           ZuFieldOf("LaunchDeferredDeeplin", &C::LaunchDeferredDeeplin),
                           ZuFieldOf("DelayStart", &C::DelayStart),
                           ZuFieldOf("DeactivateSKAdNetworkHandling", &C::DeactivateSKAdNetworkHandling),
                           ZuFieldOf("EventName2TokenMap", &C::EventName2TokenMap));
  }
};

class ZuWoxSetting : public IZuSetting {
 public:
  std::optional<ZuAdjustConfig> AdjustConfig;
  std::optional<std::string> ServerCGI;
  std::optional<std::string> APIToken;
  std::optional<std::string> AppId;
  std::optional<std::string> AppSecret;
  std::optional<std::string> Platform;
  std::optional<std::string> Channel;
  std::optional<std::string> ProtocolType;
  std::optional<ZuTextMap> WlsApiUrl;
  std::optional<ZuTextMap> ReportURL;

  static auto ZuFields() {
    using S = ZuWoxSetting;
    return std::make_tuple(ZuYamlOnlyFieldOf("AdjustConfig", &S::AdjustConfig),
                           ZuFieldOf("ServerCGI", &S::ServerCGI), ZuFieldOf("APIToken", &S::APIToken),
                           ZuFieldOf("AppId", &S::AppId), ZuFieldOf("AppSecret", &S::AppSecret),
                           ZuFieldOf("Platform", &S::Platform), ZuFieldOf("Channel", &S::Channel),
                           ZuFieldOf("ProtocolType", &S::ProtocolType), ZuFieldOf("WlsApiUrl", &S::WlsApiUrl),
                           ZuFieldOf("ReportURL", &S::ReportURL));
  }
};

}  // namespace ZuFramework
