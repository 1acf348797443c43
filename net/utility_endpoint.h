// The framework Utility's endpoint helpers, owned by the game-server
// connection: split an endpoint text, turn a host into an address through the
// process-wide address cache, and ask the resolver with a 3-second limit.
// The scripts see them as ZuFramework.Utility.ParseEndPoint, ParseIPAddress
// and ParseDNS.
//
//   auto [ip, port] = UtilityEndpoint::ParseEndPoint("10.0.0.5:7001");
//   std::optional<boost::asio::ip::address> a = co_await UtilityEndpoint::ParseIPAddress(ip);
//
// ParseIPAddress and ParseDNS are tasks of the main loop (they wait frames of
// scaled game time); the resolver runs on a thread-pool worker and its answer
// fills the cache from there, under the cache's lock.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/task.h"

namespace ZuFramework {

class UtilityEndpoint {
 public:
  using Address = boost::asio::ip::address;
  // Runs on a worker thread; returns the name's addresses or throws.
  using Resolver = std::function<std::vector<Address>(const std::string& name)>;

  static constexpr double kLookupTimeLimitSeconds = 3.0;

  // Host and port. Without a ":" the port is 443 when the text contains
  // "https", else 80. The port text must be a whole decimal number from 1 to
  // 65535 (std::invalid_argument otherwise).
  static std::pair<std::string, int> ParseEndPoint(std::string_view endPoint);

  // A literal address at once; a cached host at once (refreshed in the
  // background); otherwise ParseDNS.
  static tasks::Task<std::optional<Address>> ParseIPAddress(std::string ip);

  // Looks up the text without "https://", "http://", "ws://", "wss://";
  // stores the first answer under the unchanged text; waits for the answer
  // or 3 s of scaled game time, whichever comes first, then returns the
  // cached address (which an earlier lookup may have stored). A resolver
  // failure before the time is up fails the task.
  static tasks::Task<std::optional<Address>> ParseDNS(std::string domain);

  // The address cache s_dnsIPMap, by host text exactly as given. Any thread.
  static std::optional<Address> CachedAddress(const std::string& host);
  static void CacheAddress(const std::string& host, const Address& address);

  // Replaces the system resolver (tests); an empty one restores it.
  static void SetResolver(Resolver resolver);
  // Empties the cache and restores the system resolver; for tests only (the
  // product never clears the cache).
  static void ResetForTests();

  // The system resolver: getaddrinfo for TCP, every family.
  static std::vector<Address> SystemResolve(const std::string& name);
};

}  // namespace ZuFramework
