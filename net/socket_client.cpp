#include "net/socket_client.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/write.hpp>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "net/net_io.h"
#include "net/utility_endpoint.h"
#include "tasks/frame_waits.h"
#include "tasks/main_loop.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

struct ConnectState {
  bool done = false;
  boost::system::error_code ec;
};

tasks::Task<void> Completed() {
  tasks::CompletionSource<void> done;
  done.TrySetResult();
  return done.GetTask();
}

tasks::Task<void> WriteFailed(const boost::system::error_code& ec) {
  tasks::CompletionSource<void> done;
  done.TrySetException(std::make_exception_ptr(boost::system::system_error(ec, "write")));
  return done.GetTask();
}

// The parameter's value when it is set; a value of the other type is refused.
template <class T>
bool Param(const NetParams& params, std::string_view name, T& out) {
  auto it = params.find(name);
  if (it == params.end()) return false;
  if (!std::holds_alternative<T>(it->second)) {
    throw std::invalid_argument("socket parameter \"" + std::string(name) + "\" must be " +
                                (std::is_same_v<T, bool> ? "a boolean" : "an integer"));
  }
  out = std::get<T>(it->second);
  return true;
}

void SetTimeout(int fd, int option, int milliseconds) {
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = (milliseconds % 1000) * 1000;
  if (::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) != 0)
    throw std::system_error(errno, std::generic_category(), "setsockopt");
}

}  // namespace

SocketClient::SocketClient() : _clientCancelTokenSource(std::make_unique<tasks::CancellationTokenSource>()) {}

SocketClient::~SocketClient() {
  if (_tcpClient) {
    boost::system::error_code ignored;
    _tcpClient->close(ignored);
  }
}

void SocketClient::PrepareDefaults(NetParams& params) {
  params["NoDelay"] = true;
  params["ReceiveBufferSize"] = 8192;
  params["SendBufferSize"] = 8192;
  params["SendTimeout"] = 3000;
  params["ReceiveTimeout"] = 3000;
}

void SocketClient::Connect(const std::string& endPoint) {
  ZU_DCHECK_MAIN_THREAD();
  if (disconnected_) return;
  ConnectSequence(endPoint);  // runs until its first wait; the rest resumes on the main thread
}

void SocketClient::ReportError(const std::string& reason) {
  if (_listener != nullptr) _listener->OnConnectError(this, reason);
}

tasks::Task<void> SocketClient::ConnectSequence(std::string endPoint) {
  auto self = shared_from_this();  // keeps this transport alive until the sequence ends
  try {
    auto [host, port] = UtilityEndpoint::ParseEndPoint(endPoint);
    _serverIP = host;
    _serverPort = port;
    std::optional<boost::asio::ip::address> address = co_await UtilityEndpoint::ParseIPAddress(host);
    if (disconnected_) co_return;
    _serverIPAddress = address;
    if (!address) {
      ReportError(endPoint + " can not convert to ip address");
      co_return;
    }
    auto socket = std::make_unique<Socket>(NetIo::Context());
    socket->open(address->is_v6() ? boost::asio::ip::tcp::v6() : boost::asio::ip::tcp::v4());
    ApplyParameters(*socket);
    _tcpClient = std::move(socket);
    Socket* current = _tcpClient.get();

    auto state = std::make_shared<ConnectState>();
    current->async_connect(boost::asio::ip::tcp::endpoint(*address, static_cast<unsigned short>(port)),
                           [state](const boost::system::error_code& ec) {
                             state->done = true;
                             state->ec = ec;
                           });
    const double start = tasks::MainLoop::Main().Now().time;
    while (!state->done && !disconnected_) {
      if (tasks::MainLoop::Main().Now().time - start >= kConnectTimeLimitSeconds - 1e-9) break;
      co_await tasks::NextFrame();
    }
    if (disconnected_ || _tcpClient.get() != current) co_return;
    if (!state->done) {
      // Timed out: the attempt is closed, so a late success cannot leave an unread socket behind.
      boost::system::error_code ignored;
      current->close(ignored);
      ReportError("connect " + endPoint + " timeout");
      co_return;
    }
    if (state->ec) throw boost::system::system_error(state->ec, "connect " + endPoint);
    connected_ = true;
    // Send writes what the socket takes at once itself; only the rest waits for the I/O context.
    current->non_blocking(true);
    readBuffer_.resize(kReceiveBufferSize);
    ReadNext(current, _clientCancelTokenSource->Token());
    if (_listener != nullptr) _listener->OnConnectSuccess(this);
  } catch (const std::exception& e) {
    // The message followed directly by its stack trace; C++ errors carry none.
    if (!disconnected_) ReportError(e.what());
  }
}

void SocketClient::ApplyParameters(Socket& socket) {
  if (!_params) return;
  const NetParams& params = *_params;
  bool flag = false;
  int value = 0;
  if (Param(params, "NoDelay", flag)) socket.set_option(boost::asio::ip::tcp::no_delay(flag));
  if (Param(params, "ReceiveBufferSize", value))
    socket.set_option(boost::asio::socket_base::receive_buffer_size(value));
  if (Param(params, "SendBufferSize", value))
    socket.set_option(boost::asio::socket_base::send_buffer_size(value));
  // The time limits govern blocking calls on the socket; this transport's
  // calls are asynchronous, so they are set for parity and rarely matter.
  if (Param(params, "SendTimeout", value)) SetTimeout(socket.native_handle(), SO_SNDTIMEO, value);
  if (Param(params, "ReceiveTimeout", value)) SetTimeout(socket.native_handle(), SO_RCVTIMEO, value);
}

void SocketClient::ReadNext(Socket* socket, tasks::CancellationToken token) {
  auto self = shared_from_this();
  socket->async_read_some(boost::asio::buffer(readBuffer_),
                          [self, socket, token](const boost::system::error_code& ec, std::size_t n) {
                            if (!self->Current(socket, token)) return;
                            if (ec == boost::asio::error::eof) {
                              self->ReportError("the server closed the connection");
                              return;
                            }
                            if (ec) {
                              self->ReportError(ec.message() + " ");
                              return;
                            }
                            try {
                              if (n > 0 && self->_listener != nullptr)
                                self->_listener->OnReceive(self.get(), self->readBuffer_, 0,
                                                           static_cast<int>(n));
                            } catch (const std::exception& e) {
                              if (self->Current(socket, token))
                                self->ReportError(std::string(e.what()) + " ");
                              return;
                            }
                            if (self->Current(socket, token)) self->ReadNext(socket, token);
                          });
}

tasks::Task<void> SocketClient::Send(std::span<const std::uint8_t> buffer, int offset, int count) {
  ZU_DCHECK_MAIN_THREAD();
  CheckRange(buffer.size(), offset, count, "Send");
  if (!_tcpClient || !connected_ || disconnected_) return Completed();
  std::span<const std::uint8_t> rest =
      buffer.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  // Written here as far as the socket's buffer takes it: usually all of it, with no copy and no
  // completion to wait for. Not while an earlier write is still going on, which would cut into it.
  if (!writing_) {
    boost::system::error_code ec;
    while (!rest.empty() && !ec)
      rest = rest.subspan(_tcpClient->write_some(boost::asio::buffer(rest.data(), rest.size()), ec));
    if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) ec.clear();
    if (ec) return WriteFailed(ec);
    if (rest.empty()) return Completed();
  }
  auto data = std::make_shared<ByteArray>(rest.begin(), rest.end());
  tasks::CompletionSource<void> done;
  writing_ = true;
  std::weak_ptr<SocketClient> weak = weak_from_this();
  boost::asio::async_write(
      *_tcpClient, boost::asio::buffer(*data),
      [data, done, weak](const boost::system::error_code& ec, std::size_t) mutable {
        if (auto self = weak.lock()) self->writing_ = false;
        if (ec) {
          done.TrySetException(std::make_exception_ptr(boost::system::system_error(ec, "write")));
        } else {
          done.TrySetResult();
        }
      });
  return done.GetTask();
}

void SocketClient::Disconnect() {
  ZU_DCHECK_MAIN_THREAD();
  if (_listener != nullptr) _listener->LogFormat("[SocketClient] Disconnect", {});
  disconnected_ = true;
  _serverIP.clear();
  _serverIPAddress.reset();
  _listener = nullptr;
  _serverPort = 0;
  if (_tcpClient) {
    if (_clientCancelTokenSource) {
      _clientCancelTokenSource->Cancel();
      _clientCancelTokenSource.reset();
    }
    boost::system::error_code ignored;
    _tcpClient->close(ignored);
    _tcpClient.reset();
  }
  connected_ = false;
}

}  // namespace ZuFramework
