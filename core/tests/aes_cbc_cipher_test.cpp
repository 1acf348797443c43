#include "core/aes_cbc_cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZuFramework {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

struct KnownAnswer {
  const char* password;  // key = all its bytes, IV = its first 16
  const char* plaintext;
  const char* ciphertextHex;
};

// Made with: printf %s "$pt" | openssl enc -aes-<bits>-cbc -K <hex(password)> -iv <hex(password[0:16])>
const KnownAnswer kAnswers[] = {
    {"0123456789abcdef", "", "ed47fee0545c3fa7dd070d44b86e98d9"},
    {"0123456789abcdef", "hello world", "c1e9b4529aac9793010f4677f6358efe"},
    {"0123456789abcdef", "exactly16bytes!!",
     "cbbd6157f4ba7d2bedc56ad9a5efdd8a93a11420ecfd8b8def7eaeaa387a9525"},
    {"0123456789abcdef", "The quick brown fox jumps over the lazy dog",
     "2df981387725776104b757ef44908a6481e62d669539ff84f8b6042805eeed2b3148f59d9fa19d39d5f671e410f351ee"},
    {"0123456789abcdefghijklmn", "", "25e593f01a84a22263cfc3ddf4a83370"},
    {"0123456789abcdefghijklmn", "hello world", "3df37d59982c5b99e06c7655d8a7be7c"},
    {"0123456789abcdefghijklmn", "exactly16bytes!!",
     "869f7d4e43e0cd4eb1d1ef5726f6c20e28659617b4a9657771803d05138aba7c"},
    {"0123456789abcdefghijklmn", "The quick brown fox jumps over the lazy dog",
     "a3d924c8776c65b78a1b7af9e84c04618e847e8722a1533c8132b57ec0ba39a2998a3527ae372c2d9fa41c44a2fafbf4"},
    {"0123456789abcdefghijklmnopqrstuv", "", "07ae4969d2123a67e1453b62d73b8d66"},
    {"0123456789abcdefghijklmnopqrstuv", "hello world", "c28862706c087f95b27964e3eaee3642"},
    {"0123456789abcdefghijklmnopqrstuv", "exactly16bytes!!",
     "25ff2a595a6e157f52388672e7bbb928a9a5c214ad938b2675c5b275526a5007"},
    {"0123456789abcdefghijklmnopqrstuv", "The quick brown fox jumps over the lazy dog",
     "7246b329a80d0ed7a8cbb9296067638cbabc958b605557e16c057f5ab30481c0a96e0aebf0b339134e11874abd1bc3f6"},
};

TEST(AesCbcCipher, MatchesOpenSslEncKnownAnswersBothWays) {
  for (const auto& a : kAnswers) {
    SCOPED_TRACE(std::string(a.password) + " / " + a.plaintext);
    auto key = Bytes(a.password);
    std::vector<uint8_t> iv(key.begin(), key.begin() + 16);
    auto expected = FromHex(a.ciphertextHex);
    EXPECT_EQ(AesCbcCipher::Encrypt(Bytes(a.plaintext), key, iv), expected);
    EXPECT_EQ(AesCbcCipher::CiphertextSize(std::string_view(a.plaintext).size()), expected.size());
    EXPECT_EQ(AesCbcCipher::Decrypt(expected, key, iv), Bytes(a.plaintext));
  }
}

TEST(AesCbcCipher, DecryptIntoSpanSucceedsWhenPlaintextFitsExactly) {
  auto key = Bytes("0123456789abcdef");
  auto sealed = FromHex("c1e9b4529aac9793010f4677f6358efe");  // "hello world", 11 bytes
  std::vector<uint8_t> out(11, 0xEE);
  ASSERT_EQ(AesCbcCipher::Decrypt(sealed, key, key, out), 11u);
  EXPECT_EQ(out, Bytes("hello world"));

  std::vector<uint8_t> tooSmall(10, 0xEE);
  try {
    AesCbcCipher::Decrypt(sealed, key, key, tooSmall);
    FAIL() << "expected an error";
  } catch (const CryptoError& e) {
    EXPECT_EQ(e.kind(), CryptoError::Kind::OutputTooSmall);
  }
  EXPECT_EQ(tooSmall, std::vector<uint8_t>(10, 0xEE)) << "a failed decrypt leaves the output untouched";
}

TEST(AesCbcCipher, RejectsKeyOfWrongSize) {
  for (size_t size : {0u, 1u, 15u, 17u, 23u, 25u, 31u, 33u, 64u}) {
    std::vector<uint8_t> key(size, 'k');
    std::vector<uint8_t> iv(16, 'i');
    try {
      AesCbcCipher::Encrypt(Bytes("x"), key, iv);
      FAIL() << "size " << size;
    } catch (const CryptoError& e) {
      EXPECT_EQ(e.kind(), CryptoError::Kind::BadKeySize);
      EXPECT_NE(std::string(e.what()).find("16, 24 or 32"), std::string::npos);
    }
  }
}

TEST(AesCbcCipher, RejectsIvOfWrongSize) {
  std::vector<uint8_t> key(16, 'k');
  std::vector<uint8_t> iv(8, 'i');
  try {
    AesCbcCipher::Decrypt(std::vector<uint8_t>(16), key, iv);
    FAIL();
  } catch (const CryptoError& e) {
    EXPECT_EQ(e.kind(), CryptoError::Kind::BadIvSize);
  }
}

TEST(AesCbcCipher, WrongKeyOrDamagedPaddingIsBadPadding) {
  auto key = Bytes("0123456789abcdef");
  auto sealed = FromHex("c1e9b4529aac9793010f4677f6358efe");
  auto damaged = sealed;
  damaged.back() ^= 0x5a;
  auto otherKey = Bytes("fedcba9876543210");
  for (auto [ct, k] : {std::pair{damaged, key}, std::pair{sealed, otherKey}}) {
    try {
      AesCbcCipher::Decrypt(ct, k, key);
      FAIL();
    } catch (const CryptoError& e) {
      EXPECT_EQ(e.kind(), CryptoError::Kind::BadPadding);
    }
  }
}

TEST(AesCbcCipher, RejectsCiphertextNotInWholeBlocks) {
  auto key = Bytes("0123456789abcdef");
  for (size_t size : {0u, 1u, 15u, 17u}) {
    try {
      AesCbcCipher::Decrypt(std::vector<uint8_t>(size), key, key);
      FAIL() << size;
    } catch (const CryptoError& e) {
      EXPECT_EQ(e.kind(), CryptoError::Kind::BadCiphertextLength);
    }
  }
}

TEST(Md5, KnownDigestsWholeAndIncremental) {
  EXPECT_EQ(Md5::HexDigest(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5::HexDigest(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
  Md5 md5;
  md5.Update(Bytes("The quick brown fox "));
  md5.Update(Bytes("jumps over the lazy dog"));
  EXPECT_EQ(Md5::ToHex(md5.Final()), "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
}  // namespace ZuFramework
