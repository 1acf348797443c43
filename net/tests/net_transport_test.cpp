// The stream client over its real transports against loopback servers: TCP
// on 127.0.0.1 and ::1, WebSocket plain and over TLS.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>

#include "core/register.h"
#include "core/zu_context.h"
#include "di/container.h"
#include "di/register.h"
#include "echo_servers.h"
#include "engine/engine.h"
#include "fixtures/temp_folder.h"
#include "fixtures/test_certificate.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_client.h"
#include "net/net_stream_setting.h"
#include "net/register.h"
#include "net/socket_client.h"
#include "net/utility_endpoint.h"
#include "net/web_socket_client.h"
#include "test_helpers.h"

namespace ZuFramework {
namespace {

using nettest::Bytes;

constexpr double kCap = 10;  // seconds of wall time for any wait on real I/O

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AESPacketCrypto::SetDefaultCryptoKey("TestDefaultKey16");
    UtilityEndpoint::ResetForTests();
    net = engine::GameObject::Create("Launch")->AddComponent<NetStreamClient>();
    net->onConnectStatusChangeDelegate = [this](int id, NetStreamStatus s) { statuses.emplace_back(id, s); };
    net->onReceivePacketBytesDelegate = [this](int, const ByteArray& d) { payloads.push_back(d); };
  }
  void TearDown() override {
    WebSocketClient::SetTrustedCertificateFile(std::nullopt);
    AESPacketCrypto::SetDefaultCryptoKey(std::nullopt);
  }

  // The status last delivered to the scripts; clear `statuses` before the
  // operation whose outcome is awaited.
  bool WaitFor(NetStreamStatus s) {
    return engine.TickUntil([&] { return !statuses.empty() && statuses.back().second == s; }, kCap);
  }
  bool WaitForPayloads(std::size_t n) {
    return engine.TickUntil([&] { return payloads.size() >= n; }, kCap);
  }
  // Frames of several sizes both ways, checking each echo.
  void RoundTrips(bool crypt) {
    net->usingCrypt(crypt);
    const std::size_t sizes[] = {0, 1, 64, 1024, 16384, 60000};
    for (std::size_t size : sizes) {
      ByteArray payload(size);
      for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>(i * 31 + size);
      payloads.clear();
      net->Send(payload, false);
      ASSERT_TRUE(WaitForPayloads(1)) << size << log.capture->All();
      EXPECT_EQ(payloads[0], payload) << size;
    }
  }

  nettest::WithLogCapture log;
  engine::Engine engine{engine::EngineOptions().WithVirtualClock(true)};
  NetStreamClient* net = nullptr;
  std::vector<std::pair<int, NetStreamStatus>> statuses;
  std::vector<ByteArray> payloads;
};

// ---- TCP

TEST_F(TransportTest, TcpFramesBothWaysOnIPv4AndIPv6WithTheCipherOnAndOff) {
  for (bool v6 : {false, true}) {
    nettest::TcpEchoServer server(v6);
    statuses.clear();
    net->Connect(ClientType::TCP, server.endpoint());
    ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << server.endpoint() << log.capture->All();
    RoundTrips(false);
    RoundTrips(true);
    net->Disconnect();
  }
}

// A burst far larger than the socket's send buffer: what the socket does not
// take at once goes out after, and every frame comes back whole and in order.
TEST_F(TransportTest, TcpBurstLargerThanTheSendBufferArrivesWholeAndInOrder) {
  nettest::TcpEchoServer server;
  net->SetParameter("SendBufferSize", 4096);
  net->SetParameter("ReceiveBufferSize", 4096);
  net->Connect(ClientType::TCP, server.endpoint());
  ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << log.capture->All();
  std::vector<ByteArray> sent;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 24; ++i) {
      ByteArray payload(60000 - static_cast<std::size_t>(i));
      for (std::size_t k = 0; k < payload.size(); ++k)
        payload[k] = static_cast<std::uint8_t>(k * 7 + i + round);
      sent.push_back(payload);
      net->Send(payload, false);
    }
    engine.Tick();  // the second round is queued while the first is still being written
  }
  ASSERT_TRUE(WaitForPayloads(sent.size())) << payloads.size() << log.capture->All();
  EXPECT_TRUE(payloads == sent);
  EXPECT_EQ(net->status(), NetStreamStatus::Connected);
}

TEST_F(TransportTest, TcpRawSendGoesOutWithoutHeader) {
  nettest::TcpEchoServer server;
  net->Connect(ClientType::TCP, server.endpoint());
  ASSERT_TRUE(WaitFor(NetStreamStatus::Connected));
  PacketBuilder b;
  net->Send(b.Build(Bytes("built by hand"), 0, 13), true);  // the server echoes it as a frame
  ASSERT_TRUE(WaitForPayloads(1));
  EXPECT_EQ(payloads[0], Bytes("built by hand"));
}

TEST_F(TransportTest, TcpRefusedConnectIsReportedBeforeTheTimeLimit) {
  int port = 0;
  {
    nettest::TcpEchoServer gone;  // a port that was just free and is closed again
    port = gone.port();
  }
  const double start = engine.time();
  net->Connect(ClientType::TCP, "127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
  EXPECT_LT(engine.time() - start, 3.0);
  EXPECT_TRUE(log.capture->Any("Connect error: connect 127.0.0.1:" + std::to_string(port)))
      << log.capture->All();
}

TEST_F(TransportTest, TcpConnectTimesOutAfterThreeSecondsOfGameTime) {
  nettest::FullBacklogListener listener;
  net->Connect(ClientType::TCP, listener.endpoint());
  engine.RunFor(2.9);
  EXPECT_EQ(net->status(), NetStreamStatus::Connecting);
  engine.RunFor(0.2);
  EXPECT_EQ(net->status(), NetStreamStatus::ConnectError);
  EXPECT_TRUE(log.capture->Any("Connect error: connect " + listener.endpoint() + " timeout"))
      << log.capture->All();
  auto* client = dynamic_cast<SocketClient*>(net->currentTransport());
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->socketOpen());  // the attempt was closed, not left pending
  engine.RunFor(5);
  EXPECT_EQ(statuses.back().second, NetStreamStatus::ConnectError);
  EXPECT_EQ(log.capture->Count("timeout"), 1);
}

TEST_F(TransportTest, TcpServerClosingTheConnectionIsAConnectError) {
  nettest::TcpEchoServer server(false, nettest::TcpEchoServer::Mode::CloseOnAccept);
  net->Connect(ClientType::TCP, server.endpoint());
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
  EXPECT_TRUE(log.capture->Any("the server closed the connection"));
}

TEST_F(TransportTest, TcpGarbageOrAnOversizedHeaderFromTheServerReachesNoScript) {
  ByteArray oversized{'K', 'X', 0x00, 0x00, 0x02, 0x00, 0, 0,
                      0,   0,   0,    0,    0,    0,    0, 0};  // 131,072 bytes announced
  for (const ByteArray& greeting : {Bytes("HTTP/1.1 400 Bad Request\r\n\r\n"), oversized}) {
    nettest::TcpEchoServer server(false, nettest::TcpEchoServer::Mode::GreetAndEcho, greeting);
    statuses.clear();
    net->Connect(ClientType::TCP, server.endpoint());
    ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
    engine.RunFrames(3);
    EXPECT_TRUE(payloads.empty());
    EXPECT_EQ(net->currentTransport(), nullptr);  // the transport was stopped
    EXPECT_EQ(statuses.back().second, NetStreamStatus::ConnectError);
    EXPECT_TRUE(log.capture->Any("invalid protocol"));
  }
}

// With the cipher on, a frame that does not decipher (here a plain frame the
// echo server sends back) is reported as a connection error on either
// transport, and its payload reaches no script.
TEST_F(TransportTest, ACipherErrorOnAReceivedFrameIsAConnectErrorOnBothTransports) {
  nettest::TcpEchoServer tcp;
  nettest::WsEchoServer ws(nettest::WsEchoServer::Options{});
  for (auto [type, endpoint] :
       {std::pair{ClientType::TCP, tcp.endpoint()}, std::pair{ClientType::WS, ws.url()}}) {
    net->usingCrypt(true);
    statuses.clear();
    payloads.clear();
    log.capture->Clear();
    net->Connect(type, endpoint);
    ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << endpoint << log.capture->All();
    PacketBuilder plain;
    net->Send(plain.Build(Bytes("not enciphered"), 0, 14), true);
    ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << endpoint << log.capture->All();
    engine.RunFrames(3);
    EXPECT_TRUE(payloads.empty()) << endpoint;
    EXPECT_TRUE(log.capture->Any("Connect error: AES-CBC")) << endpoint << log.capture->All();
    EXPECT_EQ(statuses.back().second, NetStreamStatus::ConnectError) << endpoint;
    net->Disconnect();
  }
}

TEST_F(TransportTest, NoDelaySetThroughTheIntegerFormFailsTheNextConnect) {
  nettest::TcpEchoServer server;
  net->SetParameter("NoDelay", 1);
  net->Connect(ClientType::TCP, server.endpoint());
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError));
  EXPECT_TRUE(log.capture->Any("socket parameter \"NoDelay\" must be a boolean"));
  statuses.clear();
  net->SetParameter("NoDelay", true);
  net->SetParameter("ReceiveBufferSize", 16384);
  net->SetParameter("SendBufferSize", 16384);
  net->SetParameter("SendTimeout", 3000);
  net->SetParameter("ReceiveTimeout", 3000);
  net->Connect(ClientType::TCP, server.endpoint());
  ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << log.capture->All();
}

TEST_F(TransportTest, TcpHostThatDoesNotResolveInTimeIsReported) {
  UtilityEndpoint::SetResolver([](const std::string&) -> std::vector<UtilityEndpoint::Address> {
    throw std::runtime_error("unreachable resolver");
  });
  net->Connect(ClientType::TCP, "somehost:7001");
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError));
  EXPECT_TRUE(log.capture->Any("unreachable resolver"));
  statuses.clear();
  UtilityEndpoint::SetResolver([](const std::string&) { return std::vector<UtilityEndpoint::Address>{}; });
  net->Connect(ClientType::TCP, "otherhost:7001");
  ASSERT_TRUE(engine.TickUntil(
      [&] { return log.capture->Any("otherhost:7001 can not convert to ip address"); }, kCap));
}

TEST_F(TransportTest, TcpLocalhostResolvesThroughTheSystemResolver) {
  nettest::TcpEchoServer server;
  net->Connect(ClientType::TCP, "localhost:" + std::to_string(server.port()));
  ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << log.capture->All();
  RoundTrips(false);
}

TEST_F(TransportTest, TcpDisconnectLogsThroughTheListenerOnlyWhileItIsSet) {
  nettest::TcpEchoServer server;
  net->Connect(ClientType::TCP, server.endpoint());
  ASSERT_TRUE(WaitFor(NetStreamStatus::Connected));
  net->Disconnect();  // the stream client cuts the listener off first
  EXPECT_FALSE(log.capture->Any("[SocketClient] Disconnect"));
  engine.RunFrames(3);
  EXPECT_EQ(statuses.back(), std::make_pair(0, NetStreamStatus::Idle));
}

// ---- WebSocket

class WebSocketTest : public TransportTest {
 protected:
  std::string TrustFile(const std::string& pem) {
    auto path = temp.path() / ("ca" + std::to_string(++files) + ".pem");
    fixtures::WriteFile(path, pem);
    return path.string();
  }
  static nettest::WsEchoServer::Options Tls(const std::string& certPem, const std::string& keyPem) {
    nettest::WsEchoServer::Options o;
    o.tls = true;
    o.certPem = certPem;
    o.keyPem = keyPem;
    return o;
  }
  fixtures::TempFolder temp;
  int files = 0;
};

TEST_F(WebSocketTest, PlainFramesBothWaysOnIPv4AndIPv6WithTheCipherOnAndOff) {
  for (bool v6 : {false, true}) {
    nettest::WsEchoServer::Options o;
    o.ipv6 = v6;
    nettest::WsEchoServer server(o);
    statuses.clear();
    net->Connect(ClientType::WS, server.url());
    ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << server.url() << log.capture->All();
    EXPECT_TRUE(log.capture->Any("Connection established"));
    RoundTrips(false);
    RoundTrips(true);
    net->Disconnect();
  }
}

TEST_F(WebSocketTest, TlsFramesBothWaysWithATrustedCertificate) {
  auto cert = fixtures::TestCertificate::Make();
  nettest::WsEchoServer server(Tls(cert.certPem, cert.keyPem));
  WebSocketClient::SetTrustedCertificateFile(TrustFile(cert.certPem));
  for (std::string host : {"127.0.0.1", "localhost"}) {
    statuses.clear();
    net->Connect(ClientType::WS, server.url(host));
    ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << host << log.capture->All();
    RoundTrips(false);
    RoundTrips(true);
  }
}

TEST_F(WebSocketTest, TlsTrustsTheCertificateFileTheSettingsSectionNames) {
  auto cert = fixtures::TestCertificate::Make();
  nettest::WsEchoServer server(Tls(cert.certPem, cert.keyPem));
  di::TypeRegistry registry;
  di::RegisterTypes(registry);
  ZuFramework::Core::RegisterTypes(registry);
  Net::RegisterTypes(registry);
  di::Container container(registry);
  const std::string trusted = TrustFile(cert.certPem);
  container.Bind<ZuNetStreamSetting>()
      .FromMethod([trusted](di::InjectContext&) {
        auto setting = std::make_shared<ZuNetStreamSetting>();
        setting->TrustedCertificateFile = trusted;
        return setting;
      })
      .AsSingle();
  {
    ZuContext context;
    context.Container = &container;
    net->Connect(ClientType::WS, server.url());
    ASSERT_TRUE(WaitFor(NetStreamStatus::Connected)) << log.capture->All();
    RoundTrips(true);
    net->Disconnect();
  }
  ZuContext::ResetForTests();
}

TEST_F(WebSocketTest, TlsWithAnUntrustedCertificateIsRefused) {
  auto cert = fixtures::TestCertificate::Make();
  nettest::WsEchoServer server(Tls(cert.certPem, cert.keyPem));
  net->Connect(ClientType::WS, server.url());
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
  EXPECT_TRUE(payloads.empty());
}

TEST_F(WebSocketTest, TlsWithAHostNameMismatchIsRefused) {
  auto cert = nettest::NamedCertificate::Make("game.example");
  nettest::WsEchoServer server(Tls(cert.certPem, cert.keyPem));
  WebSocketClient::SetTrustedCertificateFile(TrustFile(cert.certPem));  // trusted, but for another name
  net->Connect(ClientType::WS, server.url());
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
}

TEST_F(WebSocketTest, TextMessagesAreIgnored) {
  nettest::WsEchoServer::Options o;
  o.sendTextFirst = true;
  nettest::WsEchoServer server(o);
  net->Connect(ClientType::WS, server.url());
  ASSERT_TRUE(WaitFor(NetStreamStatus::Connected));
  RoundTrips(false);
  EXPECT_EQ(net->status(), NetStreamStatus::Connected);
}

TEST_F(WebSocketTest, AServerCloseIsLoggedAndReportedAsConnectError) {
  nettest::WsEchoServer::Options o;
  o.closeAfterHandshake = true;
  nettest::WsEchoServer server(o);
  net->Connect(ClientType::WS, server.url());
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
  EXPECT_TRUE(log.capture->Any("Connection closed, code 1000 bye")) << log.capture->All();
  net->Send(Bytes("after close"), false);  // dropped without a report
  engine.RunFrames(3);
  EXPECT_EQ(statuses.back().second, NetStreamStatus::ConnectError);
}

TEST_F(WebSocketTest, AMessageLargerThanTheCacheIsAnError) {
  nettest::WsEchoServer server(nettest::WsEchoServer::Options{});
  net->Connect(ClientType::WS, server.url());
  ASSERT_TRUE(WaitFor(NetStreamStatus::Connected));
  net->Send(ByteArray(70000, 1), true);  // echoed back as one 70,000-byte message
  ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
  EXPECT_TRUE(payloads.empty());
}

// The echo server sends back what a raw send put out: garbage, or a header
// announcing a frame larger than the receive cache.
TEST_F(WebSocketTest, GarbageOrAnOversizedHeaderInABinaryMessageStopsTheTransport) {
  ByteArray oversized{'K', 'X', 0x00, 0x00, 0x02, 0x00, 0, 0,
                      0,   0,   0,    0,    0,    0,    0, 0};  // 131,072 bytes announced
  nettest::WsEchoServer server(nettest::WsEchoServer::Options{});
  for (const ByteArray& reply : {Bytes("not a frame at all"), oversized}) {
    statuses.clear();
    payloads.clear();
    net->Connect(ClientType::WS, server.url());
    ASSERT_TRUE(WaitFor(NetStreamStatus::Connected));
    ByteArray stream = PacketBuilder().Build(Bytes("good first"), 0, 10);  // cut before the bad bytes
    stream.insert(stream.end(), reply.begin(), reply.end());
    net->Send(stream, true);
    ASSERT_TRUE(WaitFor(NetStreamStatus::ConnectError)) << log.capture->All();
    engine.RunFrames(3);
    EXPECT_EQ(net->currentTransport(), nullptr);
    EXPECT_TRUE(payloads.empty());  // the dropped transport's payloads are discarded
    EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                            [](const auto& s) { return s.second == NetStreamStatus::ConnectError; }),
              1);
  }
}

TEST_F(WebSocketTest, ABadAddressFailsTheConnectCall) {
  for (const char* bad :
       {"http://127.0.0.1:1/", "ws://", "ws://127.0.0.1:0/", "ws://127.0.0.1:99999/", "127.0.0.1:80"}) {
    EXPECT_THROW(net->Connect(ClientType::WS, bad), std::invalid_argument) << bad;
    EXPECT_EQ(net->status(), NetStreamStatus::Connecting);
  }
}

TEST_F(WebSocketTest, AfterDisconnectALateEventReachesNobody) {
  nettest::WsEchoServer server(nettest::WsEchoServer::Options{});
  net->Connect(ClientType::WS, server.url());
  net->Disconnect();  // before the handshake has finished
  engine.RunFrames(30);
  EXPECT_EQ(statuses.back(), std::make_pair(0, NetStreamStatus::Idle));
  EXPECT_FALSE(log.capture->Any("Connection established"));
}

TEST(WebSocketAddressParse, Table) {
  struct Case {
    const char* uri;
    bool secure;
    const char* host;
    int port;
    const char* target;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:9001/game", false, "127.0.0.1", 9001, "/game"},
      {"wss://localhost/", true, "localhost", 443, "/"},
      {"ws://[::1]:80", false, "::1", 80, "/"},
      {"ws://host?x=1", false, "host", 80, "/?x=1"},
  };
  for (const Case& c : cases) {
    auto a = WebSocketAddress::Parse(c.uri);
    EXPECT_EQ(a.secure, c.secure) << c.uri;
    EXPECT_EQ(a.host, c.host) << c.uri;
    EXPECT_EQ(a.port, c.port) << c.uri;
    EXPECT_EQ(a.target, c.target) << c.uri;
  }
}

}  // namespace
}  // namespace ZuFramework
