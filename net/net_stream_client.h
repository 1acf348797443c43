// NetStreamClient: the engine component through which the scripts hold one
// connection to the game server, over TCP (SocketClient) or WebSocket
// (WebSocketClient). Payloads are framed and optionally enciphered
// (PacketBuilder), written one at a time, cut out of a 64 KiB receive cache
// and handed, with every status change, to two script callbacks in the next
// frame, in the order the events happened. What a callback causes to be
// delivered (a status change of its own Disconnect, say) comes in the same
// frame, for up to kDrainPasses passes of the delivery queue.
//
//   auto* net = launch->AddComponent<NetStreamClient>();
//   net->onConnectStatusChangeDelegate = [](int id, NetStreamStatus s) { ... };
//   net->onReceivePacketBytesDelegate = [](int id, const ByteArray& payload) { ... };
//   net->Connect(ClientType::TCP, "127.0.0.1:7001");
//   net->Send(bytes, false, false);     // after Connected
//
// Main thread only. No automatic reconnection, keep-alive or time limit: the
// scripts watch the status and connect again. A game restart leaves it alone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_component.h"
#include "core/zu_logger.h"
#include "net/net_stream_client_impl.h"
#include "net/packet_builder.h"
#include "tasks/cancellation.h"
#include "tasks/main_thread_queue.h"
#include "tasks/task.h"

namespace ZuFramework {

// One queued send.
struct PayloadData {
  PayloadData(ByteArray data, bool isRaw, bool forceDisableEncrypt)
      : isRaw(isRaw), forceDisableEncrypt(forceDisableEncrypt), data(std::move(data)) {}
  bool isRaw = false;                // the bytes go out unchanged: no header, no cipher
  bool forceDisableEncrypt = false;  // this frame without the cipher even when it is on
  ByteArray data;
};

class INetStreamClient {
 public:
  virtual ~INetStreamClient() = default;
  virtual void Connect(ClientType clientType, const std::string& endPoint) = 0;
  virtual void Disconnect() = 0;
  virtual void Reconnect() = 0;
  virtual void Send(ByteArray data, bool isRaw, bool forceDisableEncrypt = false) = 0;
};

class NetStreamClient : public ZuComponent, public INetStreamClient, public INetStreamClientImplListener {
 public:
  static constexpr int kReceiveCacheSize = 65536;
  // On a byte-stream transport queued frames are joined into writes of about this size.
  static constexpr std::size_t kJoinedWriteBytes = 65536;
  // Passes over the delivery queue in one frame's drain.
  static constexpr int kDrainPasses = 16;

  // The two script callbacks. An empty one is skipped.
  using OnReceivePacketBytes = std::function<void(int clientID, const ByteArray& data)>;
  using OnConnectStatusChange = std::function<void(int clientID, NetStreamStatus status)>;

  // Makes the transport for a kind (TCP and WS by default); tests put a
  // recording transport in its place. Null for a kind without a transport.
  using TransportFactory = std::function<std::shared_ptr<INetStreamClientImpl>(ClientType)>;

  NetStreamClient();
  ~NetStreamClient() override;

  static IZuLogger& s_logger();
  static NetStreamClient* Instance() { return s_instance; }
  // The next connection id (process-wide, from 1, never reset by the product).
  static int clientIDSequence() { return s_clientIDSequence; }
  static void ResetClientIDSequenceForTests() { s_clientIDSequence = 1; }

  OnReceivePacketBytes onReceivePacketBytesDelegate;
  OnConnectStatusChange onConnectStatusChangeDelegate;

  NetStreamStatus status() const { return status_; }
  INetStreamPacketBuilder& packetBuilder() { return *packetBuilder_; }
  bool usingCrypt() const { return packetBuilder_->usingCrypt(); }
  void usingCrypt(bool on) { packetBuilder_->usingCrypt(on); }
  const std::optional<std::string>& cryptoKey() const { return packetBuilder_->cryptoKey(); }
  void cryptoKey(std::optional<std::string> key) { packetBuilder_->cryptoKey(std::move(key)); }

  // ---- Script operations
  // An unknown kind raises std::invalid_argument("invalid ClientType").
  void Connect(ClientType clientType, const std::string& endPoint) override;
  void Reconnect() override;
  void Disconnect() override;
  void SetParameter(const std::string& paramName, bool paramValue);
  void SetParameter(const std::string& paramName, int paramValue);
  // Queued for the writer. Without any transport the payload is dropped
  // with a warning: a connection starts with an empty queue anyway.
  void Send(ByteArray data, bool isRaw, bool forceDisableEncrypt = false) override;
  // One INFO line "[NetStreamClient][P<pid>_C<id>] " + pattern, with {0} the
  // prefix and {1}, {2}, ... the arguments; "{n:D}" for decimal, "{{" and
  // "}}" for braces. A bad pattern raises std::invalid_argument.
  void LogFormat(std::string_view pattern, const std::vector<NetLogArg>& args) override;

  // ---- Transport callbacks
  void OnConnectSuccess(INetStreamClientImpl* client) override;
  void OnConnectError(INetStreamClientImpl* client, std::string_view reason) override;
  void OnReceive(INetStreamClientImpl* client, std::span<const std::uint8_t> buffer, int bufferStartIndex,
                 int bufferLength) override;

  // ---- Engine callbacks
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // ---- For tests and tools
  void SetTransportFactory(TransportFactory factory) { transportFactory_ = std::move(factory); }
  INetStreamClientImpl* currentTransport() const { return _client.get(); }
  int currentClientID() const { return _clientID; }
  int receiveCacheLength() const { return _receiveCacheLength; }
  std::size_t pendingSends() const;
  // The formatter behind LogFormat: {n}, {n:D}, "{{", "}}".
  static std::string FormatPattern(std::string_view pattern, const std::vector<NetLogArg>& args);

 private:
  struct Life {
    bool alive = true;
  };
  using Delivery = std::function<void()>;
  using DeliveryQueue = tasks::MainThreadQueue<Delivery>;

  void _Connect();
  void _DisconnectSilently();
  void NotifyStatusChange(INetStreamClientImpl* client, NetStreamStatus ss);
  void NotifySocketReceivePacket(INetStreamClientImpl* client, ByteArray data);
  // The delivery of the oldest received frame (queued with it, in order).
  void DeliverFrame();
  void ReportProtocolError(INetStreamClientImpl* client, const std::string& reason);
  // Hands on the whole frames of `data` from `used` on, moving `used` past
  // them; a frame cut short is left. False after a protocol error (reported,
  // the transport dropped). A cipher error passes out with `used` at its frame.
  bool CutFrames(INetStreamClientImpl* client, std::span<const std::uint8_t> data, std::size_t& used);
  tasks::Task<void> Drain(tasks::CancellationToken token, std::shared_ptr<Life> life,
                          std::shared_ptr<DeliveryQueue> queue);
  void LogDeliveryError(std::exception_ptr error);
  tasks::Task<void> WriteToNetworkStream(std::shared_ptr<INetStreamClientImpl> client,
                                         tasks::CancellationToken token, std::shared_ptr<Life> life);
  // Moves every queued payload to `out` (empty); false when none is queued.
  bool TakePayloads(std::deque<PayloadData>& out);
  // The bytes of one payload as they go out: raw, or a frame (enciphered
  // unless the cipher is off or forced off for it).
  void AppendFrame(ByteArray& out, const PayloadData& payload);
  std::string Prefix() const;

  static inline NetStreamClient* s_instance = nullptr;
  static inline int s_clientIDSequence = 1;

  NetStreamStatus status_ = NetStreamStatus::Idle;
  std::shared_ptr<INetStreamPacketBuilder> packetBuilder_;
  std::shared_ptr<NetParams> _clientParams;
  std::shared_ptr<INetStreamClientImpl> _client;
  int _clientID = 0;
  std::unique_ptr<tasks::CancellationTokenSource> _clientCancelTokenSource;
  ClientType _clientType = static_cast<ClientType>(0);
  std::string _clientEndPoint;

  mutable std::mutex sendQueueMutex_;
  std::deque<PayloadData> _sendDataQueue;  // guarded by sendQueueMutex_
  // Shared with the drain, which may outlive the component by the rest of a
  // pass when a callback destroys it.
  std::shared_ptr<DeliveryQueue> CallToLuaQueue;
  std::unique_ptr<tasks::CancellationTokenSource> _notifyCancelTokenSource;

  std::unique_ptr<std::uint8_t[]> ReceiveCache;
  int _receiveCacheLength = 0;

  // A received frame waiting for its delivery. Frames wait here rather than in
  // their delivery, which then fits std::function without an allocation.
  struct ReceivedFrame {
    INetStreamClientImpl* client = nullptr;
    int id = 0;
    ByteArray data;
  };
  std::mutex receivedFramesMutex_;
  std::deque<ReceivedFrame> receivedFrames_;  // guarded by receivedFramesMutex_
  // Payload buffers of delivered frames, reused for the next ones (main thread).
  std::vector<ByteArray> spareFrames_;
  std::size_t spareBytes_ = 0;

  TransportFactory transportFactory_;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

}  // namespace ZuFramework
