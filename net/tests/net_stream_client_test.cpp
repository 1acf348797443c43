// The stream client against a recording transport: connection ids, status
// reports, the receive cache, the drain and the writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/engine.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_client.h"
#include "recording_transport.h"
#include "test_helpers.h"

namespace ZuFramework {
namespace {

using nettest::RecordingTransport;

using nettest::Bytes;

class NetStreamClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net = nettest::NewRecordedClient(transports);
    net->onConnectStatusChangeDelegate = [this](int id, NetStreamStatus s) {
      events.push_back("status " + std::to_string(id) + " " + NetStreamStatusName(s));
    };
    net->onReceivePacketBytesDelegate = [this](int id, const ByteArray& data) {
      events.push_back("payload " + std::to_string(id) + " " + std::string(data.begin(), data.end()));
    };
  }
  void TearDown() override { AESPacketCrypto::SetDefaultCryptoKey(std::nullopt); }

  RecordingTransport& last() { return *transports.back(); }
  ByteArray Frame(std::string_view payload) {
    PacketBuilder b;
    return b.Build(Bytes(payload), 0, static_cast<int>(payload.size()));
  }
  std::vector<std::string> Take() {
    auto out = events;
    events.clear();
    return out;
  }
  std::string Prefix(int id) {
    return "[NetStreamClient][P" + std::to_string(::getpid()) + "_C" + (id > 0 ? std::to_string(id) : "") +
           "] ";
  }

  nettest::WithLogCapture log;
  engine::Engine engine{engine::EngineOptions().WithVirtualClock(true)};
  NetStreamClient* net = nullptr;
  std::vector<std::shared_ptr<RecordingTransport>> transports;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(NetStreamClientTest, WakesIdleAndSetsInstance) {
  EXPECT_EQ(NetStreamClient::Instance(), net);
  EXPECT_EQ(net->status(), NetStreamStatus::Idle);
  EXPECT_TRUE(log.capture->Any(Prefix(0) + "awake"));
}

TEST_F(NetStreamClientTest, ConnectionIdsCountEveryAttemptAndAnUnknownKindFailsToTheCaller) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  EXPECT_EQ(last().id, 1);
  EXPECT_EQ(last().connectedTo, "127.0.0.1:7001");
  last().Succeed();
  try {
    net->Connect(ClientType::KCP, "127.0.0.1:7001");
    FAIL() << "kind 3 has no transport";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "invalid ClientType");
  }
  EXPECT_TRUE(transports[0]->disconnected);  // dropped before the kind was checked
  EXPECT_EQ(net->currentTransport(), nullptr);
  EXPECT_THROW(net->Reconnect(), std::invalid_argument);  // the kind stays stored
  net->Connect(ClientType::WS, "ws://127.0.0.1:7002/");
  EXPECT_EQ(last().id, 4);
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "status 4 Connecting"}));
}

TEST_F(NetStreamClientTest, SecondConnectWhileConnectingReportsNothingNew) {
  net->Connect(ClientType::TCP, "127.0.0.1:1");
  net->Connect(ClientType::TCP, "127.0.0.1:2");
  last().Succeed();
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 2 Connected"}));
  EXPECT_EQ(transports[0]->calls, (std::vector<std::string>{"SetListener(this)", "Connect(127.0.0.1:1)",
                                                            "SetListener(none)", "Disconnect"}));
}

TEST_F(NetStreamClientTest, DisconnectReportsIdleWithIdZeroAndForgetsTheEndpoint) {
  net->Disconnect();  // already Idle: nothing to report
  engine.Tick();
  EXPECT_TRUE(Take().empty());
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  net->Disconnect();
  EXPECT_TRUE(last().disconnected);
  log.capture->Clear();
  net->Reconnect();  // nothing stored: only the log line
  EXPECT_EQ(transports.size(), 1u);
  EXPECT_TRUE(log.capture->Any("] Reconnect"));
  EXPECT_FALSE(log.capture->Any("Drop connection"));
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "status 0 Idle"}));
}

TEST_F(NetStreamClientTest, ReconnectOpensANewTransportWithANewId) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Fail("refused");
  net->Reconnect();
  EXPECT_EQ(transports.size(), 2u);
  EXPECT_EQ(last().id, 2);
  EXPECT_EQ(last().connectedTo, "127.0.0.1:7001");
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 ConnectError", "status 2 Connecting"}));
  EXPECT_TRUE(log.capture->Any("Connect error: refused "));
}

TEST_F(NetStreamClientTest, ConnectedComesBeforeTheFirstPayloadInTheNextFrame) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  last().Receive(Frame("first"));
  EXPECT_TRUE(events.empty());  // delivered by the next frame's drain
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "payload 1 first"}));
}

TEST_F(NetStreamClientTest, FramesAreCutFromJoinedAndSplitChunks) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  ByteArray two = Frame("one");
  ByteArray second = Frame("two");
  two.insert(two.end(), second.begin(), second.end());
  last().Receive(two);
  ByteArray split = Frame("split in three");
  last().Receive(ByteArray(split.begin(), split.begin() + 5));
  last().Receive(ByteArray(split.begin() + 5, split.begin() + 20));
  EXPECT_EQ(net->receiveCacheLength(), 20);
  last().Receive(ByteArray(split.begin() + 20, split.end()));
  EXPECT_EQ(net->receiveCacheLength(), 0);
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "payload 1 one", "payload 1 two",
                            "payload 1 split in three"}));
}

TEST_F(NetStreamClientTest, AChunkLargerThanTheFreeSpaceIsTakenInPiecesWithEveryFrameIntact) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  engine.Tick();
  Take();
  std::vector<ByteArray> received;
  net->onReceivePacketBytesDelegate = [&](int, const ByteArray& data) { received.push_back(data); };
  ByteArray stream;
  std::vector<ByteArray> sent;
  for (int i = 0; i < 12; ++i) {
    ByteArray payload(10000 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i));
    sent.push_back(payload);
    PacketBuilder b;
    ByteArray f = b.Build(payload, 0, static_cast<int>(payload.size()));
    stream.insert(stream.end(), f.begin(), f.end());
  }
  // A partial frame first, so the big chunk meets a cache that is not empty.
  const std::size_t firstPart = 7000;
  last().Receive(ByteArray(stream.begin(), stream.begin() + firstPart));
  last().Receive(ByteArray(stream.begin() + firstPart, stream.end()));  // ~120 KB in one chunk
  engine.Tick();
  EXPECT_EQ(received, sent);
  EXPECT_EQ(net->status(), NetStreamStatus::Connected);
}

TEST_F(NetStreamClientTest, AFrameOfExactlyTheCacheSizeIsReceived) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  std::size_t got = 0;
  net->onReceivePacketBytesDelegate = [&](int, const ByteArray& data) { got = data.size(); };
  ByteArray payload(65536 - 16, 9);
  PacketBuilder b;
  last().Receive(b.Build(payload, 0, static_cast<int>(payload.size())));
  engine.Tick();
  EXPECT_EQ(got, payload.size());
}

struct ProtocolCase {
  const char* what;
  ByteArray bytes;
};

TEST_F(NetStreamClientTest, AStreamThatIsNotFramesReportsConnectErrorOnceAndStopsTheTransport) {
  auto header = [](std::int32_t n) {
    ByteArray h{'K', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto u = static_cast<std::uint32_t>(n);
    for (int i = 0; i < 4; ++i) h[2 + i] = static_cast<std::uint8_t>(u >> (8 * i));
    return h;
  };
  const ProtocolCase cases[] = {
      {"garbage", Bytes("GET / HTTP/1.1\r\n\r\n")},
      {"bad magic after a good frame",
       [&] {
         ByteArray b = Frame("ok");
         b.push_back('Z');
         return b;
       }()},
      {"oversized header", header(65536 - 15)},
      {"negative length", header(-5)},
  };
  for (const ProtocolCase& c : cases) {
    net->Connect(ClientType::TCP, "127.0.0.1:7001");
    RecordingTransport& t = last();
    t.Succeed();
    engine.Tick();
    Take();
    std::vector<std::string> payloads;
    net->onReceivePacketBytesDelegate = [&](int, const ByteArray& d) {
      payloads.emplace_back(d.begin(), d.end());
    };
    t.Receive(c.bytes);
    EXPECT_TRUE(t.disconnected) << c.what;
    EXPECT_EQ(net->currentTransport(), nullptr) << c.what;
    engine.Tick();
    EXPECT_EQ(Take(), (Events{"status " + std::to_string(t.id) + " ConnectError"})) << c.what;
    EXPECT_TRUE(payloads.empty()) << c.what;  // a payload of the dropped transport is discarded
  }
}

TEST_F(NetStreamClientTest, PayloadsOfADroppedTransportAreDiscarded) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  last().Receive(Frame("late"));
  net->Connect(ClientType::TCP, "127.0.0.1:7002");  // drops transport 1 before the drain
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "status 2 Connecting"}));
}

TEST_F(NetStreamClientTest, TheDrainGoesOnAfterACallbackError) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  int calls = 0;
  net->onReceivePacketBytesDelegate = [&](int, const ByteArray& data) {
    ++calls;
    if (std::string(data.begin(), data.end()) == "bad") throw std::runtime_error("lua says no");
    events.push_back("payload " + std::string(data.begin(), data.end()));
  };
  ByteArray both = Frame("bad");
  ByteArray good = Frame("good");
  both.insert(both.end(), good.begin(), good.end());
  last().Receive(both);
  engine.Tick();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "payload good"}));
  EXPECT_TRUE(log.capture->Any("call to lua action error: lua says no \n "));
  EXPECT_TRUE(log.capture->Any("[Error]"));
}

// A callback that causes a report (here its own Disconnect) sees it in the
// same frame; a callback that destroys the component ends the drain there.
TEST_F(NetStreamClientTest, WhatACallbackCausesIsDeliveredInTheSameFrame) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  net->onConnectStatusChangeDelegate = [this](int id, NetStreamStatus s) {
    events.push_back("status " + std::to_string(id) + " " + NetStreamStatusName(s));
    if (s == NetStreamStatus::Connected) net->Disconnect();
  };
  engine.Tick();
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "status 0 Idle"}));
}

TEST_F(NetStreamClientTest, ACallbackThatDestroysTheComponentEndsTheDeliveries) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  net->onConnectStatusChangeDelegate = [this](int id, NetStreamStatus s) {
    events.push_back("status " + std::to_string(id) + " " + NetStreamStatusName(s));
    if (s == NetStreamStatus::Connecting) engine::DestroyImmediate(net);
  };
  engine.RunFrames(2);
  EXPECT_EQ(Take(), (Events{"status 1 Connecting"}));
}

TEST_F(NetStreamClientTest, NothingIsWrittenBeforeConnectedAndAConnectionStartsWithAnEmptyQueue) {
  net->Send(Bytes("before any transport"), false);
  EXPECT_EQ(log.capture->Count("[Warning]"), 1) << log.capture->All();
  EXPECT_TRUE(log.capture->Any("Send without a connection: 20 bytes dropped"));
  EXPECT_EQ(net->pendingSends(), 0u);
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  net->Send(Bytes("while connecting"), false);
  engine.RunFrames(3);
  EXPECT_TRUE(last().written.empty());
  last().Succeed();
  engine.RunFrames(3);
  EXPECT_TRUE(last().written.empty());  // the queued payload was dropped with the old queue
  net->Send(Bytes("after"), false);
  engine.RunFrames(2);
  ASSERT_EQ(last().written.size(), 1u);
  EXPECT_EQ(last().written[0], Frame("after"));
}

TEST_F(NetStreamClientTest, WriterFramesEnciphersHonoursForceDisableAndSendsRawBytesUnchanged) {
  net->usingCrypt(true);
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  net->Send(Bytes("sealed"), false);
  net->Send(Bytes("plain once"), false, true);
  net->Send(Bytes("sealed again"), false);
  net->Send(Bytes("RAW"), true);
  engine.RunFrames(2);
  ASSERT_EQ(last().written.size(), 4u);
  PacketBuilder reader;
  reader.usingCrypt(true);
  EXPECT_EQ(reader.Parse(last().written[0], 0, static_cast<int>(last().written[0].size())), Bytes("sealed"));
  EXPECT_EQ(last().written[1], Frame("plain once"));
  EXPECT_EQ(reader.Parse(last().written[2], 0, static_cast<int>(last().written[2].size())),
            Bytes("sealed again"));
  EXPECT_EQ(last().written[3], Bytes("RAW"));
  EXPECT_TRUE(net->usingCrypt());
  // Received frames are deciphered with the component's switch throughout.
  last().Receive(reader.Build(Bytes("reply"), 0, 5));
  engine.Tick();
  EXPECT_EQ(events.back(), "payload 1 reply");
}

// A byte-stream transport gets what is queued joined into few writes: the
// bytes a message transport gets frame by frame, in the same order, cut only
// after about 64 KiB.
TEST_F(NetStreamClientTest, AStreamTransportGetsTheQueuedFramesJoinedWithTheSameBytes) {
  net->usingCrypt(true);
  auto sendAll = [&] {
    net->Send(Bytes("sealed"), false);
    net->Send(Bytes("plain once"), false, true);
    net->Send(Bytes("RAW"), true);
    net->Send(Bytes(std::string(3000, 'x')), false);
    engine.RunFrames(2);
    net->Send(Bytes("next frame"), false);
    engine.RunFrames(2);
    for (int i = 0; i < 40; ++i) net->Send(ByteArray(5000, static_cast<std::uint8_t>(i)), false);
    engine.RunFrames(2);
  };
  auto join = [](const std::vector<ByteArray>& parts, std::size_t from, std::size_t to) {
    ByteArray all;
    for (std::size_t i = from; i < to; ++i) all.insert(all.end(), parts[i].begin(), parts[i].end());
    return all;
  };
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  sendAll();
  const std::vector<ByteArray> oneByOne = last().written;
  ASSERT_EQ(oneByOne.size(), 45u);
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().oneStream = true;
  last().Succeed();
  sendAll();
  const std::vector<ByteArray>& joined = last().written;
  ASSERT_GE(joined.size(), 5u);
  EXPECT_EQ(joined[0], join(oneByOne, 0, 4));
  EXPECT_EQ(joined[1], oneByOne[4]);
  EXPECT_EQ(join(joined, 2, joined.size()), join(oneByOne, 5, oneByOne.size()));
  for (std::size_t i = 2; i + 1 < joined.size(); ++i)
    EXPECT_GE(joined[i].size(), NetStreamClient::kJoinedWriteBytes);
  EXPECT_LE(joined.size(), 2u + 40 * 5016 / NetStreamClient::kJoinedWriteBytes + 1);
  EXPECT_TRUE(net->usingCrypt());
}

// Delivered payload buffers are used again for later frames: each payload
// still arrives with exactly its own bytes.
TEST_F(NetStreamClientTest, FramesOverManyFramesKeepTheirOwnBytes) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  engine.Tick();
  Take();
  const std::string payloads[] = {std::string(5000, 'a'), "b", "", std::string(300, 'c'), "dd"};
  std::vector<std::string> want;
  for (const std::string& p : payloads) {
    last().Receive(Frame(p));
    last().Receive(Frame(p + "!"));
    engine.Tick();
    want.push_back("payload 1 " + p);
    want.push_back("payload 1 " + p + "!");
  }
  EXPECT_EQ(Take(), want);
}

TEST_F(NetStreamClientTest, AddToQueueIsLoggedFromTheThirdQueuedPayload) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  net->Send(Bytes("1"), false);
  net->Send(Bytes("22"), false);
  EXPECT_FALSE(log.capture->Any("add to queue"));
  net->Send(Bytes("333"), true);
  EXPECT_EQ(log.capture->Count(Prefix(1) + "add to queue: 3 True"), 1);
}

TEST_F(NetStreamClientTest, AWriteFailureDropsTheTransportAndReportsConnectErrorWithItsId) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  last().failSends = true;
  net->Send(Bytes("x"), false);
  engine.RunFrames(2);
  EXPECT_TRUE(last().disconnected);
  EXPECT_EQ(net->currentTransport(), nullptr);
  EXPECT_EQ(net->status(), NetStreamStatus::ConnectError);
  EXPECT_EQ(Take(), (Events{"status 1 Connecting", "status 1 Connected", "status 1 ConnectError"}));
  EXPECT_TRUE(log.capture->Any("Write to socket error: broken pipe \n "));
}

TEST_F(NetStreamClientTest, LogLinesCarryTheProcessAndConnectionPrefix) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  net->LogFormat("hello {1}", {std::string("there")});
  EXPECT_TRUE(log.capture->Any(Prefix(1) + "hello there"));
  EXPECT_TRUE(log.capture->Any(Prefix(1) + "notify socket status change: Connecting"));
  EXPECT_TRUE(log.capture->Any("Connect to ... TCP : 127.0.0.1:7001"));
  EXPECT_TRUE(log.capture->Any("Using SocketClient"));
  net->Connect(ClientType::TCP, "127.0.0.1:7001");  // drop: id -1 while the next is made
  EXPECT_TRUE(log.capture->Any(Prefix(1) + "Drop connection"));
  EXPECT_TRUE(log.capture->Any(Prefix(-1) + "Using SocketClient"));
  EXPECT_TRUE(log.capture->Any("[Info][Zu][NetStreamClient]")) << log.capture->All();
}

TEST_F(NetStreamClientTest, SetParameterLogsAndStoresForTheNextTransport) {
  net->SetParameter("NoDelay", true);
  net->SetParameter("ReceiveBufferSize", 16384);
  net->SetParameter("ReceiveBufferSize", 4096);
  EXPECT_TRUE(log.capture->Any("SetParameter NoDelay -> True"));
  EXPECT_TRUE(log.capture->Any("SetParameter ReceiveBufferSize -> 16384"));
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  ASSERT_TRUE(last().params);
  EXPECT_EQ(std::get<bool>(last().params->at("NoDelay")), true);
  EXPECT_EQ(std::get<int>(last().params->at("ReceiveBufferSize")), 4096);
}

TEST_F(NetStreamClientTest, EveryFrameTicksTheCurrentTransport) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  engine.RunFrames(3);
  EXPECT_EQ(last().ticks, 3);
}

TEST_F(NetStreamClientTest, ACipherErrorOnAReceivedFramePassesToTheTransportAfterEarlierFrames) {
  net->usingCrypt(true);
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  last().Succeed();
  PacketBuilder sealed;
  sealed.usingCrypt(true);
  ByteArray stream = sealed.Build(Bytes("good"), 0, 4);
  ByteArray plain = Frame("not enciphered");  // 14 bytes: not whole blocks
  stream.insert(stream.end(), plain.begin(), plain.end());
  EXPECT_THROW(last().Receive(stream), CryptoError);
  EXPECT_EQ(net->receiveCacheLength(), static_cast<int>(plain.size()));
  engine.Tick();
  EXPECT_EQ(events.back(), "payload 1 good");
}

TEST_F(NetStreamClientTest, DestroyedComponentStopsTheDrainAndCutsItsTransportOff) {
  net->Connect(ClientType::TCP, "127.0.0.1:7001");
  auto t = transports.back();
  engine::Destroy(net->gameObject());
  engine.RunFrames(2);  // the drain's wait ends without touching the component
  EXPECT_EQ(t->listener, nullptr);
  EXPECT_TRUE(t->disconnected);
}

struct FormatCase {
  const char* pattern;
  std::vector<NetLogArg> args;
  const char* expected;
};

TEST(NetStreamClientFormat, SmallFormatterTable) {
  const FormatCase cases[] = {
      {"{0} and {1}", {std::string("a"), 7LL}, "a and 7"},
      {"{1:D}", {std::monostate{}, 42LL}, "42"},
      {"{{literal}} {0}", {true}, "{literal} True"},
      {"{0}", {false}, "False"},
      {"{0}|{0}", {std::string("x")}, "x|x"},
      {"{0}", {std::monostate{}}, ""},
      {"{0}", {2.5}, "2.5"},
      {"no placeholders", {}, "no placeholders"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(NetStreamClient::FormatPattern(c.pattern, c.args), c.expected) << c.pattern;
  const char* bad[] = {"{", "}", "{1}", "{x}", "{0:X}", "{0", "{-1}", "{1:D}"};
  for (const char* pattern : bad) {
    EXPECT_THROW(NetStreamClient::FormatPattern(pattern, {std::string("only one")}), std::invalid_argument)
        << pattern;
  }
}

}  // namespace
}  // namespace ZuFramework

#include "core/register.h"
#include "core/zu_attributes.h"
#include "di/register.h"
#include "net/register.h"

namespace ZuFramework {
namespace {

TEST(NetRegisterTypes, PacketBuilderIsAMarkedComponentAndTheSettingsSectionIsKnown) {
  di::TypeRegistry registry;
  di::RegisterTypes(registry);
  ZuFramework::Core::RegisterTypes(registry);
  Net::RegisterTypes(registry);
  const di::TypeInfo* builder = registry.Find<PacketBuilder>();
  ASSERT_NE(builder, nullptr);
  EXPECT_NE(builder->FindAttribute<ZuComponentAttribute>(), nullptr);
  ASSERT_NE(registry.FindByFullName("ZuFramework.NetStreamClient"), nullptr);
  ASSERT_NE(registry.FindByFullName("ZuFramework.ZuNetStreamSetting"), nullptr);
}

}  // namespace
}  // namespace ZuFramework
