// The device facts the scripts ask for: a persistent device id, model,
// operating system, addresses, device type and network state.
//
//   std::string id = DeviceInfo::GetDeviceUniqueIdentifier();   // kept in the preferences store
//   if (!DeviceInfo::IsNetworkEnabled()) { ... }
//
// Main thread only (preferences and application state).
#pragma once

#include <string>

namespace ZuFramework {

class DeviceInfo {
 public:
  static constexpr const char* DeviceUniqueIdentifierKey = "DeviceUniqueIdentifierKey";

  // Made once per install: a random UUID's 16 bytes in Base64 with every "="
  // and "+" removed (at most 22 characters), stored and saved at once.
  static std::string GetDeviceUniqueIdentifier();
  static std::string GetDeviceModel();
  static std::string GetOperatingSystem();
  // The first IPv4 / IPv6 address the device's own host name resolves to, or
  // "". A failed resolution is std::runtime_error.
  static std::string GetIpv4();
  static std::string GetIpv6();
  // The hardware address of "en0", else of the first interface that has one,
  // as hex digits without separators; "" when none or on any error.
  static std::string GetMacAddress();
  // "android", "ios" or "editor".
  static std::string GetDeviceType();
  static bool IsNetworkEnabled();
  // Reachable through a local-area network (Wi-Fi).
  static bool IsWiFikEnabled();

  // A new id in the stored form; exposed for tests of its shape.
  static std::string NewIdentifier();
  // Forgets the id held by the process (not the stored one); for tests.
  static void ResetForTests() { s_deviceUniqueIdentifier.clear(); }

 private:
  static inline std::string s_deviceUniqueIdentifier;
};

}  // namespace ZuFramework
