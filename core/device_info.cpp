#include "core/device_info.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/rand.h>

#include "core/zu_crypto_utils.h"
#include "engine/application.h"
#include "engine/preferences.h"
#include "engine/system_info.h"

namespace ZuFramework {
namespace {

std::string FirstAddressOf(int family) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) throw std::runtime_error("cannot read the host name");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host, nullptr, &hints, &found);
  if (rc != 0)
    throw std::runtime_error(std::string("cannot resolve the host name ") + host + ": " + gai_strerror(rc));
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, ::freeaddrinfo);
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != family) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const void* addr =
        family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
    if (::inet_ntop(family, addr, text, sizeof text) != nullptr) return text;
  }
  return "";
}

}  // namespace

std::string DeviceInfo::NewIdentifier() {
  std::array<std::uint8_t, 16> uuid{};
  if (RAND_bytes(uuid.data(), static_cast<int>(uuid.size())) != 1) {
    throw std::runtime_error("no random bytes for a device id");
  }
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The GUID byte layout: the first three fields little-endian.
  std::reverse(uuid.begin(), uuid.begin() + 4);
  std::swap(uuid[4], uuid[5]);
  std::swap(uuid[6], uuid[7]);
  std::string id = ZuCryptoUtils::Base64Encode(uuid);
  std::erase_if(id, [](char c) { return c == '=' || c == '+'; });
  return id;
}

std::string DeviceInfo::GetDeviceUniqueIdentifier() {
  if (!s_deviceUniqueIdentifier.empty()) return s_deviceUniqueIdentifier;
  std::string stored = engine::Preferences::GetString(DeviceUniqueIdentifierKey, "");
  if (!stored.empty()) {
    s_deviceUniqueIdentifier = stored;
    return stored;
  }
  std::string id = NewIdentifier();
  engine::Preferences::SetString(DeviceUniqueIdentifierKey, id);
  engine::Preferences::Save();
  s_deviceUniqueIdentifier = id;
  return id;
}

std::string DeviceInfo::GetDeviceModel() {
  return engine::SystemInfo::deviceModel();
}
std::string DeviceInfo::GetOperatingSystem() {
  return engine::SystemInfo::operatingSystem();
}
std::string DeviceInfo::GetIpv4() {
  return FirstAddressOf(AF_INET);
}
std::string DeviceInfo::GetIpv6() {
  return FirstAddressOf(AF_INET6);
}

std::string DeviceInfo::GetMacAddress() {
  try {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "";
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> guard(list, ::freeifaddrs);
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
      if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_PACKET) continue;
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      std::string text;
      static constexpr char kDigits[] = "0123456789ABCDEF";
      for (int k = 0; k < ll->sll_halen && k < 8; ++k) {
        text.push_back(kDigits[ll->sll_addr[k] >> 4]);
        text.push_back(kDigits[ll->sll_addr[k] & 0xF]);
      }
      if (std::string_view(i->ifa_name) == "en0" || !text.empty()) return text;
    }
    return "";
  } catch (...) {
    return "";
  }
}

std::string DeviceInfo::GetDeviceType() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android:
      return "android";
    case engine::RuntimePlatform::IPhonePlayer:
      return "ios";
    default:
      return "editor";
  }
}

bool DeviceInfo::IsNetworkEnabled() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool DeviceInfo::IsWiFikEnabled() {
  return engine::Application::internetReachability() ==
         engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace ZuFramework
