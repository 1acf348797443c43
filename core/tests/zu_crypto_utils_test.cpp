#include "core/zu_crypto_utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/tests/utils_temp_dir.h"
#include "core/zu_argument_error.h"

namespace ZuFramework {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(ZuCryptoUtils, Md5StringVectors) {
  struct Case {
    const char* text;
    const char* md5;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},         {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"hello", "5d41402abc4b2a76b9719d911017c592"},    {"?", "d1457b72c3fb323a2671125aef3eab5d"},
      {"\xC3\xA9", "d1457b72c3fb323a2671125aef3eab5d"},  // é hashes as "?"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZuCryptoUtils::MD5EncodeString32(c.text), c.md5) << c.text;
    EXPECT_EQ(ZuCryptoUtils::MD5EncodeString16(c.text), std::string(c.md5).substr(8, 16)) << c.text;
  }
  EXPECT_EQ(ZuCryptoUtils::MD5EncodeString16("abc"), "3cd24fb0d6963f7d");
  EXPECT_EQ(ZuCryptoUtils::ToAscii("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"),
            "a??"
            "??z");
}

TEST(ZuCryptoUtils, Md5OfFilesAndMissingFiles) {
  testing::TempDir dir;
  const std::string file = dir / "a.bin";
  testing::TempDir::Write(file, "abc");
  EXPECT_EQ(ZuCryptoUtils::MD5File32(file), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ZuCryptoUtils::MD5File16(file), "3cd24fb0d6963f7d");
  EXPECT_EQ(ZuCryptoUtils::MD5File32(dir / "missing.bin"), "");
  EXPECT_THROW(ZuCryptoUtils::MD5File16(dir / "missing.bin"), std::out_of_range);
}

TEST(ZuCryptoUtils, Md5FileReadFailureCarriesTheMessagePrefix) {
  // A regular file whose read fails: this process's memory file at offset 0
  // (address 0 is never mapped), readable even by root.
  try {
    ZuCryptoUtils::MD5File32("/proc/self/mem");
    FAIL() << "expected a read failure";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("md5 file fail, error:")) << e.what();
  }
}

TEST(ZuCryptoUtils, Base64RoundTripsAndRefusesBadText) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZuCryptoUtils::Base64Encode(Bytes(c.plain)), c.encoded);
    EXPECT_EQ(ZuCryptoUtils::Base64Decode(c.encoded), Bytes(c.plain));
  }
  EXPECT_EQ(ZuCryptoUtils::Base64Decode("Zm9v\r\nYmFy"), Bytes("foobar"));
  const std::vector<std::uint8_t> binary{0xfb, 0xff, 0x00, 0x3e};
  EXPECT_EQ(ZuCryptoUtils::Base64Encode(binary), "+/8APg==");
  EXPECT_EQ(ZuCryptoUtils::Base64Decode("+/8APg=="), binary);
  for (const char* bad : {"Zg=", "Zm9v!", "Z===", "=Zm9"}) {
    EXPECT_THROW(ZuCryptoUtils::Base64Decode(bad), ZuArgumentError) << bad;
  }
}

TEST(ZuCryptoUtils, HexStringDecodeReadsHexadecimal) {
  EXPECT_EQ(ZuCryptoUtils::HexStringDecode("00ff10Ab"), (std::vector<std::uint8_t>{0x00, 0xff, 0x10, 0xab}));
  EXPECT_EQ(ZuCryptoUtils::HexStringDecode("12"), std::vector<std::uint8_t>{0x12});
  EXPECT_TRUE(ZuCryptoUtils::HexStringDecode("").empty());
  EXPECT_THROW(ZuCryptoUtils::HexStringDecode("abc"), ZuArgumentError);
  EXPECT_THROW(ZuCryptoUtils::HexStringDecode("zz"), ZuArgumentError);
}

TEST(ZuCryptoUtils, AesWithPasswordMatchesOpenSslEnc) {
  // printf %s "hello world" | openssl enc -aes-<bits>-cbc -K <hex(password)> -iv <hex(password[0:16])> | xxd
  // -p
  struct Case {
    const char* password;
    const char* hex;
  };
  const Case cases[] = {{"0123456789abcdef", "c1e9b4529aac9793010f4677f6358efe"},
                        {"0123456789abcdefghijklmn", "3df37d59982c5b99e06c7655d8a7be7c"},
                        {"0123456789abcdefghijklmnopqrstuv", "c28862706c087f95b27964e3eaee3642"}};
  for (const auto& c : cases) {
    auto sealed = ZuCryptoUtils::AesEncrypt(Bytes("hello world"), c.password);
    EXPECT_EQ(Md5::ToHex(sealed), c.hex) << c.password;
    EXPECT_EQ(ZuCryptoUtils::AesDecrypt(sealed, c.password), Bytes("hello world"));
  }
}

TEST(ZuCryptoUtils, AesPasswordOfWrongLengthAndBadPadding) {
  for (const char* password : {"", "short", "0123456789abcde", "0123456789abcdefg"}) {
    try {
      ZuCryptoUtils::AesEncrypt(Bytes("x"), password);
      FAIL() << password;
    } catch (const CryptoError& e) {
      EXPECT_EQ(e.kind(), CryptoError::Kind::BadKeySize) << password;
    }
  }
  auto sealed = ZuCryptoUtils::AesEncrypt(Bytes("hello world"), "0123456789abcdef");
  try {
    ZuCryptoUtils::AesDecrypt(sealed, "0123456789abcdeX");
    FAIL();
  } catch (const CryptoError& e) {
    EXPECT_EQ(e.kind(), CryptoError::Kind::BadPadding);
  }
}

}  // namespace
}  // namespace ZuFramework
