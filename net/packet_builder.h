// The game-server frame codec: a 16-byte header ("KX", the payload length as
// a signed 32-bit little-endian integer, ten zero bytes), then the payload,
// enciphered by AESPacketCrypto while usingCrypt is on.
//
//   PacketBuilder builder;
//   ByteArray frame = builder.Build(payload, 0, int(payload.size()));
//   builder.BuildTo(batch, payload, 0, int(payload.size()));             // appended to batch
//   long long whole = builder.TryParsePacketLength(frame, 0, int(frame.size()));  // -1: not yet
//   ByteArray back = builder.Parse(frame, 0, int(frame.size()));
//
// Main thread only; Build and Parse reuse the builder's work buffers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/net_bytes.h"

namespace ZuFramework {

// Raised by Parse: "invalid protocol" (wrong magic) or "incomplete packet".
class PacketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class INetStreamPacketBuilder {
 public:
  virtual ~INetStreamPacketBuilder() = default;

  virtual bool usingCrypt() const = 0;
  virtual void usingCrypt(bool on) = 0;
  // None or empty: the cipher's default key.
  virtual const std::optional<std::string>& cryptoKey() const = 0;
  virtual void cryptoKey(std::optional<std::string> key) = 0;

  // One whole frame carrying `length` bytes of buffer from startIndex.
  virtual ByteArray Build(std::span<const std::uint8_t> buffer, int startIndex, int length) = 0;
  // The same frame appended to `out` (several frames make one write); on an
  // error `out` is as it was.
  virtual void BuildTo(ByteArray& out, std::span<const std::uint8_t> buffer, int startIndex, int length) {
    ByteArray frame = Build(buffer, startIndex, length);
    out.insert(out.end(), frame.begin(), frame.end());
  }
  // The payload of the frame at startIndex; `length` bytes are available from there.
  virtual ByteArray Parse(std::span<const std::uint8_t> buffer, int startIndex, int length) = 0;
  // The same payload into `out` (replacing what it held, reusing its room);
  // on an error `out` is as it was.
  virtual void ParseTo(ByteArray& out, std::span<const std::uint8_t> buffer, int startIndex, int length) {
    out = Parse(buffer, startIndex, length);
  }
  // The whole frame's length (header included) once 16 bytes with the magic
  // are available, else -1. Computed in 64 bits and not checked: a negative
  // length field gives a result below 16.
  virtual long long TryParsePacketLength(std::span<const std::uint8_t> buffer, int startIndex,
                                         int length) = 0;
};

class PacketBuilder : public INetStreamPacketBuilder {
 public:
  static constexpr int PACK_HEAD_LENGTH = 16;
  static constexpr std::string_view PACK_HEAD_MAGIC_START_STR = "KX";
  static constexpr int kWorkBufferSize = 65536;

  // The magic's ASCII bytes and their count, made once per process.
  static std::span<const std::uint8_t> s_magicStringBuffer();
  static int s_magicStringBufferLength() { return static_cast<int>(s_magicStringBuffer().size()); }

  PacketBuilder();

  bool usingCrypt() const override { return usingCrypt_; }
  void usingCrypt(bool on) override { usingCrypt_ = on; }
  const std::optional<std::string>& cryptoKey() const override { return cryptoKey_; }
  void cryptoKey(std::optional<std::string> key) override { cryptoKey_ = std::move(key); }

  ByteArray Build(std::span<const std::uint8_t> buffer, int startIndex, int length) override;
  void BuildTo(ByteArray& out, std::span<const std::uint8_t> buffer, int startIndex, int length) override;
  ByteArray Parse(std::span<const std::uint8_t> buffer, int startIndex, int length) override;
  void ParseTo(ByteArray& out, std::span<const std::uint8_t> buffer, int startIndex, int length) override;
  long long TryParsePacketLength(std::span<const std::uint8_t> buffer, int startIndex, int length) override;

  // The work buffers the cipher writes into (65,536 bytes each).
  std::span<std::uint8_t> EncryptBuffer() { return *encryptBuffer_; }
  std::span<std::uint8_t> DecryptBuffer() { return *decryptBuffer_; }

 private:
  bool usingCrypt_ = false;
  std::optional<std::string> cryptoKey_;
  std::unique_ptr<std::array<std::uint8_t, kWorkBufferSize>> encryptBuffer_;
  std::unique_ptr<std::array<std::uint8_t, kWorkBufferSize>> decryptBuffer_;
};

}  // namespace ZuFramework
