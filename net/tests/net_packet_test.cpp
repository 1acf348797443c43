// The game-server frame: header layout, the cipher switch, the limits of the
// work buffers and the length probe the receiver relies on.
#include <gtest/gtest.h>

#include "net/aes_packet_crypto.h"
#include "net/packet_builder.h"
#include "test_helpers.h"

namespace ZuFramework {
namespace {

using nettest::Bytes;

class PacketBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { AESPacketCrypto::SetDefaultCryptoKey("TestDefaultKey16"); }
  void TearDown() override { AESPacketCrypto::SetDefaultCryptoKey(std::nullopt); }
  PacketBuilder builder;
  nettest::WithLogCapture log;
};

TEST_F(PacketBuilderTest, HeaderCarriesMagicLittleEndianLengthAndTenZeroBytes) {
  ByteArray payload(0x0102, 0xAB);
  ByteArray frame = builder.Build(payload, 0, static_cast<int>(payload.size()));
  ASSERT_EQ(frame.size(), payload.size() + 16);
  EXPECT_EQ(frame[0], 'K');
  EXPECT_EQ(frame[1], 'X');
  EXPECT_EQ(frame[2], 0x02);
  EXPECT_EQ(frame[3], 0x01);
  EXPECT_EQ(frame[4], 0x00);
  EXPECT_EQ(frame[5], 0x00);
  for (int i = 6; i < 16; ++i) EXPECT_EQ(frame[i], 0) << i;
  EXPECT_EQ(ByteArray(frame.begin() + 16, frame.end()), payload);
}

TEST_F(PacketBuilderTest, BuildTakesTheGivenRangeOnly) {
  ByteArray buffer = Bytes("xxhelloyy");
  ByteArray frame = builder.Build(buffer, 2, 5);
  EXPECT_EQ(ByteArray(frame.begin() + 16, frame.end()), Bytes("hello"));
  EXPECT_THROW(builder.Build(buffer, 5, 5), std::out_of_range);
  EXPECT_THROW(builder.Build(buffer, -1, 2), std::out_of_range);
}

struct SizeCase {
  std::size_t payload;
  bool crypt;
  std::size_t frame;
};

TEST_F(PacketBuilderTest, FrameSizesWithAndWithoutTheCipher) {
  const SizeCase cases[] = {
      {0, false, 16},      {1, false, 17},
      {1000, false, 1016}, {70000, false, 70016},  // no limit without the cipher
      {0, true, 32},       {15, true, 32},
      {16, true, 48},      {65535, true, 65536 + 16},
  };
  for (const SizeCase& c : cases) {
    builder.usingCrypt(c.crypt);
    ByteArray payload(c.payload, 0x5A);
    ByteArray frame = builder.Build(payload, 0, static_cast<int>(payload.size()));
    EXPECT_EQ(frame.size(), c.frame) << c.payload << (c.crypt ? " crypt" : " plain");
    EXPECT_EQ(builder.TryParsePacketLength(frame, 0, static_cast<int>(frame.size())),
              static_cast<long long>(c.frame));
    EXPECT_EQ(builder.Parse(frame, 0, static_cast<int>(frame.size())), payload) << c.payload;
  }
}

TEST_F(PacketBuilderTest, LargestEncipheredPayloadIs65535Bytes) {
  builder.usingCrypt(true);
  ByteArray ok(65535, 1);
  EXPECT_NO_THROW(builder.Build(ok, 0, 65535));
  ByteArray tooBig(65536, 1);
  EXPECT_THROW(builder.Build(tooBig, 0, 65536), CryptoError);
}

TEST_F(PacketBuilderTest, EmptyPayloadParsesToEmptyArray) {
  ByteArray frame = builder.Build({}, 0, 0);
  EXPECT_EQ(frame.size(), 16u);
  EXPECT_TRUE(builder.Parse(frame, 0, 16).empty());
}

TEST_F(PacketBuilderTest, TryParsePacketLengthTable) {
  struct Case {
    ByteArray bytes;
    long long expected;
    const char* what;
  };
  auto header = [](std::int32_t n, char m0 = 'K', char m1 = 'X') {
    ByteArray h(16, 0);
    h[0] = static_cast<std::uint8_t>(m0);
    h[1] = static_cast<std::uint8_t>(m1);
    const auto u = static_cast<std::uint32_t>(n);
    for (int i = 0; i < 4; ++i) h[2 + i] = static_cast<std::uint8_t>(u >> (8 * i));
    return h;
  };
  ByteArray fifteen = header(3);
  fifteen.pop_back();
  const Case cases[] = {
      {fifteen, -1, "15 bytes with the magic"},
      {header(3), 19, "16 bytes announce 3 more"},
      {header(1 << 30), (1LL << 30) + 16, "a large length is returned unchecked"},
      {header(INT32_MAX), static_cast<long long>(INT32_MAX) + 16, "no 32-bit overflow"},
      {header(-16), 0, "length -16 gives 0"},
      {header(-20), -4, "negative lengths stay negative"},
      {header(3, 'K', 'Y'), -1, "bad magic"},
      {header(3, 'k', 'x'), -1, "magic is case sensitive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(builder.TryParsePacketLength(c.bytes, 0, static_cast<int>(c.bytes.size())), c.expected)
        << c.what;
  }
}

TEST_F(PacketBuilderTest, ParseRefusesBadMagicAndIncompleteFrames) {
  ByteArray frame = builder.Build(Bytes("abcdef"), 0, 6);
  ByteArray bad = frame;
  bad[1] = 'Y';
  try {
    builder.Parse(bad, 0, static_cast<int>(bad.size()));
    FAIL();
  } catch (const PacketError& e) {
    EXPECT_STREQ(e.what(), "invalid protocol");
  }
  try {
    builder.Parse(frame, 0, static_cast<int>(frame.size()) - 1);
    FAIL();
  } catch (const PacketError& e) {
    EXPECT_STREQ(e.what(), "incomplete packet");
  }
}

TEST_F(PacketBuilderTest, FillerBytesAreNotRead) {
  ByteArray frame = builder.Build(Bytes("payload"), 0, 7);
  for (int i = 6; i < 16; ++i) frame[i] = 0xEE;
  EXPECT_EQ(builder.Parse(frame, 0, static_cast<int>(frame.size())), Bytes("payload"));
}

TEST_F(PacketBuilderTest, ParseReadsAFrameInsideALargerBuffer) {
  ByteArray a = builder.Build(Bytes("one"), 0, 3);
  ByteArray b = builder.Build(Bytes("second"), 0, 6);
  ByteArray joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  const int at = static_cast<int>(a.size());
  EXPECT_EQ(builder.TryParsePacketLength(joined, at, static_cast<int>(joined.size()) - at), 22);
  EXPECT_EQ(builder.Parse(joined, at, static_cast<int>(joined.size()) - at), Bytes("second"));
}

TEST_F(PacketBuilderTest, EncipheredFrameUsesTheBuildersKeyAndDecodesBack) {
  builder.usingCrypt(true);
  builder.cryptoKey(std::string("abcdefghijklmnop"));
  ByteArray frame = builder.Build(Bytes("secret"), 0, 6);
  EXPECT_EQ(frame.size(), 32u);
  ByteArray sealed(frame.begin() + 16, frame.end());
  EXPECT_EQ(sealed, AESPacketCrypto::Encrypt(Bytes("secret"), std::string("abcdefghijklmnop")));
  EXPECT_EQ(builder.Parse(frame, 0, 32), Bytes("secret"));
  PacketBuilder other;  // the default key cannot read it
  other.usingCrypt(true);
  EXPECT_THROW(other.Parse(frame, 0, 32), CryptoError);
}

TEST_F(PacketBuilderTest, LargestEncipheredFrameThatFitsTheWorkBufferDecodes) {
  // The mended cipher needs no margin: a 65,535-byte payload comes back whole.
  builder.usingCrypt(true);
  ByteArray payload(65535, 7);
  ByteArray frame = builder.Build(payload, 0, 65535);
  EXPECT_EQ(builder.Parse(frame, 0, static_cast<int>(frame.size())), payload);
}

TEST_F(PacketBuilderTest, MagicIsComputedOnce) {
  EXPECT_EQ(PacketBuilder::s_magicStringBufferLength(), 2);
  EXPECT_EQ(PacketBuilder::s_magicStringBuffer().data(), PacketBuilder::s_magicStringBuffer().data());
}

}  // namespace
}  // namespace ZuFramework
