// A transport that records what the stream client asks of it and lets a
// test play the transport's reports.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_client.h"
#include "net/net_stream_client_impl.h"

namespace nettest {

using ZuFramework::ByteArray;
using ZuFramework::INetStreamClientImplListener;
using ZuFramework::INetStreamPacketBuilder;
using ZuFramework::NetParams;

class RecordingTransport : public ZuFramework::INetStreamClientImpl {
 public:
  int ID() const override { return id; }
  void ID(int value) override { id = value; }
  void PrepareDefaults(NetParams&) override {}
  void SetParameters(std::shared_ptr<const NetParams> p) override { params = std::move(p); }
  void SetListener(INetStreamClientImplListener* l) override {
    listener = l;
    calls.push_back(l ? "SetListener(this)" : "SetListener(none)");
  }
  void SetPacketBuilder(std::shared_ptr<INetStreamPacketBuilder>) override {}
  void Connect(const std::string& endPoint) override {
    connectedTo = endPoint;
    calls.push_back("Connect(" + endPoint + ")");
  }
  void Disconnect() override {
    calls.push_back("Disconnect");
    disconnected = true;
  }
  void OnUpdateTick() override { ++ticks; }
  bool SendsOneStream() const override { return oneStream; }
  tasks::Task<void> Send(std::span<const std::uint8_t> buffer, int offset, int count) override {
    tasks::CompletionSource<void> done;
    if (failSends) {
      done.TrySetException(std::make_exception_ptr(std::runtime_error("broken pipe")));
    } else {
      written.emplace_back(buffer.begin() + offset, buffer.begin() + offset + count);
      done.TrySetResult();
    }
    return done.GetTask();
  }

  // What the transport would report.
  void Succeed() { listener->OnConnectSuccess(this); }
  void Fail(const std::string& reason) { listener->OnConnectError(this, reason); }
  void Receive(const ByteArray& bytes) {
    listener->OnReceive(this, bytes, 0, static_cast<int>(bytes.size()));
  }

  int id = 0;
  INetStreamClientImplListener* listener = nullptr;
  std::shared_ptr<const NetParams> params;
  std::vector<std::string> calls;
  std::vector<ByteArray> written;
  std::string connectedTo;
  bool disconnected = false;
  bool failSends = false;
  bool oneStream = false;  // as TCP: the writer may put several frames in one Send
  int ticks = 0;
};

// Makes `net` use a new recording transport for every TCP or WS connection,
// appended to `made`; any other kind gets none ("invalid ClientType").
inline void UseRecordingTransports(ZuFramework::NetStreamClient& net,
                                   std::vector<std::shared_ptr<RecordingTransport>>& made) {
  using ZuFramework::ClientType;
  net.SetTransportFactory([&made](ClientType type) -> std::shared_ptr<ZuFramework::INetStreamClientImpl> {
    if (type != ClientType::TCP && type != ClientType::WS) return nullptr;
    made.push_back(std::make_shared<RecordingTransport>());
    return made.back();
  });
}

// A fresh NetStreamClient for a recording test: connection ids from 1, the
// tests' default packet key, recording transports appended to `made`.
inline ZuFramework::NetStreamClient* NewRecordedClient(
    std::vector<std::shared_ptr<RecordingTransport>>& made) {
  ZuFramework::NetStreamClient::ResetClientIDSequenceForTests();
  ZuFramework::AESPacketCrypto::SetDefaultCryptoKey("TestDefaultKey16");
  auto* net = engine::GameObject::Create("Launch")->AddComponent<ZuFramework::NetStreamClient>();
  UseRecordingTransports(*net, made);
  return net;
}

}  // namespace nettest
