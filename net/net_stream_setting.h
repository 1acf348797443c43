// The game-server connection's settings section "ZuNetStreamSetting" of the
// settings document:
//
//   ZuNetStreamSetting:
//     DefaultCryptoKey: "<16 ASCII characters shared with the game server>"
//     TrustedCertificateFile: "/path/ca.pem"   # optional extra trust anchor for wss
//
// The key is a secret: it is never logged. Read once, on first use of the
// packet cipher or of a wss connection (see AESPacketCrypto and WebSocketClient).
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/zu_fields.h"
#include "core/zu_settings.h"

namespace ZuFramework {

class ZuNetStreamSetting : public IZuSetting {
 public:
  std::optional<std::string> DefaultCryptoKey;
  std::optional<std::string> TrustedCertificateFile;

  static auto ZuFields() {
    return std::make_tuple(ZuFieldOf("DefaultCryptoKey", &ZuNetStreamSetting::DefaultCryptoKey),
                           ZuFieldOf("TrustedCertificateFile", &ZuNetStreamSetting::TrustedCertificateFile));
  }

  // The section from the framework's container, or none before the start-up
  // made it (or when the document has no such section).
  static std::shared_ptr<ZuNetStreamSetting> TryResolve();
};

}  // namespace ZuFramework
