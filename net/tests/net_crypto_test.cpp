// The packet cipher: known answers from `openssl enc`, the default key, the
// output limits and the MD5 helper.
#include <gtest/gtest.h>

#include "core/register.h"
#include "core/zu_context.h"
#include "di/container.h"
#include "di/register.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_setting.h"
#include "net/register.h"
#include "test_helpers.h"

namespace ZuFramework {
namespace {

using nettest::Bytes;
using nettest::FromHex;
using nettest::Hex;

class AESPacketCryptoTest : public ::testing::Test {
 protected:
  void SetUp() override { AESPacketCrypto::SetDefaultCryptoKey("TestDefaultKey16"); }
  void TearDown() override { AESPacketCrypto::SetDefaultCryptoKey(std::nullopt); }
  nettest::WithLogCapture log;
};

struct Vector {
  const char* key;
  const char* plain;
  const char* cipherHex;
};

// openssl enc -aes-<bits>-cbc -K <hex of the key text> -iv <hex of its first 16 characters>
const Vector kVectors[] = {
    {"0123456789abcdef", "", "ed47fee0545c3fa7dd070d44b86e98d9"},
    {"0123456789abcdef", "hello, game server",
     "1871de37a62c7e19aa8a70595614ffadb0aeaf54d16a4130ab6c1ca8a3fe8784"},
    {"0123456789abcdef", "exactly16bytes!!",
     "cbbd6157f4ba7d2bedc56ad9a5efdd8a93a11420ecfd8b8def7eaeaa387a9525"},
    {"0123456789abcdefGHIJKLMN", "", "0a98fa6ce4ae4937e73e2d27ebdea9a8"},
    {"0123456789abcdefGHIJKLMN", "hello, game server",
     "4c5d0c73ad1d1e091d3e7152f8c45d92ba18f443a67c5ad2b9e9cfa01277dc48"},
    {"0123456789abcdefGHIJKLMN", "exactly16bytes!!",
     "280815c3defc037d0e91e47b2649028ec609f10a0d2d3d494f01d096a66b9ddd"},
    {"0123456789abcdefGHIJKLMNOPQRSTUV", "", "fa11169f7340a71eaca98da6a6cda099"},
    {"0123456789abcdefGHIJKLMNOPQRSTUV", "hello, game server",
     "453dc2a0904265f2a80f14835aa19469c7be3e7ddc5c6982ea745a1986d11b5a"},
    {"0123456789abcdefGHIJKLMNOPQRSTUV", "exactly16bytes!!",
     "be606b63fe984cbdd42d62ea225daecf6910a14d76b33928d02686b9e8f41959"},
};

TEST_F(AESPacketCryptoTest, MatchesOpensslForAes128_192_256WithKeyPrefixAsIv) {
  for (const Vector& v : kVectors) {
    const ByteArray sealed = AESPacketCrypto::Encrypt(Bytes(v.plain), std::string(v.key));
    EXPECT_EQ(Hex(sealed), v.cipherHex) << v.key << " / " << v.plain;
    EXPECT_EQ(AESPacketCrypto::Decrypt(FromHex(v.cipherHex), std::string(v.key)), Bytes(v.plain));
  }
}

TEST_F(AESPacketCryptoTest, SixArgumentFormsWriteAtTheGivenOffsets) {
  ByteArray in = Bytes("..hello, game server..");
  ByteArray out(64, 0xCC);
  const int n = AESPacketCrypto::Encrypt(in, 2, 18, out, 5, std::string("0123456789abcdef"));
  EXPECT_EQ(n, 32);
  EXPECT_EQ(out[4], 0xCC);
  EXPECT_EQ(Hex(ByteArray(out.begin() + 5, out.begin() + 37)), kVectors[1].cipherHex);
  ByteArray plain(40, 0);
  const int m = AESPacketCrypto::Decrypt(out, 5, 32, plain, 3, std::string("0123456789abcdef"));
  EXPECT_EQ(m, 18);
  EXPECT_EQ(ByteArray(plain.begin() + 3, plain.begin() + 21), Bytes("hello, game server"));
}

TEST_F(AESPacketCryptoTest, MissingAndEmptyKeyUseTheDefaultKey) {
  const ByteArray a = AESPacketCrypto::Encrypt(Bytes("payload"), std::nullopt);
  const ByteArray b = AESPacketCrypto::Encrypt(Bytes("payload"), std::string());
  const ByteArray c = AESPacketCrypto::Encrypt(Bytes("payload"), std::string("TestDefaultKey16"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a,
            AESPacketCrypto::Encrypt(Bytes("payload"), std::nullopt));  // the cached transform starts afresh
  EXPECT_EQ(AESPacketCrypto::Decrypt(a, std::nullopt), Bytes("payload"));
}

TEST_F(AESPacketCryptoTest, NoDefaultKeyConfiguredIsAClearError) {
  AESPacketCrypto::SetDefaultCryptoKey(std::nullopt);
  EXPECT_THROW(AESPacketCrypto::Encrypt(Bytes("x"), std::nullopt), std::runtime_error);
  EXPECT_FALSE(log.capture->Any("TestDefaultKey16"));
}

TEST_F(AESPacketCryptoTest, CiphertextLengthIsTheNextWholeBlock) {
  const std::pair<int, int> cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {8191, 8192}};
  for (auto [plain, sealed] : cases) {
    EXPECT_EQ(AESPacketCrypto::Encrypt(ByteArray(static_cast<std::size_t>(plain), 1), std::nullopt).size(),
              static_cast<std::size_t>(sealed))
        << plain;
  }
}

TEST_F(AESPacketCryptoTest, ScriptEncryptTakesAtMost8191Bytes) {
  EXPECT_NO_THROW(AESPacketCrypto::Encrypt(ByteArray(8191, 1), std::nullopt));
  EXPECT_THROW(AESPacketCrypto::Encrypt(ByteArray(8192, 1), std::nullopt), CryptoError);
}

TEST_F(AESPacketCryptoTest, ScriptDecryptSucceedsWheneverThePlaintextFits) {
  // No 1,024-byte read margin: an 8,192-byte plaintext fits the 8,192-byte buffer.
  for (int size : {7168, 7169, 8191, 8192}) {
    ByteArray plain(static_cast<std::size_t>(size), 3);
    ByteArray sealed(static_cast<std::size_t>(size) + 16);
    const int n = AESPacketCrypto::Encrypt(plain, 0, size, sealed, 0, std::nullopt);
    sealed.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(AESPacketCrypto::Decrypt(sealed, std::nullopt), plain) << size;
  }
  ByteArray plain(8193, 3);
  ByteArray sealed(8193 + 16);
  const int n = AESPacketCrypto::Encrypt(plain, 0, 8193, sealed, 0, std::nullopt);
  sealed.resize(static_cast<std::size_t>(n));
  EXPECT_THROW(AESPacketCrypto::Decrypt(sealed, std::nullopt), CryptoError);
}

TEST_F(AESPacketCryptoTest, DecryptIntoExactRoomAndOneByteShort) {
  ByteArray sealed = AESPacketCrypto::Encrypt(Bytes("hello, game server"), std::nullopt);
  ByteArray exact(18);
  EXPECT_EQ(AESPacketCrypto::Decrypt(sealed, 0, static_cast<int>(sealed.size()), exact, 0, std::nullopt), 18);
  EXPECT_EQ(exact, Bytes("hello, game server"));
  ByteArray shortOut(17, 0x11);
  EXPECT_THROW(
      AESPacketCrypto::Decrypt(sealed, 0, static_cast<int>(sealed.size()), shortOut, 0, std::nullopt),
      CryptoError);
  EXPECT_EQ(shortOut, ByteArray(17, 0x11));  // nothing written on failure
}

TEST_F(AESPacketCryptoTest, UnusableKeysFailWithAWarningAndNeverLogTheKey) {
  const char* keys[] = {"short", "0123456789abcdefghij" /* 20 characters */,
                        "0123456789abcdef0123456789abcdef0"};
  for (const char* key : keys) {
    log.capture->Clear();
    EXPECT_THROW(AESPacketCrypto::Encrypt(Bytes("x"), std::string(key)), CryptoError) << key;
    EXPECT_THROW(AESPacketCrypto::Decrypt(ByteArray(16, 0), std::string(key)), CryptoError) << key;
    EXPECT_TRUE(log.capture->Any("[Warning]")) << log.capture->All();
    EXPECT_FALSE(log.capture->Any(key)) << log.capture->All();
  }
}

TEST_F(AESPacketCryptoTest, DamagedCiphertextFails) {
  ByteArray sealed = AESPacketCrypto::Encrypt(Bytes("hello"), std::nullopt);
  EXPECT_THROW(AESPacketCrypto::Decrypt(ByteArray(sealed.begin(), sealed.end() - 1), std::nullopt),
               CryptoError);
  EXPECT_THROW(AESPacketCrypto::Decrypt(ByteArray{}, std::nullopt), CryptoError);
  EXPECT_THROW(AESPacketCrypto::Decrypt(sealed, std::string("another16charkey")), CryptoError);
}

TEST_F(AESPacketCryptoTest, NonAsciiKeyCharactersBecomeQuestionMarks) {
  // "é" is one character: "0123456789abcdé" + "f" is 16 characters, its bytes "0123456789abcd?f".
  EXPECT_EQ(AESPacketCrypto::Encrypt(Bytes("x"), std::string("0123456789abcd\xc3\xa9"
                                                             "f")),
            AESPacketCrypto::Encrypt(Bytes("x"), std::string("0123456789abcd?f")));
}

TEST_F(AESPacketCryptoTest, Md5Encode16GivesTheRawDigest) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"hello", "5d41402abc4b2a76b9719d911017c592"},
      {"caf\xc3\xa9", "333027b148fc48b3494f9b895f9c857a"},  // digested as "caf?"
  };
  for (auto [text, hex] : cases) {
    const ByteArray digest = AESPacketCrypto::Md5Encode16(text);
    EXPECT_EQ(digest.size(), 16u);
    EXPECT_EQ(Hex(digest), hex) << text;
  }
}

TEST_F(AESPacketCryptoTest, AKeptContextStartsAfreshEveryRunAndMatchesTheOneShotForm) {
  const ByteArray key = Bytes("0123456789abcdefGHIJKLMN");
  const ByteArray iv(key.begin(), key.begin() + 16);
  AesCbcContext enc(AesCbcContext::Mode::Encrypt, key, iv);
  AesCbcContext dec(AesCbcContext::Mode::Decrypt, key, iv);
  for (std::size_t size : {0, 5, 16, 1000, 65535}) {
    ByteArray plain(size);
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
    const ByteArray once = AesCbcCipher::Encrypt(plain, key, iv);
    EXPECT_EQ(enc.Run(plain), once) << size;
    EXPECT_EQ(enc.Run(plain), once) << size << " (second run)";
    EXPECT_EQ(dec.Run(once), plain) << size;
  }
  // A failed run leaves nothing pending for the next one.
  EXPECT_THROW(dec.Run(ByteArray(32, 0)), CryptoError);
  EXPECT_EQ(dec.Run(enc.Run(Bytes("after a failure"))), Bytes("after a failure"));
  EXPECT_THROW(AesCbcContext(AesCbcContext::Mode::Encrypt, ByteArray(20, 1), iv), CryptoError);
}

// The default key comes from the settings document's section when no
// start-up code set it.
TEST_F(AESPacketCryptoTest, DefaultKeyIsReadFromTheSettingsSection) {
  AESPacketCrypto::SetDefaultCryptoKey(std::nullopt);
  di::TypeRegistry registry;
  di::RegisterTypes(registry);
  ZuFramework::Core::RegisterTypes(registry);
  Net::RegisterTypes(registry);
  di::Container container(registry);
  container.Bind<ZuNetStreamSetting>()
      .FromMethod([](di::InjectContext&) {
        auto setting = std::make_shared<ZuNetStreamSetting>();
        setting->DefaultCryptoKey = "SettingsKey12345";
        return setting;
      })
      .AsSingle();
  {
    ZuContext context;
    context.Container = &container;
    EXPECT_EQ(AESPacketCrypto::Encrypt(Bytes("payload"), std::nullopt),
              AESPacketCrypto::Encrypt(Bytes("payload"), std::string("SettingsKey12345")));
    EXPECT_FALSE(log.capture->Any("SettingsKey12345"));
  }
  ZuContext::ResetForTests();
  AESPacketCrypto::SetDefaultCryptoKey(std::nullopt);  // drop the transforms built from the section
}

}  // namespace
}  // namespace ZuFramework
