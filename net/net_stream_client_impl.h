// The transport and listener interfaces of the game-server connection, the
// socket parameters, and the status and kind enumerations.
//
//   class SocketClient : public INetStreamClientImpl { ... };   // TCP
//   class WebSocketClient : public INetStreamClientImpl { ... }; // ws / wss
//
// A transport reports to its listener on the main thread; SetListener(nullptr)
// cuts it off, after which it reports nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/net_bytes.h"
#include "net/packet_builder.h"
#include "tasks/task.h"

namespace ZuFramework {

enum class ClientType : int { TCP = 1, WS = 2, KCP = 3 };
enum class NetStreamStatus : int { Idle = 0, Connecting = 1, Connected = 2, ConnectError = 3 };

// "TCP", "WS", "KCP"; the number for a value without a name.
std::string ClientTypeName(ClientType type);
// "Idle", "Connecting", "Connected", "ConnectError".
std::string NetStreamStatusName(NetStreamStatus status);

// A socket parameter as the scripts set it: a boolean or an integer.
using NetParamValue = std::variant<bool, int>;
using NetParams = std::map<std::string, NetParamValue, std::less<>>;

// One log-pattern argument; formatted by LogFormat.
using NetLogArg = std::variant<std::monostate, bool, long long, double, std::string>;

class INetStreamClientImpl;

class INetStreamClientImplListener {
 public:
  virtual ~INetStreamClientImplListener() = default;
  // One INFO line: the connection's prefix, then pattern with {1}, {2}, ...
  // replaced by args.
  virtual void LogFormat(std::string_view pattern, const std::vector<NetLogArg>& args) = 0;
  virtual void OnConnectSuccess(INetStreamClientImpl* client) = 0;
  virtual void OnConnectError(INetStreamClientImpl* client, std::string_view reason) = 0;
  // A chunk of the byte stream; may throw (a cipher error while a frame is parsed).
  virtual void OnReceive(INetStreamClientImpl* client, std::span<const std::uint8_t> buffer,
                         int bufferStartIndex, int bufferLength) = 0;
};

class INetStreamClientImpl {
 public:
  virtual ~INetStreamClientImpl() = default;

  virtual int ID() const = 0;
  virtual void ID(int id) = 0;
  virtual void PrepareDefaults(NetParams& params) = 0;
  // Keeps the stream client's dictionary (the same object, not a copy).
  virtual void SetParameters(std::shared_ptr<const NetParams> params) = 0;
  virtual void SetListener(INetStreamClientImplListener* listener) = 0;
  virtual void SetPacketBuilder(std::shared_ptr<INetStreamPacketBuilder> builder) = 0;
  virtual void Connect(const std::string& endPoint) = 0;
  virtual void Disconnect() = 0;
  virtual void OnUpdateTick() = 0;
  // Completes once the bytes were handed to the network, or at once when
  // nothing could be sent. The bytes are copied before it returns.
  virtual tasks::Task<void> Send(std::span<const std::uint8_t> buffer, int offset, int count) = 0;
  // Whether successive Sends reach the server as one byte stream (TCP), so
  // that several frames may go in one Send and the bytes on the wire stay the
  // same; false where each Send is a message of its own (WebSocket).
  virtual bool SendsOneStream() const { return false; }
};

}  // namespace ZuFramework
