// The game-server payload cipher: AES-CBC with PKCS#7 padding, keyed by a
// text whose ASCII bytes are the key (16, 24 or 32: AES-128/192/256) and
// whose first 16 bytes are also the IV. That key-as-IV scheme is the game
// server's wire format. A missing or empty key means the default key, a
// setting (ZuNetStreamSetting.DefaultCryptoKey) whose transforms are built
// once and reused.
//
//   int n = AESPacketCrypto::Encrypt(in, 0, int(in.size()), out, 0, std::nullopt);  // default key
//   ByteArray sealed = AESPacketCrypto::Encrypt(bytes, "0123456789abcdef");         // script form
//   ByteArray digest = AESPacketCrypto::Md5Encode16("text");                        // raw 16 bytes
//
// Failures raise CryptoError (core/aes_cbc_cipher.h) and pass out unchanged.
// Transforms are AesCbcContext objects (core/aes_cbc_cipher.h).
// Main thread only: the cached transforms and script buffers are shared.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/aes_cbc_cipher.h"
#include "core/zu_logger.h"
#include "net/net_bytes.h"

namespace ZuFramework {

class AESPacketCrypto {
 public:
  static constexpr int kScriptBufferSize = 8192;

  AESPacketCrypto() = default;

  // The default key text; raises std::runtime_error when none is configured.
  static std::string DefaultCryptoKey();
  // Sets (or with none, clears back to the settings document) the default
  // key; the cached default transforms are rebuilt on next use. For start-up
  // code and tests.
  static void SetDefaultCryptoKey(std::optional<std::string> key);

  static int Encrypt(std::span<const std::uint8_t> inBuffer, int inStartIndex, int inCount,
                     std::span<std::uint8_t> outBuffer, int outStartIndex,
                     const std::optional<std::string>& cryptoKey);
  static int Decrypt(std::span<const std::uint8_t> inBuffer, int inStartIndex, int inCount,
                     std::span<std::uint8_t> outBuffer, int outStartIndex,
                     const std::optional<std::string>& cryptoKey);

  // Script forms: the whole buffer through an 8,192-byte work buffer.
  static ByteArray Encrypt(std::span<const std::uint8_t> buffer, const std::optional<std::string>& key);
  static ByteArray Decrypt(std::span<const std::uint8_t> buffer, const std::optional<std::string>& key);

  // MD5 of the text's ASCII bytes (non-ASCII characters count as "?").
  static ByteArray Md5Encode16(std::string_view inputData);

  // The text's ASCII bytes: each UTF-8 character outside ASCII becomes "?".
  static ByteArray AsciiBytes(std::string_view text);

  // Build one transform for the key text; a key the cipher cannot use is
  // logged as a warning (never the key itself) and gives none.
  static std::unique_ptr<AesCbcContext> _CreateEncryptor(std::string_view key);
  static std::unique_ptr<AesCbcContext> _CreateDecryptor(std::string_view key);

  static IZuLogger& s_logger();

 private:
  static std::unique_ptr<AesCbcContext> Create(bool encrypt, std::string_view key);
};

}  // namespace ZuFramework
