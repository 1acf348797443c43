// MD5 digests as hex text, Base64, hex decoding and AES-CBC with a password.
//
//   ZuCryptoUtils::MD5EncodeString32("abc");        // "900150983cd24fb0d6963f7d28e17f72"
//   ZuCryptoUtils::MD5File32(path);                 // "" when the file does not exist
//   auto sealed = ZuCryptoUtils::AesEncrypt(plain, "0123456789abcdef");
//   auto plain2 = ZuCryptoUtils::AesDecrypt(sealed, "0123456789abcdef");
//
// AES takes the password's UTF-8 bytes as the key (16, 24 or 32 of them) and
// their first 16 as the IV; failures raise CryptoError (aes_cbc_cipher.h).
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/aes_cbc_cipher.h"

namespace ZuFramework {

class ZuCryptoUtils {
 public:
  // MD5 of the text's ASCII form (each character outside ASCII hashed as
  // "?"), 32 lower-case hex digits.
  static std::string MD5EncodeString32(std::string_view text);
  // Digits 8 to 23 of the 32-digit form.
  static std::string MD5EncodeString16(std::string_view text);
  // MD5 of the file's bytes; "" when the file does not exist. A read failure
  // is std::runtime_error "md5 file fail, error:" plus the cause.
  static std::string MD5File32(const std::string& path);
  // Digits 8 to 23 of MD5File32; std::out_of_range for a missing file.
  static std::string MD5File16(const std::string& path);

  static std::string Base64Encode(std::span<const std::uint8_t> bytes);
  // Standard Base64 with padding; blanks and line breaks are skipped. Text
  // that is not Base64 is a ZuArgumentError ("text").
  static std::vector<std::uint8_t> Base64Decode(std::string_view text);
  // Two hex digits a byte, either case. Odd length or a non-hex digit is a
  // ZuArgumentError ("text").
  static std::vector<std::uint8_t> HexStringDecode(std::string_view text);

  static std::vector<std::uint8_t> AesEncrypt(std::span<const std::uint8_t> plaintext,
                                              std::string_view password);
  static std::vector<std::uint8_t> AesDecrypt(std::span<const std::uint8_t> ciphertext,
                                              std::string_view password);

  // The text as the ASCII encoder sees it: a "?" for each character outside
  // ASCII (two for one beyond U+FFFF, as UTF-16 holds it in a pair).
  static std::string ToAscii(std::string_view utf8);
};

}  // namespace ZuFramework
