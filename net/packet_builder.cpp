#include "net/packet_builder.h"

#include <cstring>

#include "net/aes_packet_crypto.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

bool HasMagic(std::span<const std::uint8_t> buffer, int startIndex) {
  auto magic = PacketBuilder::s_magicStringBuffer();
  return std::memcmp(buffer.data() + startIndex, magic.data(), magic.size()) == 0;
}

std::int32_t ReadLength(std::span<const std::uint8_t> buffer, int at) {
  const std::uint8_t* p = buffer.data() + at;
  const std::uint32_t raw = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(raw);
}

}  // namespace

std::span<const std::uint8_t> PacketBuilder::s_magicStringBuffer() {
  static const std::array<std::uint8_t, 2> magic = [] {
    std::array<std::uint8_t, 2> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(PACK_HEAD_MAGIC_START_STR[i]);
    return bytes;
  }();
  return magic;
}

PacketBuilder::PacketBuilder()
    : encryptBuffer_(std::make_unique<std::array<std::uint8_t, kWorkBufferSize>>()),
      decryptBuffer_(std::make_unique<std::array<std::uint8_t, kWorkBufferSize>>()) {}

ByteArray PacketBuilder::Build(std::span<const std::uint8_t> buffer, int startIndex, int length) {
  ZU_DCHECK_MAIN_THREAD();
  ByteArray frame;
  BuildTo(frame, buffer, startIndex, length);
  return frame;
}

void PacketBuilder::BuildTo(ByteArray& out, std::span<const std::uint8_t> buffer, int startIndex,
                            int length) {
  CheckRange(buffer.size(), startIndex, length, "Build");
  std::span<const std::uint8_t> payload =
      buffer.subspan(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length));
  if (usingCrypt_) {
    const int n = AESPacketCrypto::Encrypt(buffer, startIndex, length, EncryptBuffer(), 0, cryptoKey_);
    payload = std::span<const std::uint8_t>(encryptBuffer_->data(), static_cast<std::size_t>(n));
  }
  if (payload.size() > static_cast<std::size_t>(INT32_MAX - PACK_HEAD_LENGTH)) {
    throw std::length_error("Build: a payload of " + std::to_string(payload.size()) +
                            " bytes cannot be framed");
  }
  const auto n = static_cast<std::uint32_t>(payload.size());
  // Bytes 6 to 15 (12 minus the magic's length after the length field) stay zero.
  std::array<std::uint8_t, PACK_HEAD_LENGTH> header{};
  auto magic = s_magicStringBuffer();
  std::memcpy(header.data(), magic.data(), magic.size());
  header[2] = static_cast<std::uint8_t>(n);
  header[3] = static_cast<std::uint8_t>(n >> 8);
  header[4] = static_cast<std::uint8_t>(n >> 16);
  header[5] = static_cast<std::uint8_t>(n >> 24);
  out.reserve(out.size() + header.size() + payload.size());
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), payload.begin(), payload.end());
}

long long PacketBuilder::TryParsePacketLength(std::span<const std::uint8_t> buffer, int startIndex,
                                              int length) {
  CheckRange(buffer.size(), startIndex, length, "TryParsePacketLength");
  if (length < PACK_HEAD_LENGTH) return -1;
  if (!HasMagic(buffer, startIndex)) return -1;
  return static_cast<long long>(ReadLength(buffer, startIndex + 2)) + PACK_HEAD_LENGTH;
}

ByteArray PacketBuilder::Parse(std::span<const std::uint8_t> buffer, int startIndex, int length) {
  ZU_DCHECK_MAIN_THREAD();
  ByteArray payload;
  ParseTo(payload, buffer, startIndex, length);
  return payload;
}

void PacketBuilder::ParseTo(ByteArray& out, std::span<const std::uint8_t> buffer, int startIndex,
                            int length) {
  CheckRange(buffer.size(), startIndex, length, "Parse");
  if (length < s_magicStringBufferLength() || !HasMagic(buffer, startIndex))
    throw PacketError("invalid protocol");
  if (length < PACK_HEAD_LENGTH) throw PacketError("incomplete packet");
  const long long n = ReadLength(buffer, startIndex + 2);
  if (n < 0 || n + PACK_HEAD_LENGTH > length) throw PacketError("incomplete packet");
  const int payloadStart = startIndex + PACK_HEAD_LENGTH;
  if (usingCrypt_) {
    const int m =
        AESPacketCrypto::Decrypt(buffer, payloadStart, static_cast<int>(n), DecryptBuffer(), 0, cryptoKey_);
    out.assign(decryptBuffer_->begin(), decryptBuffer_->begin() + m);
    return;
  }
  out.assign(buffer.begin() + payloadStart, buffer.begin() + payloadStart + n);
}

}  // namespace ZuFramework
