// The services' settings section "ZuServicesSetting" (the SDK key is a
// secret: never logged):
//
//   ZuServicesSetting:
//     AD_UNIT_ID: "<16 lower-case hex digits>"
//     SDK_KEY: "<86 base64url characters>"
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

  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("AD_UNIT_ID", &ZuServicesSetting::AD_UNIT_ID),
                           ZuFieldOf("SDK_KEY", &ZuServicesSetting::SDK_KEY));
  }

  // The section from the framework's container, or none before the start-up
  // made it (or when the document has no such section).
  static std::shared_ptr<ZuServicesSetting> TryResolve();
};

}  // namespace ZuFramework
