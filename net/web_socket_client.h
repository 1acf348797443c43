// The WebSocket transport of the game-server connection (ws:// and wss://):
// every frame goes out as one binary message, every binary message received
// is one chunk of the byte stream; text messages are ignored. wss verifies
// the server's certificate chain and host name against the system's trust
// store plus one extra certificate file named by ZuNetStreamSetting
// (TrustedCertificateFile) or SetTrustedCertificateFile.
//
//   auto client = std::make_shared<WebSocketClient>();
//   client->SetListener(&listener);
//   client->Connect("wss://127.0.0.1:9001/game");   // bad address: std::invalid_argument
//
// Main thread only; every event runs there (NetIo).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "net/net_stream_client_impl.h"

namespace ZuFramework {

// A WebSocket address split into its parts.
struct WebSocketAddress {
  bool secure = false;
  std::string host;  // without brackets for IPv6
  int port = 0;
  std::string target;  // "/" at least

  // ws:// or wss://, a host (IPv6 in brackets), an optional port 1..65535
  // and a path; anything else is std::invalid_argument.
  static WebSocketAddress Parse(std::string_view uri);
};

class WebSocketClient : public INetStreamClientImpl, public std::enable_shared_from_this<WebSocketClient> {
 public:
  // The largest message taken: what the stream client's receive cache holds.
  static constexpr std::size_t kMaxMessageSize = 65536;

  WebSocketClient();
  ~WebSocketClient() override;

  int ID() const override { return id_; }
  void ID(int id) override { id_ = id; }
  void PrepareDefaults(NetParams&) override {}
  void SetParameters(std::shared_ptr<const NetParams> params) override { _params = std::move(params); }
  void SetListener(INetStreamClientImplListener* listener) override { _listener = listener; }
  void SetPacketBuilder(std::shared_ptr<INetStreamPacketBuilder> builder) override {
    _builder = std::move(builder);
  }
  void Connect(const std::string& destURI) override;
  void Disconnect() override;
  void OnUpdateTick() override {}
  // Sends one binary message while open; completes when it was written (or at
  // once when not open) and never fails.
  tasks::Task<void> Send(std::span<const std::uint8_t> buffer, int startIndex, int length) override;

  bool IsOpen() const;

  // Extra trust anchor (PEM file) for wss, over the setting; none: the setting's.
  static void SetTrustedCertificateFile(std::optional<std::string> path);

  struct Session;

 private:
  void OnOpened();
  void OnClosed(unsigned short code, const std::string& reason);
  void OnError(const std::string& reason);
  void OnBinary(std::span<const std::uint8_t> bytes);

  int id_ = 0;
  INetStreamClientImplListener* _listener = nullptr;
  std::shared_ptr<INetStreamPacketBuilder> _builder;  // kept, never used
  std::shared_ptr<const NetParams> _params;           // kept, never read
  std::shared_ptr<Session> _ws;
  std::string _destURI;
};

}  // namespace ZuFramework
