#include "echo_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <stdexcept>

namespace nettest {

namespace {

// A loopback listener; returns the fd and writes the port.
int Listen(bool ipv6, int backlog, int& port) {
  const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (ipv6) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("bind ::1 failed");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin6_port);
  } else {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("bind 127.0.0.1 failed");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  if (::listen(fd, backlog) != 0) throw std::runtime_error("listen failed");
  return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void ShutDownAll(std::mutex& mutex, const std::vector<int>& fds) {
  std::lock_guard lock(mutex);
  for (int fd : fds) ::shutdown(fd, SHUT_RDWR);
}

// Stops a server: no more accepts, every connection shut down, every worker
// joined (each closes its own connection).
void StopServer(std::atomic<bool>& stopping, int listenFd, std::thread& acceptor, std::mutex& mutex,
                const std::vector<int>& fds, std::vector<std::thread>& workers) {
  stopping = true;
  ::shutdown(listenFd, SHUT_RDWR);
  acceptor.join();
  ::close(listenFd);
  ShutDownAll(mutex, fds);
  std::vector<std::thread> joined;
  {
    std::lock_guard lock(mutex);
    joined.swap(workers);
  }
  for (auto& t : joined) t.join();
}

// Accepts until the server stops; each connection gets TCP_NODELAY and a
// worker thread running `serve` (or is closed at once with closeOnAccept).
template <class Serve>
void AcceptUntilStopped(const std::atomic<bool>& stopping, int listenFd, std::atomic<int>& accepted,
                        bool closeOnAccept, std::mutex& mutex, std::vector<int>& fds,
                        std::vector<std::thread>& workers, Serve serve) {
  while (!stopping) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping) return;
      continue;
    }
    ++accepted;
    if (closeOnAccept) {
      ::close(fd);
      continue;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex);
    fds.push_back(fd);
    workers.emplace_back([serve, fd] { serve(fd); });
  }
}

}  // namespace

// ---- TcpEchoServer

TcpEchoServer::TcpEchoServer(bool ipv6, Mode mode, std::vector<std::uint8_t> greeting)
    : ipv6_(ipv6), mode_(mode), greeting_(std::move(greeting)) {
  listenFd_ = Listen(ipv6, 64, port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TcpEchoServer::~TcpEchoServer() {
  StopServer(stopping_, listenFd_, acceptor_, mutex_, fds_, workers_);
}

std::string TcpEchoServer::endpoint() const {
  return (ipv6_ ? "::1:" : "127.0.0.1:") + std::to_string(port_);
}

void TcpEchoServer::CloseConnections() {
  ShutDownAll(mutex_, fds_);
}

void TcpEchoServer::AcceptLoop() {
  AcceptUntilStopped(stopping_, listenFd_, accepted_, mode_ == Mode::CloseOnAccept, mutex_, fds_, workers_,
                     [this](int fd) { Serve(fd); });
}

void TcpEchoServer::Serve(int fd) {
  if (mode_ == Mode::GreetAndEcho && !greeting_.empty()) WriteAll(fd, greeting_.data(), greeting_.size());
  std::vector<std::uint8_t> buffer(65536);
  while (!stopping_) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    if (!WriteAll(fd, buffer.data(), static_cast<std::size_t>(n))) break;
    echoed_ += static_cast<std::uint64_t>(n);
  }
  {
    std::lock_guard lock(mutex_);
    fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
  }
  ::close(fd);
}

// ---- WsEchoServer

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

struct WsEchoServer::Impl {
  std::unique_ptr<ssl::context> tls;
};

WsEchoServer::WsEchoServer(Options options) : options_(std::move(options)), impl_(std::make_shared<Impl>()) {
  if (options_.tls) {
    impl_->tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    impl_->tls->use_certificate_chain(boost::asio::buffer(options_.certPem));
    impl_->tls->use_private_key(boost::asio::buffer(options_.keyPem), ssl::context::pem);
  }
  listenFd_ = Listen(options_.ipv6, 64, port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

WsEchoServer::~WsEchoServer() {
  StopServer(stopping_, listenFd_, acceptor_, mutex_, fds_, workers_);
}

std::string WsEchoServer::url(const std::string& host) const {
  std::string h = host.empty() ? (options_.ipv6 ? "[::1]" : "127.0.0.1") : host;
  return std::string(options_.tls ? "wss://" : "ws://") + h + ":" + std::to_string(port_) + "/";
}

void WsEchoServer::AcceptLoop() {
  AcceptUntilStopped(stopping_, listenFd_, accepted_, false, mutex_, fds_, workers_,
                     [this](int fd) { Serve(fd); });
}

namespace {

template <class Stream>
void Echo(websocket::stream<Stream>& ws, const WsEchoServer::Options& options, std::atomic<int>& texts) {
  ws.accept();
  if (options.closeAfterHandshake) {
    ws.close(websocket::close_reason(websocket::close_code::normal, "bye"));
    beast::flat_buffer drain;
    boost::system::error_code ec;
    while (!ec) ws.read(drain, ec);
    return;
  }
  if (options.sendTextFirst) {
    ws.text(true);
    ws.write(boost::asio::buffer(std::string("hello, text")));
  }
  beast::flat_buffer buffer;
  while (true) {
    ws.read(buffer);
    if (ws.got_text()) {
      ++texts;
    } else {
      ws.binary(true);
      ws.write(buffer.data());
    }
    buffer.consume(buffer.size());
  }
}

}  // namespace

void WsEchoServer::Serve(int fd) {
  boost::asio::io_context io(1);
  try {
    tcp::socket socket(io);
    socket.assign(options_.ipv6 ? tcp::v6() : tcp::v4(), fd);
    if (options_.tls) {
      websocket::stream<ssl::stream<tcp::socket>> ws(std::move(socket), *impl_->tls);
      ws.read_message_max(1 << 20);
      ws.next_layer().handshake(ssl::stream_base::server);
      Echo(ws, options_, texts_);
    } else {
      websocket::stream<tcp::socket> ws(std::move(socket));
      ws.read_message_max(1 << 20);
      Echo(ws, options_, texts_);
    }
  } catch (const std::exception&) {
    // A client that goes away, fails the handshake or is shut down ends its session.
  }
  std::lock_guard lock(mutex_);
  fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
}

// ---- FullBacklogListener

FullBacklogListener::FullBacklogListener() {
  listenFd_ = Listen(false, 0, port_);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<unsigned short>(port_));
  // Fill the accept queue (backlog 0 takes one) and then some: nobody accepts.
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers_.push_back(fd);
  }
}

FullBacklogListener::~FullBacklogListener() {
  for (int fd : fillers_) ::close(fd);
  ::close(listenFd_);
}

// ---- NamedCertificate

NamedCertificate NamedCertificate::Make(const std::string& dnsName) {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  if (!key) throw std::runtime_error("key generation failed");
  X509* x = X509_new();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 4242);
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(dnsName.c_str()), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  const std::string san = "DNS:" + dnsName;
  for (auto [nid, value] :
       {std::pair{NID_subject_alt_name, san.c_str()}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(x, key, EVP_sha256());
  auto toPem = [](auto write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
  };
  NamedCertificate out;
  out.certPem = toPem([&](BIO* b) { PEM_write_bio_X509(b, x); });
  out.keyPem =
      toPem([&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
  X509_free(x);
  EVP_PKEY_free(key);
  return out;
}

}  // namespace nettest
