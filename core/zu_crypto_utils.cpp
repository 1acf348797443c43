#include "core/zu_crypto_utils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/zu_argument_error.h"

namespace ZuFramework {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ZuCryptoUtils::ToAscii(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    size_t have = 1;
    while (have < len && i + have < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + have]) & 0xC0) == 0x80)
      ++have;
    if (have != len) len = have;  // a cut-short sequence counts as one unknown character
    out += (len == 4 && have == 4) ? "??" : "?";
    i += len;
  }
  return out;
}

std::string ZuCryptoUtils::MD5EncodeString32(std::string_view text) {
  return Md5::HexDigest(ToAscii(text));
}

std::string ZuCryptoUtils::MD5EncodeString16(std::string_view text) {
  return MD5EncodeString32(text).substr(8, 16);
}

std::string ZuCryptoUtils::MD5File32(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return "";
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    Md5 md5;
    std::vector<char> buf(64 * 1024);
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      const auto n = in.gcount();
      if (n > 0) md5.Update(AsBytes(std::string_view(buf.data(), static_cast<size_t>(n))));
    }
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return Md5::ToHex(md5.Final());
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("md5 file fail, error:") + e.what());
  }
}

std::string ZuCryptoUtils::MD5File16(const std::string& path) {
  return MD5File32(path).substr(8, 16);
}

std::string ZuCryptoUtils::Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(kBase64[(v >> 6) & 63]);
    out.push_back(kBase64[v & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = bytes[i] << 16;
    if (rest == 2) v |= bytes[i + 1] << 8;
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kBase64[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::vector<std::uint8_t> ZuCryptoUtils::Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  auto bad = [](const std::string& why) { return ZuArgumentError("Base64Decode: " + why, "text"); };
  if (clean.size() % 4 != 0) throw bad("length is not a multiple of 4");
  size_t padding = 0;
  if (!clean.empty() && clean.back() == '=') ++padding;
  if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++padding;
  std::vector<std::uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    const bool last = i + 4 == clean.size();
    std::uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = clean[i + k];
      int d;
      if (c == '=' && last && k >= 4 - padding) {
        d = 0;
      } else {
        d = Base64Value(c);
        if (d < 0) throw bad(std::string("not a Base64 character: '") + c + "'");
      }
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (!last || padding < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (!last || padding < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

std::vector<std::uint8_t> ZuCryptoUtils::HexStringDecode(std::string_view text) {
  if (text.size() % 2 != 0) throw ZuArgumentError("HexStringDecode: odd number of hex digits", "text");
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) {
      throw ZuArgumentError("HexStringDecode: not a hex pair: \"" + std::string(text.substr(i, 2)) + "\"",
                            "text");
    }
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

std::vector<std::uint8_t> ZuCryptoUtils::AesEncrypt(std::span<const std::uint8_t> plaintext,
                                                    std::string_view password) {
  // A password of a wrong length fails the key-size check before the IV is used.
  auto key = AsBytes(password);
  return AesCbcCipher::Encrypt(plaintext, key, key.first(std::min(key.size(), AesCbcCipher::kIvSize)));
}

std::vector<std::uint8_t> ZuCryptoUtils::AesDecrypt(std::span<const std::uint8_t> ciphertext,
                                                    std::string_view password) {
  // A password of a wrong length fails the key-size check before the IV is used.
  auto key = AsBytes(password);
  return AesCbcCipher::Decrypt(ciphertext, key, key.first(std::min(key.size(), AesCbcCipher::kIvSize)));
}

}  // namespace ZuFramework
