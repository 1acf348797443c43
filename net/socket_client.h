// The TCP transport of the game-server connection: resolves the endpoint
// (UtilityEndpoint), opens an IPv4 or IPv6 socket with the scripts' socket
// parameters, races the connect against 3 s of scaled game time, then reads
// in a loop and hands every chunk to the listener.
//
//   auto client = std::make_shared<SocketClient>();
//   client->SetListener(&listener);
//   client->Connect("127.0.0.1:7001");    // outcome through the listener
//   co_await client->Send(bytes, 0, n);
//   client->Disconnect();
//
// Main thread only; every continuation runs there (NetIo). One object per
// connection attempt; it is never reused after Disconnect.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <optional>
#include <string>

#include "net/net_stream_client_impl.h"
#include "tasks/cancellation.h"

namespace ZuFramework {

class SocketClient : public INetStreamClientImpl, public std::enable_shared_from_this<SocketClient> {
 public:
  static constexpr double kConnectTimeLimitSeconds = 3.0;
  static constexpr std::size_t kReceiveBufferSize = 65536;

  SocketClient();
  ~SocketClient() override;

  int ID() const override { return id_; }
  void ID(int id) override { id_ = id; }
  // NoDelay true, buffer sizes 8192, send and receive time limits 3000 ms.
  void PrepareDefaults(NetParams& params) override;
  void SetParameters(std::shared_ptr<const NetParams> params) override { _params = std::move(params); }
  void SetListener(INetStreamClientImplListener* listener) override { _listener = listener; }
  void SetPacketBuilder(std::shared_ptr<INetStreamPacketBuilder> builder) override {
    _builder = std::move(builder);
  }
  void Connect(const std::string& endPoint) override;
  void Disconnect() override;
  void OnUpdateTick() override {}
  tasks::Task<void> Send(std::span<const std::uint8_t> buffer, int offset, int count) override;
  bool SendsOneStream() const override { return true; }

  const std::string& serverIP() const { return _serverIP; }
  int serverPort() const { return _serverPort; }
  const std::optional<boost::asio::ip::address>& serverIPAddress() const { return _serverIPAddress; }
  // Whether this transport holds an open socket (for tests and tools).
  bool socketOpen() const { return _tcpClient && _tcpClient->is_open(); }

 private:
  using Socket = boost::asio::ip::tcp::socket;

  tasks::Task<void> ConnectSequence(std::string endPoint);
  void ApplyParameters(Socket& socket);
  void ReadNext(Socket* socket, tasks::CancellationToken token);
  bool Current(const Socket* socket, const tasks::CancellationToken& token) const {
    return !token.IsCancellationRequested() && _tcpClient.get() == socket;
  }
  void ReportError(const std::string& reason);

  int id_ = 0;
  INetStreamClientImplListener* _listener = nullptr;
  std::shared_ptr<INetStreamPacketBuilder> _builder;  // kept, never used
  std::shared_ptr<const NetParams> _params;
  std::unique_ptr<Socket> _tcpClient;
  std::optional<boost::asio::ip::address> _serverIPAddress;
  std::string _serverIP;
  int _serverPort = 0;
  std::unique_ptr<tasks::CancellationTokenSource> _clientCancelTokenSource;
  bool connected_ = false;
  bool disconnected_ = false;
  bool writing_ = false;  // an asynchronous write is under way
  ByteArray readBuffer_;
};

}  // namespace ZuFramework
