/*
 * Starts the attribution kit when the plugin is initialised and keeps two identifiers, a generated
 * uuid and a device token, in the player preferences. The identifiers have no copy in the object,
 * so each call reads or writes the preferences directly.
 */
#include "services/wox/zu_wox_plugin.h"

#include <random>
#include <stdexcept>

#include "core/zu_player_prefs.h"
#include "services/wox/wox_prefs_key.h"

namespace ZuFramework {

void ZuWoxPlugin::OnInitialize() {
  ZuPluginBase::OnInitialize();
  config = setting;
  // Checked after the base's step and the config assignment, so both are already done when this
  // throws.
  if (!adjust) throw std::logic_error("ZuWoxPlugin has no ZuAdjust");
  adjust->Initialize();
}

void ZuWoxPlugin::OnDestroy() {
  ZuPluginBase::OnDestroy();
}

std::string ZuWoxPlugin::GetUUID() {
  if (ZuPlayerPrefs::HasKey(WoxPrefsKey::UUID)) return ZuPlayerPrefs::GetString(WoxPrefsKey::UUID);
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string uuid;
  uuid.reserve(32);
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t bits = random();
    // Highest digit first with zeros kept: bits 0x0000002A gives "0000002a", so four words make
    // exactly 32 digits.
    for (int shift = 28; shift >= 0; shift -= 4) uuid += kHex[(bits >> shift) & 0xF];
  }
  ZuPlayerPrefs::SetString(WoxPrefsKey::UUID, uuid);
  return uuid;
}

std::string ZuWoxPlugin::GetDeviceToken() {
  return ZuPlayerPrefs::GetString(WoxPrefsKey::DEVICE_TOKEN, "");
}

void ZuWoxPlugin::UpdateDeviceToken(const std::optional<std::string>& deviceToken) {
  if (!deviceToken || deviceToken->empty()) return;
  ZuPlayerPrefs::SetString(WoxPrefsKey::DEVICE_TOKEN, *deviceToken);
}

}  // namespace ZuFramework
