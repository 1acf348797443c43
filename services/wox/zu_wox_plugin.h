// ZuWoxPlugin: the attribution plugin ("Wox"). At start-up it hands its
// settings section to the base as the config (so GetConfigJson returns it,
// AdjustConfig left out) and starts the attribution kit through ZuAdjust;
// the scripts reach ZuAdjust through its Adjust property and keep a few
// device identifiers through it.
//
//   local wox = ZuFramework.ZuPluginManager.Instance:GetPluginById("Wox")
//   local uuid = wox:GetUUID()            -- 32 lower-case hex digits, made once
//   wox.Adjust:TrackEvent("abc123", nil)
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/zu_plugin.h"
#include "services/wox/zu_adjust.h"
#include "services/wox/zu_wox_setting.h"

namespace ZuFramework {

class ZuWoxPlugin : public ZuPluginBase {
 public:
  static constexpr const char* ID = "Wox";

  ZuWoxPlugin() : ZuPluginBase(ID) {}

  // The base's "Initialize", the config, then adjust->Initialize().
  void OnInitialize() override;
  // The base's "Destroy" only; the kit keeps running.
  void OnDestroy() override;

  // The stored "Wox.UUID", else a new one (128 random bits from
  // std::random_device as 32 lower-case hex digits), stored.
  std::string GetUUID();
  std::string GetDeviceToken();
  // Stores a token that is neither none nor empty; otherwise does nothing.
  void UpdateDeviceToken(const std::optional<std::string>& deviceToken);

  std::shared_ptr<ZuAdjust> Adjust() const { return adjust; }

  // Filled by member injection.
  std::shared_ptr<ZuWoxSetting> setting;
  std::shared_ptr<ZuAdjust> adjust;
};

}  // namespace ZuFramework
