#include "net/utility_endpoint.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "tasks/frame_waits.h"
#include "tasks/main_loop.h"
#include "tasks/thread_pool.h"

namespace ZuFramework {

namespace {

struct Cache {
  std::mutex mutex;
  std::map<std::string, UtilityEndpoint::Address, std::less<>> s_dnsIPMap;  // guarded by mutex
  UtilityEndpoint::Resolver resolver;                                       // guarded by mutex
};

Cache& TheCache() {
  static auto* cache = new Cache();  // process-wide; workers may still write at exit
  return *cache;
}

void RemoveAll(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what))
    text.erase(at, what.size());
}

// A background refresh: its failure only means the cache keeps what it has.
tasks::Task<void> Refresh(std::string ip) {
  try {
    co_await UtilityEndpoint::ParseDNS(std::move(ip));
  } catch (...) {
  }
}

struct Lookup {
  std::atomic<bool> done{false};
  std::exception_ptr error;  // written before done
};

}  // namespace

std::pair<std::string, int> UtilityEndpoint::ParseEndPoint(std::string_view endPoint) {
  std::string host;
  std::string portText;
  const std::size_t colon = endPoint.rfind(':');
  if (colon != std::string_view::npos) {
    host = std::string(endPoint.substr(0, colon));
    portText = std::string(endPoint.substr(colon + 1));
  } else {
    host = std::string(endPoint);
    portText = endPoint.find("https") != std::string_view::npos ? "443" : "80";
  }
  int port = 0;
  const char* first = portText.data();
  const char* last = first + portText.size();
  auto [end, ec] = std::from_chars(first, last, port);
  if (portText.empty() || ec != std::errc() || end != last || port < 1 || port > 65535) {
    throw std::invalid_argument("invalid port \"" + portText + "\" in endpoint \"" + std::string(endPoint) +
                                "\" (a whole number from 1 to 65535 is needed)");
  }
  return {host, port};
}

tasks::Task<std::optional<UtilityEndpoint::Address>> UtilityEndpoint::ParseIPAddress(std::string ip) {
  boost::system::error_code ec;
  Address literal = boost::asio::ip::make_address(ip, ec);
  if (!ec) co_return literal;
  if (auto cached = CachedAddress(ip)) {
    // Refresh in the background; its outcome is not awaited.
    Refresh(ip);
    co_return cached;
  }
  co_return co_await ParseDNS(ip);
}

tasks::Task<std::optional<UtilityEndpoint::Address>> UtilityEndpoint::ParseDNS(std::string domain) {
  std::string name = domain;
  RemoveAll(name, "https://");
  RemoveAll(name, "http://");
  RemoveAll(name, "ws://");
  RemoveAll(name, "wss://");
  Resolver resolver;
  {
    std::lock_guard lock(TheCache().mutex);
    resolver = TheCache().resolver;
  }
  if (!resolver) resolver = &SystemResolve;
  auto lookup = std::make_shared<Lookup>();
  tasks::ThreadPool::Instance().Enqueue([lookup, resolver, name, domain] {
    try {
      std::vector<Address> found = resolver(name);
      if (!found.empty()) CacheAddress(domain, found.front());
    } catch (...) {
      lookup->error = std::current_exception();
    }
    lookup->done.store(true, std::memory_order_release);
  });
  // The limit counts scaled game time of the frames, as the frame loop sees it.
  const double start = tasks::MainLoop::Main().Now().time;
  while (!lookup->done.load(std::memory_order_acquire)) {
    if (tasks::MainLoop::Main().Now().time - start >= kLookupTimeLimitSeconds - 1e-9) break;
    co_await tasks::NextFrame();
  }
  if (lookup->done.load(std::memory_order_acquire) && lookup->error) std::rethrow_exception(lookup->error);
  co_return CachedAddress(domain);
}

std::optional<UtilityEndpoint::Address> UtilityEndpoint::CachedAddress(const std::string& host) {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  auto it = cache.s_dnsIPMap.find(host);
  if (it == cache.s_dnsIPMap.end()) return std::nullopt;
  return it->second;
}

void UtilityEndpoint::CacheAddress(const std::string& host, const Address& address) {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  cache.s_dnsIPMap[host] = address;
}

void UtilityEndpoint::SetResolver(Resolver resolver) {
  std::lock_guard lock(TheCache().mutex);
  TheCache().resolver = std::move(resolver);
}

void UtilityEndpoint::ResetForTests() {
  std::lock_guard lock(TheCache().mutex);
  TheCache().s_dnsIPMap.clear();
  TheCache().resolver = nullptr;
}

std::vector<UtilityEndpoint::Address> UtilityEndpoint::SystemResolve(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
  if (rc != 0) throw std::runtime_error("cannot resolve \"" + name + "\": " + ::gai_strerror(rc));
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(result, ::freeaddrinfo);
  std::vector<Address> out;
  for (addrinfo* p = result; p != nullptr; p = p->ai_next) {
    if (p->ai_family == AF_INET) {
      const auto* sa = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
      boost::asio::ip::address_v4::bytes_type b;
      std::memcpy(b.data(), &sa->sin_addr, 4);
      out.emplace_back(boost::asio::ip::address_v4(b));
    } else if (p->ai_family == AF_INET6) {
      const auto* sa = reinterpret_cast<const sockaddr_in6*>(p->ai_addr);
      boost::asio::ip::address_v6::bytes_type b;
      std::memcpy(b.data(), &sa->sin6_addr, 16);
      out.emplace_back(boost::asio::ip::address_v6(b, sa->sin6_scope_id));
    }
  }
  return out;
}

}  // namespace ZuFramework
