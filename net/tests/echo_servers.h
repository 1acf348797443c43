// Loopback servers for the game-server connection's tests and benchmark,
// each on its own threads: a TCP echo server (127.0.0.1 or ::1), a WebSocket
// echo server (plain or TLS), and a listener whose accept queue is full so
// that a connect to it hangs.
//
//   nettest::TcpEchoServer tcp;                       // echoes every byte
//   client.Connect(tcp.endpoint());                   // "127.0.0.1:<port>"
//   nettest::WsEchoServer ws(nettest::WsEchoServer::Options{.tls = true, ...});
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class TcpEchoServer {
 public:
  enum class Mode {
    Echo,           // echo every byte back
    GreetAndEcho,   // send `greeting` on accept, then echo
    CloseOnAccept,  // close each connection as soon as it is accepted
  };
  explicit TcpEchoServer(bool ipv6 = false, Mode mode = Mode::Echo, std::vector<std::uint8_t> greeting = {});
  ~TcpEchoServer();
  TcpEchoServer(const TcpEchoServer&) = delete;
  TcpEchoServer& operator=(const TcpEchoServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:<port>" or "::1:<port>" (the endpoint text splits at the last colon).
  std::string endpoint() const;
  int accepted() const { return accepted_.load(); }
  std::uint64_t bytesEchoed() const { return echoed_.load(); }
  // Closes every open connection from the server side.
  void CloseConnections();

 private:
  void AcceptLoop();
  void Serve(int fd);

  bool ipv6_;
  Mode mode_;
  std::vector<std::uint8_t> greeting_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::atomic<std::uint64_t> echoed_{0};
  std::mutex mutex_;
  std::vector<int> fds_;              // guarded by mutex_
  std::vector<std::thread> workers_;  // guarded by mutex_
  std::thread acceptor_;
};

class WsEchoServer {
 public:
  struct Options {
    bool tls = false;
    bool ipv6 = false;
    std::string certPem;  // with tls
    std::string keyPem;
    bool sendTextFirst = false;        // a text message right after the handshake, then echo
    bool closeAfterHandshake = false;  // a close frame (1000, "bye") right after the handshake
  };
  explicit WsEchoServer(Options options);
  ~WsEchoServer();
  WsEchoServer(const WsEchoServer&) = delete;
  WsEchoServer& operator=(const WsEchoServer&) = delete;

  int port() const { return port_; }
  // "ws://127.0.0.1:<port>/" (wss:// with tls; [::1] with ipv6).
  std::string url(const std::string& host = "") const;
  int accepted() const { return accepted_.load(); }
  int textMessagesSeen() const { return texts_.load(); }

  struct Impl;

 private:
  void AcceptLoop();
  void Serve(int fd);

  Options options_;
  std::shared_ptr<Impl> impl_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> texts_{0};
  std::mutex mutex_;
  std::vector<int> fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A listener on 127.0.0.1 whose accept queue is full and never served: a
// further connect neither succeeds nor fails until the client gives up.
class FullBacklogListener {
 public:
  FullBacklogListener();
  ~FullBacklogListener();
  int port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listenFd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// A self-signed certificate and key for a host name that is not the loopback
// address (for host-name mismatch tests).
struct NamedCertificate {
  std::string certPem;
  std::string keyPem;
  static NamedCertificate Make(const std::string& dnsName);
};

}  // namespace nettest
