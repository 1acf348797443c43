// Round trips and bursts of game-server frames through NetStreamClient over
// TCP and WebSocket (loopback echo servers), cipher on and off, beside a raw
// loopback socket echo (blocking and spinning) of the same payloads against
// the same TCP server.
//
//   net_bench --benchmark_min_time=0.1
//
// The engine runs on its virtual clock and is ticked back to back, so a round
// trip costs the frames the component needs (queue -> writer -> network ->
// receive cache -> next frame's drain) and no sleeping.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_client.h"
#include "net/tests/echo_servers.h"

namespace {

using ZuFramework::ByteArray;
using ZuFramework::ClientType;
using ZuFramework::NetStreamClient;
using ZuFramework::NetStreamStatus;
using Clock = std::chrono::steady_clock;

struct Rig {
  explicit Rig(ClientType type, bool crypt) {
    engine::Console::SetStderrEnabled(false);
    ZuFramework::ZuLogger::SetLevel(ZuFramework::ZuLogLevel::ERROR);  // no per-frame log lines in the timing
    ZuFramework::AESPacketCrypto::SetDefaultCryptoKey("BenchDefaultKey!");
    engine = std::make_unique<engine::Engine>(engine::EngineOptions().WithVirtualClock(true));
    net = engine::GameObject::Create("Launch")->AddComponent<NetStreamClient>();
    net->usingCrypt(crypt);
    net->onConnectStatusChangeDelegate = [this](int, NetStreamStatus s) { status = s; };
    net->onReceivePacketBytesDelegate = [this](int, const ByteArray& d) {
      ++received;
      receivedBytes += d.size();
    };
    if (type == ClientType::TCP) {
      tcp = std::make_unique<nettest::TcpEchoServer>();
      net->Connect(type, tcp->endpoint());
    } else {
      ws = std::make_unique<nettest::WsEchoServer>(nettest::WsEchoServer::Options{});
      net->Connect(type, ws->url());
    }
    if (!engine->TickUntil([&] { return status == NetStreamStatus::Connected; }, 10))
      throw std::runtime_error("no connection to the loopback echo server");
  }
  ~Rig() {
    net = nullptr;
    engine.reset();
    ZuFramework::ZuLogger::ResetForTests();
    ZuFramework::AESPacketCrypto::SetDefaultCryptoKey(std::nullopt);
    engine::Console::SetStderrEnabled(true);
  }
  // Ticks back to back until `count` payloads have arrived in all.
  void TickUntilReceived(long long count) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (received < count) {
      engine->Tick();
      if (Clock::now() > deadline) throw std::runtime_error("echo timed out");
    }
  }

  std::unique_ptr<nettest::TcpEchoServer> tcp;
  std::unique_ptr<nettest::WsEchoServer> ws;
  std::unique_ptr<engine::Engine> engine;
  NetStreamClient* net = nullptr;
  NetStreamStatus status = NetStreamStatus::Idle;
  long long received = 0;
  std::size_t receivedBytes = 0;
};

void Percentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// One frame out, its echo back, per iteration.
void BM_StreamRoundTrip(benchmark::State& state) {
  const auto type = static_cast<ClientType>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  const bool crypt = state.range(2) != 0;
  Rig rig(type, crypt);
  ByteArray payload(size, 0x5A);
  std::vector<double> micros;
  micros.reserve(100000);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    rig.net->Send(payload, false);
    rig.TickUntilReceived(rig.received + 1);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(size));
  Percentiles(state, micros);
}

// A burst of 64 frames queued at once, all echoes back, per iteration.
void BM_StreamBurst(benchmark::State& state) {
  const auto type = static_cast<ClientType>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  const bool crypt = state.range(2) != 0;
  constexpr int kBurst = 64;
  Rig rig(type, crypt);
  ByteArray payload(size, 0x5A);
  for (auto _ : state) {
    for (int i = 0; i < kBurst; ++i) rig.net->Send(payload, false);
    rig.TickUntilReceived(rig.received + kBurst);
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.SetBytesProcessed(state.iterations() * kBurst * static_cast<long long>(size));
}

// A plain loopback socket to the same echo server, framed payloads of the
// same size. Blocking waits sleep in recv; spinning waits poll with
// MSG_DONTWAIT, as the frame loop ticked back to back effectively does.
class RawSocket {
 public:
  explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("connect failed");
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~RawSocket() { ::close(fd_); }
  void SendAll(const ByteArray& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send failed");
      sent += static_cast<std::size_t>(n);
    }
  }
  void ReceiveAll(ByteArray& into, std::size_t count, bool spin) {
    into.resize(std::max(into.size(), count));
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::recv(fd_, into.data() + got, count - got, spin ? MSG_DONTWAIT : 0);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        throw std::runtime_error("recv failed");
      }
    }
  }

 private:
  int fd_;
};

void BM_RawSocketRoundTrip(benchmark::State& state) {
  const bool spin = state.range(0) != 0;
  const auto size = static_cast<std::size_t>(state.range(1));
  nettest::TcpEchoServer server;
  RawSocket socket(server.port());
  ByteArray frame(size + 16, 0x5A);
  ByteArray back;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    socket.SendAll(frame);
    socket.ReceiveAll(back, frame.size(), spin);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(size));
  Percentiles(state, micros);
}

void BM_RawSocketBurst(benchmark::State& state) {
  const bool spin = state.range(0) != 0;
  const auto size = static_cast<std::size_t>(state.range(1));
  constexpr int kBurst = 64;
  nettest::TcpEchoServer server;
  RawSocket socket(server.port());
  ByteArray frames((size + 16) * kBurst, 0x5A);
  ByteArray back;
  for (auto _ : state) {
    socket.SendAll(frames);
    socket.ReceiveAll(back, frames.size(), spin);
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.SetBytesProcessed(state.iterations() * kBurst * static_cast<long long>(size));
}

void RawArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"spin", "bytes"});
  for (int spin : {0, 1})
    for (int bytes : {64, 1024, 16384}) b->Args({spin, bytes});
}

void StreamArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "bytes", "crypt"});
  for (int kind : {1, 2})
    for (int bytes : {64, 1024, 16384})
      for (int crypt : {0, 1}) b->Args({kind, bytes, crypt});
}

}  // namespace

BENCHMARK(BM_StreamRoundTrip)->Apply(StreamArgs)->UseRealTime();
BENCHMARK(BM_StreamBurst)->Apply(StreamArgs)->UseRealTime();
BENCHMARK(BM_RawSocketRoundTrip)->Apply(RawArgs)->UseRealTime();
BENCHMARK(BM_RawSocketBurst)->Apply(RawArgs)->UseRealTime();
