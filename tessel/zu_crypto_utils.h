// The kit's MD5 and decoding helpers, the framework's rules under the kit's
// names.
//
//   ZuCryptoUtils::MD5EncodeString16("abc");          // "3cd24fb0d6963f7d"
//   std::string sum = ZuCryptoUtils::MD5File32(path);  // "" when the file does not exist
//   auto bytes = ZuCryptoUtils::Base64Decode("AAEC");  // {0, 1, 2}
//   auto raw = ZuCryptoUtils::HexStringDecode("0aff"); // {10, 255}
//
// Bad input is a ZuArgumentError (argument "text"); a file that cannot be
// read is std::runtime_error "md5 file fail, error:" and the cause;
// MD5File16 of a missing file is std::out_of_range. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_crypto_utils.h"

namespace Zuvanti::Tessel::Core {

class ZuCryptoUtils {
 public:
  // MD5 of the text's ASCII form ("?" for each character outside ASCII), 32
  // lower-case hex digits; the 16 form is digits 8 to 23.
  static std::string MD5EncodeString32(std::string_view text) {
    return ZuFramework::ZuCryptoUtils::MD5EncodeString32(text);
  }
  static std::string MD5EncodeString16(std::string_view text) {
    return ZuFramework::ZuCryptoUtils::MD5EncodeString16(text);
  }
  static std::string MD5File32(const std::string& path) {
    return ZuFramework::ZuCryptoUtils::MD5File32(path);
  }
  static std::string MD5File16(const std::string& path) {
    return ZuFramework::ZuCryptoUtils::MD5File16(path);
  }

  // Standard Base64 with padding; blanks and line breaks are skipped.
  static std::vector<std::uint8_t> Base64Decode(std::string_view base64String) {
    return ZuFramework::ZuCryptoUtils::Base64Decode(base64String);
  }
  // Two hexadecimal digits a byte, either case.
  static std::vector<std::uint8_t> HexStringDecode(std::string_view hexString) {
    return ZuFramework::ZuCryptoUtils::HexStringDecode(hexString);
  }
};

}  // namespace Zuvanti::Tessel::Core
