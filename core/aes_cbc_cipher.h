// AES in CBC mode with PKCS#7 padding, and MD5, over OpenSSL. Shared by the
// framework's crypto utilities and the game-server packet cipher.
//
//   auto sealed = AesCbcCipher::Encrypt(plain, key, iv);          // key: 16, 24 or 32 bytes; iv: 16
//   auto plain2 = AesCbcCipher::Decrypt(sealed, key, iv);
//   size_t n = AesCbcCipher::Decrypt(sealed, key, iv, outSpan);   // fails only if the plaintext does not fit
//   std::string hex = Md5::HexDigest(bytes);                      // 32 lower-case hex digits
//
// Every failure raises CryptoError; its kind tells a wrong key or IV size, a
// ciphertext of a bad length, damaged padding (a wrong key shows as this too)
// and an output span too small apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ZuFramework {

class CryptoError : public std::runtime_error {
 public:
  enum class Kind { BadKeySize, BadIvSize, BadCiphertextLength, BadPadding, OutputTooSmall, Backend };

  CryptoError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class AesCbcCipher {
 public:
  static constexpr size_t kBlockSize = 16;
  static constexpr size_t kIvSize = 16;

  // Whether AES takes a key of this many bytes (16, 24 or 32).
  static bool IsValidKeySize(size_t size) { return size == 16 || size == 24 || size == 32; }

  // The ciphertext length for a plaintext of `plainSize` bytes: rounded down
  // to whole blocks, plus one block of padding.
  static size_t CiphertextSize(size_t plainSize) { return plainSize / kBlockSize * kBlockSize + kBlockSize; }

  static std::vector<uint8_t> Encrypt(std::span<const uint8_t> plaintext, std::span<const uint8_t> key,
                                      std::span<const uint8_t> iv);

  static std::vector<uint8_t> Decrypt(std::span<const uint8_t> ciphertext, std::span<const uint8_t> key,
                                      std::span<const uint8_t> iv);

  // Decrypts into `out` and returns the plaintext length. Succeeds whenever
  // the unpadded plaintext fits `out`, however small the margin; `out` is
  // left untouched on failure.
  static size_t Decrypt(std::span<const uint8_t> ciphertext, std::span<const uint8_t> key,
                        std::span<const uint8_t> iv, std::span<uint8_t> out);
};

// MD5, whole-buffer or incremental (for files read in chunks).
class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(std::span<const uint8_t> bytes);
  // Ends the hash; the object must not be updated afterwards.
  Digest Final();

  static Digest Of(std::span<const uint8_t> bytes);
  static std::string HexDigest(std::span<const uint8_t> bytes) { return ToHex(Of(bytes)); }
  static std::string HexDigest(std::string_view text);
  // Lower-case hex, two digits a byte.
  static std::string ToHex(std::span<const uint8_t> bytes);

 private:
  struct Context;
  std::unique_ptr<Context> ctx_;
};

// One keyed AES-CBC transform that keeps its OpenSSL context: the key
// schedule is made once, and every Run starts afresh from the IV with nothing
// pending. For a key used for many messages (the game-server packet cipher's
// default key); the one-shot forms above make a new context per call.
//
//   AesCbcContext enc(AesCbcContext::Mode::Encrypt, key, iv);
//   size_t n = enc.Run(plain, out);   // out needs CiphertextSize(plain.size()) bytes
//
// Failures raise CryptoError as above; decrypting succeeds whenever the
// unpadded plaintext fits `out` and leaves `out` untouched on failure. Not
// safe for concurrent use: one context, one thread at a time.
class AesCbcContext {
 public:
  enum class Mode { Encrypt, Decrypt };

  AesCbcContext(Mode mode, std::span<const uint8_t> key, std::span<const uint8_t> iv);
  ~AesCbcContext();
  AesCbcContext(const AesCbcContext&) = delete;
  AesCbcContext& operator=(const AesCbcContext&) = delete;

  Mode mode() const { return mode_; }

  // Writes the result into `out` and returns its length.
  size_t Run(std::span<const uint8_t> in, std::span<uint8_t> out);
  // The whole result as a new array.
  std::vector<uint8_t> Run(std::span<const uint8_t> in);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Mode mode_;
};

}  // namespace ZuFramework
