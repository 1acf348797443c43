#include "net/web_socket_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <charconv>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "net/net_io.h"
#include "net/net_stream_setting.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

namespace {

std::mutex& TrustMutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& TrustOverride() {
  static std::optional<std::string> path;
  return path;
}

std::optional<std::string> TrustedFile() {
  {
    std::lock_guard lock(TrustMutex());
    if (TrustOverride()) return TrustOverride();
  }
  if (auto setting = ZuNetStreamSetting::TryResolve();
      setting && setting->TrustedCertificateFile && !setting->TrustedCertificateFile->empty())
    return setting->TrustedCertificateFile;
  return std::nullopt;
}

tasks::Task<void> Completed() {
  tasks::CompletionSource<void> done;
  done.TrySetResult();
  return done.GetTask();
}

}  // namespace

WebSocketAddress WebSocketAddress::Parse(std::string_view uri) {
  auto bad = [&](const char* why) {
    return std::invalid_argument("invalid WebSocket address \"" + std::string(uri) + "\": " + why);
  };
  WebSocketAddress out;
  std::string_view rest;
  if (uri.starts_with("ws://")) {
    rest = uri.substr(5);
  } else if (uri.starts_with("wss://")) {
    out.secure = true;
    rest = uri.substr(6);
  } else {
    throw bad("the scheme must be ws:// or wss://");
  }
  const std::size_t slash = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, slash);
  out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (out.target.front() == '?') out.target.insert(0, "/");
  std::string_view portText;
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) throw bad("unclosed [");
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') throw bad("text after the IPv6 address");
      portText = after.substr(1);
      if (portText.empty()) throw bad("empty port");
    }
  } else {
    const std::size_t colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) throw bad("empty port");
    }
  }
  if (out.host.empty()) throw bad("no host");
  if (out.host.find_first_of(" \t\r\n@") != std::string::npos) throw bad("bad character in the host");
  if (out.target.find_first_of(" \t\r\n") != std::string::npos) throw bad("bad character in the path");
  if (portText.empty()) {
    out.port = out.secure ? 443 : 80;
  } else {
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), out.port);
    if (ec != std::errc() || end != portText.data() + portText.size() || out.port < 1 || out.port > 65535)
      throw bad("the port must be a whole number from 1 to 65535");
  }
  return out;
}

// The connection and its four events. Events are delivered only while
// subscribed; Close unsubscribes first.
struct WebSocketClient::Session {
  virtual ~Session() = default;
  virtual void Open() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Write(std::shared_ptr<ByteArray> data, std::function<void()> done) = 0;
  virtual void Close() = 0;

  std::function<void()> opened;
  std::function<void(unsigned short, const std::string&)> closed;
  std::function<void(const std::string&)> error;
  std::function<void(std::span<const std::uint8_t>)> binary;
  bool stopReading = false;

  void Unsubscribe() {
    opened = nullptr;
    closed = nullptr;
    error = nullptr;
    binary = nullptr;
  }
};

namespace {

template <class NextLayer>
class WsSession final : public WebSocketClient::Session,
                        public std::enable_shared_from_this<WsSession<NextLayer>> {
 public:
  WsSession(WebSocketAddress address, std::shared_ptr<ssl::context> tls)
      : address_(std::move(address)), tls_(std::move(tls)), resolver_(NetIo::Context()), ws_(MakeStream()) {}

  void Open() override {
    auto self = this->shared_from_this();
    ws_.read_message_max(WebSocketClient::kMaxMessageSize);
    ws_.binary(true);
    resolver_.async_resolve(address_.host, std::to_string(address_.port),
                            [self](const boost::system::error_code& ec, tcp::resolver::results_type results) {
                              if (ec) return self->Fail(ec);
                              self->OnResolved(results);
                            });
  }

  bool IsOpen() const override { return open_ && ws_.is_open(); }

  void Write(std::shared_ptr<ByteArray> data, std::function<void()> done) override {
    auto self = this->shared_from_this();
    ws_.async_write(
        boost::asio::buffer(*data),
        [self, data, done = std::move(done)](const boost::system::error_code&, std::size_t) { done(); });
  }

  void Close() override {
    Unsubscribe();
    if (closing_) return;
    closing_ = true;
    auto self = this->shared_from_this();
    if (open_ && ws_.is_open()) {
      ws_.async_close(websocket::close_code::normal, [self](const boost::system::error_code&) {});
    } else {
      boost::system::error_code ignored;
      resolver_.cancel();
      beast::get_lowest_layer(ws_).close(ignored);
    }
  }

 private:
  websocket::stream<NextLayer> MakeStream() {
    if constexpr (std::is_same_v<NextLayer, tcp::socket>) {
      return websocket::stream<NextLayer>(NetIo::Context());
    } else {
      return websocket::stream<NextLayer>(NetIo::Context(), *tls_);
    }
  }

  void Fail(const boost::system::error_code& ec) {
    if (closing_) return;
    if (ec == websocket::error::closed) {
      // Copies: a handler may unsubscribe (and so destroy the stored one) while it runs.
      if (auto fn = closed)
        fn(static_cast<unsigned short>(ws_.reason().code), std::string(ws_.reason().reason.c_str()));
      return;
    }
    if (auto fn = error) fn(ec.message());
  }

  void OnResolved(const tcp::resolver::results_type& results) {
    auto self = this->shared_from_this();
    boost::asio::async_connect(beast::get_lowest_layer(ws_), results,
                               [self](const boost::system::error_code& ec, const tcp::endpoint&) {
                                 if (ec) return self->Fail(ec);
                                 self->OnTcpConnected();
                               });
  }

  void OnTcpConnected() {
    auto self = this->shared_from_this();
    // One message is a header and a payload write; without this a small
    // frame can wait for the peer's delayed acknowledgement.
    boost::system::error_code noDelayError;
    beast::get_lowest_layer(ws_).set_option(tcp::no_delay(true), noDelayError);
    if constexpr (std::is_same_v<NextLayer, tcp::socket>) {
      Handshake();
    } else {
      auto& tlsStream = ws_.next_layer();
      boost::system::error_code addressError;
      boost::asio::ip::make_address(address_.host, addressError);
      // Server name indication only for names; certificates are checked for both.
      if (addressError && !SSL_set_tlsext_host_name(tlsStream.native_handle(), address_.host.c_str())) {
        return Fail(boost::system::error_code(static_cast<int>(::ERR_get_error()),
                                              boost::asio::error::get_ssl_category()));
      }
      tlsStream.set_verify_mode(ssl::verify_peer);
      tlsStream.set_verify_callback(ssl::host_name_verification(address_.host));
      tlsStream.async_handshake(ssl::stream_base::client, [self](const boost::system::error_code& ec) {
        if (ec) return self->Fail(ec);
        self->Handshake();
      });
    }
  }

  void Handshake() {
    auto self = this->shared_from_this();
    std::string hostHeader =
        address_.host.find(':') != std::string::npos ? "[" + address_.host + "]" : address_.host;
    hostHeader += ":" + std::to_string(address_.port);
    ws_.async_handshake(hostHeader, address_.target, [self](const boost::system::error_code& ec) {
      if (ec) return self->Fail(ec);
      self->open_ = true;
      if (auto fn = self->opened) fn();
      self->ReadNext();
    });
  }

  void ReadNext() {
    if (closing_) return;
    auto self = this->shared_from_this();
    ws_.async_read(buffer_, [self](const boost::system::error_code& ec, std::size_t) {
      if (ec) {
        self->open_ = false;
        return self->Fail(ec);
      }
      if (self->ws_.got_binary() && self->binary) {
        auto data = self->buffer_.cdata();
        auto fn = self->binary;
        fn(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data.data()), data.size()));
      }
      self->buffer_.consume(self->buffer_.size());
      if (!self->binary || self->stopReading) return;  // unsubscribed (closed) or stopped after an error
      self->ReadNext();
    });
  }

  WebSocketAddress address_;
  std::shared_ptr<ssl::context> tls_;
  tcp::resolver resolver_;
  websocket::stream<NextLayer> ws_;
  beast::flat_buffer buffer_;
  bool open_ = false;
  bool closing_ = false;
};

}  // namespace

WebSocketClient::WebSocketClient() = default;

WebSocketClient::~WebSocketClient() {
  if (_ws) _ws->Close();
}

void WebSocketClient::SetTrustedCertificateFile(std::optional<std::string> path) {
  std::lock_guard lock(TrustMutex());
  TrustOverride() = std::move(path);
}

bool WebSocketClient::IsOpen() const {
  return _ws && _ws->IsOpen();
}

void WebSocketClient::Connect(const std::string& destURI) {
  ZU_DCHECK_MAIN_THREAD();
  _destURI = destURI;
  WebSocketAddress address = WebSocketAddress::Parse(destURI);
  std::shared_ptr<Session> session;
  if (address.secure) {
    auto tls = std::make_shared<ssl::context>(ssl::context::tls_client);
    tls->set_default_verify_paths();
    if (auto extra = TrustedFile()) tls->load_verify_file(*extra);
    tls->set_verify_mode(ssl::verify_peer);
    session = std::make_shared<WsSession<ssl::stream<tcp::socket>>>(address, tls);
  } else {
    session = std::make_shared<WsSession<tcp::socket>>(address, nullptr);
  }
  if (_ws) _ws->Close();
  _ws = session;
  // Raw pointers: the events are cleared (Unsubscribe) before this object goes.
  session->opened = [this] { OnOpened(); };
  session->closed = [this](unsigned short code, const std::string& reason) { OnClosed(code, reason); };
  session->error = [this](const std::string& reason) { OnError(reason); };
  session->binary = [this](std::span<const std::uint8_t> bytes) { OnBinary(bytes); };
  session->Open();
}

void WebSocketClient::Disconnect() {
  ZU_DCHECK_MAIN_THREAD();
  _destURI.clear();
  if (_ws) _ws->Close();
  _listener = nullptr;
}

tasks::Task<void> WebSocketClient::Send(std::span<const std::uint8_t> buffer, int startIndex, int length) {
  ZU_DCHECK_MAIN_THREAD();
  CheckRange(buffer.size(), startIndex, length, "Send");
  if (!IsOpen()) return Completed();
  auto data = std::make_shared<ByteArray>(buffer.begin() + startIndex, buffer.begin() + startIndex + length);
  tasks::CompletionSource<void> done;
  _ws->Write(data, [done]() mutable { done.TrySetResult(); });
  return done.GetTask();
}

void WebSocketClient::OnOpened() {
  if (_listener == nullptr) return;
  _listener->LogFormat("Connection established", {});
  if (_listener != nullptr) _listener->OnConnectSuccess(this);
}

void WebSocketClient::OnClosed(unsigned short code, const std::string& reason) {
  if (_listener == nullptr) return;
  _listener->LogFormat("Connection closed, code {1} {2}", {static_cast<long long>(code), reason});
  // The server ended the connection: the scripts learn it as an error.
  if (_listener != nullptr) _listener->OnConnectError(this, "connection closed by the server");
}

void WebSocketClient::OnError(const std::string& reason) {
  if (_listener != nullptr) _listener->OnConnectError(this, reason);
}

void WebSocketClient::OnBinary(std::span<const std::uint8_t> bytes) {
  if (_listener == nullptr) return;
  auto keep = shared_from_this();  // the listener may drop this transport from inside
  try {
    _listener->OnReceive(this, bytes, 0, static_cast<int>(bytes.size()));
  } catch (const std::exception& e) {
    if (_listener != nullptr) _listener->OnConnectError(this, e.what());
    if (_ws) _ws->stopReading = true;  // stop reading: the stream cannot be cut any further
  }
}

}  // namespace ZuFramework
