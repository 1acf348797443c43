#include "net/net_stream_client.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "lua/lua_exception.h"
#include "net/socket_client.h"
#include "net/web_socket_client.h"
#include "tasks/frame_waits.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// The stack trace an error carries, when it carries one (a Lua error's traceback).
std::string StackTraceOf(const std::exception& e) {
  if (const auto* traced = dynamic_cast<const IZuStackTraced*>(&e)) return traced->StackTrace();
  if (const auto* luaError = dynamic_cast<const lua::LuaException*>(&e)) return luaError->traceback();
  return {};
}

// The error's message without a trace it may append.
std::string MessageOf(const std::exception& e) {
  if (const auto* luaError = dynamic_cast<const lua::LuaException*>(&e)) return luaError->message();
  return e.what();
}

std::string ArgText(const NetLogArg& arg, bool decimal) {
  struct Visitor {
    bool decimal;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(long long n) const { return std::to_string(n); }
    std::string operator()(double d) const {
      if (decimal) {
        if (std::isfinite(d) && d == std::floor(d)) return std::to_string(static_cast<long long>(d));
        throw std::invalid_argument("LogFormat: {n:D} needs an integer argument");
      }
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
      return ec == std::errc() ? std::string(buf, end) : std::to_string(d);
    }
    std::string operator()(const std::string& s) const {
      if (decimal) throw std::invalid_argument("LogFormat: {n:D} needs an integer argument");
      return s;
    }
  };
  return std::visit(Visitor{decimal}, arg);
}

}  // namespace

std::string NetStreamClient::FormatPattern(std::string_view pattern, const std::vector<NetLogArg>& args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '}') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw std::invalid_argument("LogFormat: unmatched \"}\" in the pattern");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    const std::size_t close = pattern.find('}', i);
    if (close == std::string_view::npos)
      throw std::invalid_argument("LogFormat: unclosed \"{\" in the pattern");
    std::string_view item = pattern.substr(i + 1, close - i - 1);
    bool decimal = false;
    if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
      std::string_view format = item.substr(colon + 1);
      if (format != "D" && format != "d")
        throw std::invalid_argument("LogFormat: unknown format \"" + std::string(format) + "\"");
      decimal = true;
      item = item.substr(0, colon);
    }
    std::size_t index = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size())
      throw std::invalid_argument("LogFormat: bad placeholder \"{" + std::string(item) + "}\"");
    if (index >= args.size())
      throw std::invalid_argument("LogFormat: placeholder {" + std::to_string(index) + "} has no argument");
    out += ArgText(args[index], decimal);
    i = close;
  }
  return out;
}

IZuLogger& NetStreamClient::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("NetStreamClient");
  return *logger;
}

NetStreamClient::NetStreamClient()
    : onReceivePacketBytesDelegate([](int, const ByteArray&) {}),
      onConnectStatusChangeDelegate([](int, NetStreamStatus) {}),
      packetBuilder_(std::make_shared<PacketBuilder>()),
      ReceiveCache(std::make_unique<std::uint8_t[]>(kReceiveCacheSize)) {
  CallToLuaQueue = std::make_shared<DeliveryQueue>([this, life = life_](std::exception_ptr error) {
    if (life->alive) LogDeliveryError(error);
  });
}

NetStreamClient::~NetStreamClient() {
  life_->alive = false;
  // A transport must never call back into a component that is gone.
  if (_client) {
    _client->SetListener(nullptr);
    _client->Disconnect();
  }
  if (s_instance == this) s_instance = nullptr;
}

std::size_t NetStreamClient::pendingSends() const {
  std::lock_guard lock(sendQueueMutex_);
  return _sendDataQueue.size();
}

std::string NetStreamClient::Prefix() const {
  std::string prefix = "P" + std::to_string(::getpid()) + "_C";
  if (_clientID > 0) prefix += std::to_string(_clientID);
  return prefix;
}

void NetStreamClient::LogFormat(std::string_view pattern, const std::vector<NetLogArg>& args) {
  std::vector<NetLogArg> all;
  all.reserve(args.size() + 1);
  all.emplace_back(Prefix());
  all.insert(all.end(), args.begin(), args.end());
  std::string full = "[NetStreamClient][{0}] ";
  full += pattern;
  s_logger().Info(FormatPattern(full, all));
}

// ---- Engine callbacks

void NetStreamClient::Awake() {
  s_instance = this;
  status_ = NetStreamStatus::Idle;
  _clientParams = std::make_shared<NetParams>();
  LogFormat("awake", {});
  _notifyCancelTokenSource = std::make_unique<tasks::CancellationTokenSource>();
  Drain(_notifyCancelTokenSource->Token(), life_, CallToLuaQueue);
}

void NetStreamClient::Update() {
  if (_client) _client->OnUpdateTick();
}

void NetStreamClient::OnDestroy() {
  if (_notifyCancelTokenSource) _notifyCancelTokenSource->Cancel();
}

// ---- Script operations

void NetStreamClient::Connect(ClientType clientType, const std::string& endPoint) {
  ZU_DCHECK_MAIN_THREAD();
  _clientType = clientType;
  _clientEndPoint = endPoint;
  LogFormat("Connect to ... {1} : {2}", {ClientTypeName(clientType), endPoint});
  _DisconnectSilently();
  _Connect();
}

void NetStreamClient::Reconnect() {
  ZU_DCHECK_MAIN_THREAD();
  LogFormat("Reconnect", {});
  _DisconnectSilently();
  if (static_cast<int>(_clientType) != 0 && !_clientEndPoint.empty()) _Connect();
}

void NetStreamClient::Disconnect() {
  ZU_DCHECK_MAIN_THREAD();
  LogFormat("Disconnect", {});
  _DisconnectSilently();
  _clientType = static_cast<ClientType>(0);
  _clientEndPoint.clear();
  NotifyStatusChange(nullptr, NetStreamStatus::Idle);
}

void NetStreamClient::SetParameter(const std::string& paramName, bool paramValue) {
  ZU_DCHECK_MAIN_THREAD();
  LogFormat("SetParameter {1} -> {2}", {paramName, paramValue});
  if (!_clientParams) _clientParams = std::make_shared<NetParams>();
  (*_clientParams)[paramName] = paramValue;
}

void NetStreamClient::SetParameter(const std::string& paramName, int paramValue) {
  ZU_DCHECK_MAIN_THREAD();
  LogFormat("SetParameter {1} -> {2:D}", {paramName, static_cast<long long>(paramValue)});
  if (!_clientParams) _clientParams = std::make_shared<NetParams>();
  (*_clientParams)[paramName] = paramValue;
}

void NetStreamClient::Send(ByteArray data, bool isRaw, bool forceDisableEncrypt) {
  ZU_DCHECK_MAIN_THREAD();
  if (!_client) {
    s_logger().Warn("[NetStreamClient][" + Prefix() +
                    "] Send without a connection: " + std::to_string(data.size()) + " bytes dropped");
    return;
  }
  std::lock_guard lock(sendQueueMutex_);
  // Formatting costs more than the rest of a send: only for a line that is written.
  if (_sendDataQueue.size() >= 2 && s_logger().canLogInfo())
    LogFormat("add to queue: {1} {2}", {static_cast<long long>(data.size()), isRaw});
  _sendDataQueue.emplace_back(std::move(data), isRaw, forceDisableEncrypt);
}

// ---- Internal operations

void NetStreamClient::_Connect() {
  const int id = s_clientIDSequence++;
  std::shared_ptr<INetStreamClientImpl> transport;
  if (transportFactory_) {
    if (_clientType == ClientType::WS) LogFormat("Using WebSocketClient", {});
    if (_clientType == ClientType::TCP) LogFormat("Using SocketClient", {});
    transport = transportFactory_(_clientType);
  } else if (_clientType == ClientType::WS) {
    LogFormat("Using WebSocketClient", {});
    transport = std::make_shared<WebSocketClient>();
  } else if (_clientType == ClientType::TCP) {
    LogFormat("Using SocketClient", {});
    transport = std::make_shared<SocketClient>();
  }
  if (!transport) throw std::invalid_argument("invalid ClientType");
  _client = transport;
  _clientID = id;
  transport->ID(id);
  transport->SetListener(this);
  if (!_clientParams) _clientParams = std::make_shared<NetParams>();
  transport->SetParameters(_clientParams);
  NotifyStatusChange(transport.get(), NetStreamStatus::Connecting);
  transport->Connect(_clientEndPoint);
}

void NetStreamClient::_DisconnectSilently() {
  if (!_client) return;
  LogFormat("Drop connection", {});
  _clientID = -1;
  _receiveCacheLength = 0;
  if (_clientCancelTokenSource) {
    _clientCancelTokenSource->Cancel();
    _clientCancelTokenSource.reset();
  }
  std::shared_ptr<INetStreamClientImpl> dropped = std::move(_client);
  _client.reset();
  dropped->SetListener(nullptr);
  dropped->Disconnect();
}

void NetStreamClient::NotifyStatusChange(INetStreamClientImpl* client, NetStreamStatus ss) {
  if (ss == status_) return;
  status_ = ss;
  LogFormat("notify socket status change: {1}", {NetStreamStatusName(ss)});
  const int id = client != nullptr ? client->ID() : 0;
  CallToLuaQueue->Post([this, id, ss] {
    if (onConnectStatusChangeDelegate) {
      auto callback = onConnectStatusChangeDelegate;  // the callback may replace itself
      callback(id, ss);
    }
  });
}

void NetStreamClient::NotifySocketReceivePacket(INetStreamClientImpl* client, ByteArray data) {
  if (client == nullptr || client != _client.get()) return;
  {
    std::lock_guard lock(receivedFramesMutex_);
    receivedFrames_.push_back({client, client->ID(), std::move(data)});
  }
  CallToLuaQueue->Post([this] { DeliverFrame(); });
}

void NetStreamClient::DeliverFrame() {
  ReceivedFrame frame;
  {
    std::lock_guard lock(receivedFramesMutex_);
    frame = std::move(receivedFrames_.front());
    receivedFrames_.pop_front();
  }
  // Dropped meanwhile (a new transport has another id): discarded.
  if (frame.client == _client.get() && frame.id == _clientID && onReceivePacketBytesDelegate) {
    std::shared_ptr<Life> life = life_;
    auto callback = onReceivePacketBytesDelegate;  // the callback may replace itself
    callback(frame.id, frame.data);
    if (!life->alive) return;  // the callback destroyed the component
  }
  // Kept for a later frame, up to 256 KiB of room in all.
  constexpr std::size_t kSpareBytes = 256 * 1024;
  if (spareBytes_ + frame.data.capacity() <= kSpareBytes) {
    spareBytes_ += frame.data.capacity();
    spareFrames_.push_back(std::move(frame.data));
  }
}

// ---- Transport callbacks

void NetStreamClient::OnConnectSuccess(INetStreamClientImpl* client) {
  ZU_DCHECK_MAIN_THREAD();
  if (!_clientCancelTokenSource)
    _clientCancelTokenSource = std::make_unique<tasks::CancellationTokenSource>();
  {
    std::lock_guard lock(sendQueueMutex_);
    _sendDataQueue.clear();  // a new connection starts with an empty queue
  }
  NotifyStatusChange(client, NetStreamStatus::Connected);
  if (client != nullptr && client == _client.get())
    WriteToNetworkStream(_client, _clientCancelTokenSource->Token(), life_);
}

void NetStreamClient::OnConnectError(INetStreamClientImpl* client, std::string_view reason) {
  ZU_DCHECK_MAIN_THREAD();
  if (!reason.empty()) LogFormat("Connect error: {1} ", {std::string(reason)});
  NotifyStatusChange(client, NetStreamStatus::ConnectError);
}

void NetStreamClient::ReportProtocolError(INetStreamClientImpl* client, const std::string& reason) {
  // The stream cannot be cut any further: report once and stop this transport.
  LogFormat("Connect error: {1} ", {reason});
  const bool current = client != nullptr && client == _client.get();
  if (current) _DisconnectSilently();
  NotifyStatusChange(client, NetStreamStatus::ConnectError);
}

bool NetStreamClient::CutFrames(INetStreamClientImpl* client, std::span<const std::uint8_t> data,
                                std::size_t& used) {
  auto magic = PacketBuilder::s_magicStringBuffer();
  while (used < data.size()) {
    const std::size_t remaining = data.size() - used;
    const std::size_t check = std::min(remaining, magic.size());
    if (std::memcmp(data.data() + used, magic.data(), check) != 0) {
      ReportProtocolError(client, "invalid protocol: the stream does not begin with a frame header");
      return false;
    }
    const auto start = static_cast<int>(used);
    const long long whole = packetBuilder_->TryParsePacketLength(data, start, static_cast<int>(remaining));
    if (whole < 0 && remaining < PacketBuilder::PACK_HEAD_LENGTH) break;  // header not complete yet
    if (whole < PacketBuilder::PACK_HEAD_LENGTH || whole > kReceiveCacheSize) {
      ReportProtocolError(client, "invalid protocol: a frame of " + std::to_string(whole) +
                                      " bytes cannot be received (at most " +
                                      std::to_string(kReceiveCacheSize) + ")");
      return false;
    }
    if (remaining < static_cast<std::size_t>(whole)) break;
    ByteArray payload;
    if (!spareFrames_.empty()) {
      payload = std::move(spareFrames_.back());
      spareFrames_.pop_back();
      spareBytes_ -= payload.capacity();
    }
    packetBuilder_->ParseTo(payload, data, start, static_cast<int>(whole));
    NotifySocketReceivePacket(client, std::move(payload));
    used += static_cast<std::size_t>(whole);
  }
  return true;
}

void NetStreamClient::OnReceive(INetStreamClientImpl* client, std::span<const std::uint8_t> buffer,
                                int bufferStartIndex, int bufferLength) {
  ZU_DCHECK_MAIN_THREAD();
  CheckRange(buffer.size(), bufferStartIndex, bufferLength, "OnReceive");
  std::span<const std::uint8_t> incoming =
      buffer.subspan(static_cast<std::size_t>(bufferStartIndex), static_cast<std::size_t>(bufferLength));
  // Bytes from `rest` on wait in the (empty) cache for the next chunk, as much as fits.
  auto keep = [this](std::span<const std::uint8_t> rest) {
    const std::size_t n = std::min<std::size_t>(rest.size(), kReceiveCacheSize);
    if (n != 0) std::memcpy(ReceiveCache.get(), rest.data(), n);
    _receiveCacheLength = static_cast<int>(n);
  };
  auto compact = [this](std::size_t used) {
    if (used == 0) return;
    std::memmove(ReceiveCache.get(), ReceiveCache.get() + used,
                 static_cast<std::size_t>(_receiveCacheLength) - used);
    _receiveCacheLength -= static_cast<int>(used);
  };
  while (!incoming.empty()) {
    std::size_t used = 0;
    if (_receiveCacheLength == 0) {
      // Whole frames straight from the chunk: only a frame cut short is copied, to wait for the rest.
      // After a cipher error the frames before it are delivered; it and what follows stay.
      try {
        if (!CutFrames(client, incoming, used)) return;
      } catch (...) {
        keep(incoming.subspan(used));
        throw;
      }
      keep(incoming.subspan(used));
      return;
    }
    // A frame begun in an earlier chunk: a chunk larger than the free space is taken in pieces (append
    // what fits, cut the whole frames out, go on with the rest).
    const std::size_t room = static_cast<std::size_t>(kReceiveCacheSize - _receiveCacheLength);
    const std::size_t take = std::min(room, incoming.size());
    std::memcpy(ReceiveCache.get() + _receiveCacheLength, incoming.data(), take);
    _receiveCacheLength += static_cast<int>(take);
    incoming = incoming.subspan(take);
    std::span<const std::uint8_t> cached(ReceiveCache.get(), static_cast<std::size_t>(_receiveCacheLength));
    try {
      if (!CutFrames(client, cached, used)) return;
    } catch (...) {
      compact(used);
      throw;
    }
    compact(used);
  }
}

// ---- Drain and writer

// A failing delivery is logged twice, as the error and as a formatted line
// with its message and stack trace; the drain goes on with the next one.
void NetStreamClient::LogDeliveryError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    s_logger().Error(e);
    try {
      LogFormat("call to lua action error: {1} \n {2}", {MessageOf(e), StackTraceOf(e)});
    } catch (const std::exception& format) {
      s_logger().Error("call to lua action error: the line could not be formatted", format);
    }
  } catch (...) {
    s_logger().Error("call to lua action error: an exception of unknown type");
  }
}

tasks::Task<void> NetStreamClient::Drain(tasks::CancellationToken token, std::shared_ptr<Life> life,
                                         std::shared_ptr<DeliveryQueue> queue) {
  while (!token.IsCancellationRequested() && life->alive) {
    // Destroying the component stops the drain at once: the deliveries after
    // the one that destroyed it are dropped.
    queue->Drain(
        [&](const Delivery& delivery) {
          if (life->alive && !token.IsCancellationRequested()) delivery();
        },
        kDrainPasses);
    try {
      co_await tasks::NextFrame(tasks::FramePoint::Update, token);
    } catch (const tasks::TaskCanceled&) {
      co_return;
    }
  }
}

bool NetStreamClient::TakePayloads(std::deque<PayloadData>& out) {
  std::lock_guard lock(sendQueueMutex_);
  if (_sendDataQueue.empty()) return false;
  out.swap(_sendDataQueue);
  return true;
}

void NetStreamClient::AppendFrame(ByteArray& out, const PayloadData& payload) {
  if (payload.isRaw) {
    out.insert(out.end(), payload.data.begin(), payload.data.end());
    return;
  }
  const bool crypt = packetBuilder_->usingCrypt();
  if (payload.forceDisableEncrypt) packetBuilder_->usingCrypt(false);
  try {
    packetBuilder_->BuildTo(out, payload.data, 0, static_cast<int>(payload.data.size()));
  } catch (...) {
    packetBuilder_->usingCrypt(crypt);
    throw;
  }
  packetBuilder_->usingCrypt(crypt);
}

tasks::Task<void> NetStreamClient::WriteToNetworkStream(std::shared_ptr<INetStreamClientImpl> client,
                                                        tasks::CancellationToken token,
                                                        std::shared_ptr<Life> life) {
  try {
    std::deque<PayloadData> batch;
    ByteArray frames;
    while (life->alive && !token.IsCancellationRequested() && client == _client) {
      while (TakePayloads(batch)) {
        if (client->SendsOneStream()) {
          // Frames go out joined, one write per 64 KiB or so: the same bytes with a system call for many
          // frames, while building (enciphering) the next part still overlaps the network.
          frames.clear();
          for (const PayloadData& payload : batch) {
            AppendFrame(frames, payload);
            if (frames.size() < kJoinedWriteBytes) continue;
            co_await client->Send(frames, 0, static_cast<int>(frames.size()));
            if (!life->alive) co_return;
            frames.clear();
          }
          batch.clear();
          if (!frames.empty()) co_await client->Send(frames, 0, static_cast<int>(frames.size()));
          if (frames.capacity() > 4 * kJoinedWriteBytes) ByteArray().swap(frames);
        } else {
          for (const PayloadData& payload : batch) {
            frames.clear();
            AppendFrame(frames, payload);
            co_await client->Send(frames, 0, static_cast<int>(frames.size()));
            if (!life->alive) co_return;
          }
          batch.clear();
        }
        if (!life->alive) co_return;
      }
      co_await tasks::NextFrame();
    }
  } catch (const std::exception& e) {
    if (!life->alive || token.IsCancellationRequested() || client != _client) co_return;
    s_logger().Error(e);
    LogFormat("Write to socket error: {1} \n {2}", {MessageOf(e), StackTraceOf(e)});
    _DisconnectSilently();
    NotifyStatusChange(client.get(), NetStreamStatus::ConnectError);
  }
}

// ---- Names

std::string ClientTypeName(ClientType type) {
  switch (type) {
    case ClientType::TCP:
      return "TCP";
    case ClientType::WS:
      return "WS";
    case ClientType::KCP:
      return "KCP";
  }
  return std::to_string(static_cast<int>(type));
}

std::string NetStreamStatusName(NetStreamStatus status) {
  switch (status) {
    case NetStreamStatus::Idle:
      return "Idle";
    case NetStreamStatus::Connecting:
      return "Connecting";
    case NetStreamStatus::Connected:
      return "Connected";
    case NetStreamStatus::ConnectError:
      return "ConnectError";
  }
  return std::to_string(static_cast<int>(status));
}

}  // namespace ZuFramework
