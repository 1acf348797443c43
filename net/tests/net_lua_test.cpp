// The stream client, the packet cipher and the endpoint helpers as the
// scripts reach them, in a real LuaJIT state.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_client.h"
#include "net/register.h"
#include "recording_transport.h"
#include "test_helpers.h"

namespace ZuFramework {
namespace {

class NetLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net = nettest::NewRecordedClient(transports);
    Net::RegisterLuaApi(state);
  }
  void TearDown() override { AESPacketCrypto::SetDefaultCryptoKey(std::nullopt); }

  std::string Events() {
    state.DoString("joined = table.concat(events, ';')");
    auto t = state.NewTable();
    state.PushGlobal("joined");
    std::size_t n = 0;
    const char* s = lua_tolstring(state.L(), -1, &n);
    std::string out(s ? s : "", n);
    lua_pop(state.L(), 1);
    return out;
  }

  nettest::WithLogCapture log;
  engine::Engine engine{engine::EngineOptions().WithVirtualClock(true)};
  lua::LuaState state;
  NetStreamClient* net = nullptr;
  std::vector<std::shared_ptr<nettest::RecordingTransport>> transports;
};

TEST_F(NetLuaTest, ScriptsConnectReceiveAndSendThroughTheirCallbacks) {
  state.DoString(R"(
    local net = ZuFramework.NetStreamClient.Instance
    events = {}
    net.onConnectStatusChangeDelegate = function(id, s) events[#events + 1] = "status " .. id .. " " .. s end
    net.onReceivePacketBytesDelegate = function(id, data) events[#events + 1] = "payload " .. id .. " " .. #data .. " " .. data:byte(2) end
    assert(net.onReceivePacketBytesDelegate ~= nil)
    net:SetParameter("NoDelay", true)
    net:SetParameter("ReceiveBufferSize", 4096)
    assert(net.status == ZuFramework.NetStreamStatus.Idle)
    net:Connect(ZuFramework.ClientType.TCP, "127.0.0.1:7001")
  )");
  ASSERT_EQ(transports.size(), 1u);
  EXPECT_EQ(std::get<bool>(transports[0]->params->at("NoDelay")), true);
  EXPECT_EQ(std::get<int>(transports[0]->params->at("ReceiveBufferSize")), 4096);
  transports[0]->Succeed();
  PacketBuilder b;
  const ByteArray payload{'a', 0, 'b'};
  transports[0]->Receive(b.Build(payload, 0, 3));
  engine.Tick();
  EXPECT_EQ(Events(), "status 1 1;status 1 2;payload 1 3 0");
  state.DoString(R"(
    local net = ZuFramework.NetStreamClient.Instance
    assert(net.status == ZuFramework.NetStreamStatus.Connected)
    net:Send("raw\0bytes", true)
    net:Send("framed", false)
    net:Send("plain", false, true)
  )");
  engine.RunFrames(2);
  ASSERT_EQ(transports[0]->written.size(), 3u);
  EXPECT_EQ(transports[0]->written[0], (ByteArray{'r', 'a', 'w', 0, 'b', 'y', 't', 'e', 's'}));
  EXPECT_EQ(b.Parse(transports[0]->written[1], 0, static_cast<int>(transports[0]->written[1].size())),
            nettest::Bytes("framed"));
}

TEST_F(NetLuaTest, AnErrorInAScriptCallbackIsLoggedAndTheDrainGoesOn) {
  state.DoString(R"(
    local net = ZuFramework.NetStreamClient.Instance
    events = {}
    net.onConnectStatusChangeDelegate = function(id, s)
      if s == ZuFramework.NetStreamStatus.Connecting then error("script failure") end
      events[#events + 1] = "status " .. s
    end
    net:Connect(ZuFramework.ClientType.TCP, "127.0.0.1:7001")
  )");
  transports[0]->Succeed();
  engine.Tick();
  EXPECT_EQ(Events(), "status 2");
  EXPECT_TRUE(log.capture->Any("call to lua action error: ")) << log.capture->All();
  EXPECT_TRUE(log.capture->Any("script failure"));
  EXPECT_TRUE(log.capture->Any("stack traceback")) << log.capture->All();
}

TEST_F(NetLuaTest, ErrorsReachTheCallingScript) {
  state.DoString(R"(
    local net = ZuFramework.NetStreamClient.Instance
    local ok, err = pcall(function() net:Connect(ZuFramework.ClientType.KCP, "127.0.0.1:1") end)
    assert(not ok and tostring(err):find("invalid ClientType"), tostring(err))
    ok, err = pcall(function() net:LogFormat("bad {7}", "x") end)
    assert(not ok and tostring(err):find("LogFormat"), tostring(err))
    net:LogFormat("from lua {1} {2:D} {3}", "text", 42, true)
    net:LogFormat("table form {1}", { "t" })
  )");
  EXPECT_TRUE(log.capture->Any("] from lua text 42 True")) << log.capture->All();
  EXPECT_TRUE(log.capture->Any("] table form t")) << log.capture->All();
}

TEST_F(NetLuaTest, CipherAndEndpointHelpersForScripts) {
  state.DoString(R"(
    local C = ZuFramework.AESPacketCrypto
    local digest = C.Md5Encode16("hello")
    assert(#digest == 16 and digest:byte(1) == 0x5d, "raw digest")
    local sealed = C.Encrypt("payload\0with zero", "0123456789abcdef")
    assert(#sealed == 32)
    assert(C.Decrypt(sealed, "0123456789abcdef") == "payload\0with zero")
    assert(C.Decrypt(C.Encrypt("x", nil), "") == "x")
    assert(C.New ~= nil or C() ~= nil)
    local host, port = ZuFramework.Utility.ParseEndPoint("10.0.0.5:7001")
    assert(host == "10.0.0.5" and port == 7001)
    local ok = pcall(ZuFramework.Utility.ParseEndPoint, "wss://somehost")
    assert(not ok)
    assert(ZuFramework.NetStreamStatus.IntToEnum(3) == ZuFramework.NetStreamStatus.ConnectError)
  )");
}

}  // namespace
}  // namespace ZuFramework
