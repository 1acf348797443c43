#include "net/aes_packet_crypto.h"

#include <array>
#include <cstring>
#include <mutex>

#include "net/net_stream_setting.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

struct DefaultTransforms {
  std::mutex mutex;
  std::optional<std::string> configuredKey;  // set by SetDefaultCryptoKey
  bool built = false;
  std::unique_ptr<AesCbcContext> encryptor;
  std::unique_ptr<AesCbcContext> decryptor;
};

DefaultTransforms& Defaults() {
  static DefaultTransforms defaults;
  return defaults;
}

std::string DefaultKeyLocked(DefaultTransforms& d) {
  if (d.configuredKey && !d.configuredKey->empty()) return *d.configuredKey;
  if (auto setting = ZuNetStreamSetting::TryResolve();
      setting && setting->DefaultCryptoKey && !setting->DefaultCryptoKey->empty()) {
    return *setting->DefaultCryptoKey;
  }
  throw std::runtime_error(
      "AESPacketCrypto: no default packet key is configured (settings section ZuNetStreamSetting, "
      "field DefaultCryptoKey)");
}

// The transform for a call: the cached default one, or a new one owned by `own`.
AesCbcContext& Choose(bool encrypt, const std::optional<std::string>& key,
                      std::unique_ptr<AesCbcContext>& own) {
  if (key && !key->empty()) {
    own = encrypt ? AESPacketCrypto::_CreateEncryptor(*key) : AESPacketCrypto::_CreateDecryptor(*key);
    if (!own)
      throw CryptoError(CryptoError::Kind::BadKeySize, "AESPacketCrypto: the packet key cannot be used");
    return *own;
  }
  DefaultTransforms& d = Defaults();
  std::lock_guard lock(d.mutex);
  if (!d.built) {
    const std::string text = DefaultKeyLocked(d);
    d.encryptor = AESPacketCrypto::_CreateEncryptor(text);
    d.decryptor = AESPacketCrypto::_CreateDecryptor(text);
    if (!d.encryptor || !d.decryptor) {  // nothing is cached for a bad key: every call fails alike
      d.encryptor.reset();
      d.decryptor.reset();
      throw CryptoError(CryptoError::Kind::BadKeySize,
                        "AESPacketCrypto: the default packet key cannot be used");
    }
    d.built = true;
  }
  return encrypt ? *d.encryptor : *d.decryptor;
}

// Both six-argument forms: the chosen transform over the given ranges.
int RunSix(bool encrypt, std::span<const std::uint8_t> inBuffer, int inStartIndex, int inCount,
           std::span<std::uint8_t> outBuffer, int outStartIndex,
           const std::optional<std::string>& cryptoKey) {
  CheckRange(inBuffer.size(), inStartIndex, inCount, encrypt ? "Encrypt input" : "Decrypt input");
  CheckRange(outBuffer.size(), outStartIndex, 0, encrypt ? "Encrypt output" : "Decrypt output");
  std::unique_ptr<AesCbcContext> own;
  AesCbcContext& t = Choose(encrypt, cryptoKey, own);
  return static_cast<int>(
      t.Run(inBuffer.subspan(static_cast<std::size_t>(inStartIndex), static_cast<std::size_t>(inCount)),
            outBuffer.subspan(static_cast<std::size_t>(outStartIndex))));
}

std::array<std::uint8_t, AESPacketCrypto::kScriptBufferSize>& EncBuffer() {
  static std::array<std::uint8_t, AESPacketCrypto::kScriptBufferSize> buffer{};
  return buffer;
}
std::array<std::uint8_t, AESPacketCrypto::kScriptBufferSize>& DecBuffer() {
  static std::array<std::uint8_t, AESPacketCrypto::kScriptBufferSize> buffer{};
  return buffer;
}

}  // namespace

// ---- AESPacketCrypto

IZuLogger& AESPacketCrypto::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AESPacketCrypto");
  return *logger;
}

std::string AESPacketCrypto::DefaultCryptoKey() {
  DefaultTransforms& d = Defaults();
  std::lock_guard lock(d.mutex);
  return DefaultKeyLocked(d);
}

void AESPacketCrypto::SetDefaultCryptoKey(std::optional<std::string> key) {
  DefaultTransforms& d = Defaults();
  std::lock_guard lock(d.mutex);
  d.configuredKey = std::move(key);
  d.built = false;
  d.encryptor.reset();
  d.decryptor.reset();
}

ByteArray AESPacketCrypto::AsciiBytes(std::string_view text) {
  ByteArray bytes;
  bytes.reserve(text.size());
  for (unsigned char ch : text) {
    if (ch < 0x80) {
      bytes.push_back(ch);
    } else if ((ch & 0xC0) != 0x80) {
      bytes.push_back('?');  // the lead byte of one character; continuation bytes add nothing
    }
  }
  return bytes;
}

std::unique_ptr<AesCbcContext> AESPacketCrypto::Create(bool encrypt, std::string_view key) {
  try {
    const ByteArray bytes = AsciiBytes(key);
    if (bytes.size() < AesCbcCipher::kIvSize) {
      throw CryptoError(CryptoError::Kind::BadIvSize, "AES-CBC: the key text has fewer than 16 characters (" +
                                                          std::to_string(bytes.size()) +
                                                          "), so there is no IV");
    }
    return std::make_unique<AesCbcContext>(
        encrypt ? AesCbcContext::Mode::Encrypt : AesCbcContext::Mode::Decrypt, bytes,
        std::span<const std::uint8_t>(bytes.data(), 16));
  } catch (const std::exception& e) {
    s_logger().Warn("cannot create the packet cipher", e);
    return nullptr;
  }
}

std::unique_ptr<AesCbcContext> AESPacketCrypto::_CreateEncryptor(std::string_view key) {
  return Create(true, key);
}
std::unique_ptr<AesCbcContext> AESPacketCrypto::_CreateDecryptor(std::string_view key) {
  return Create(false, key);
}

int AESPacketCrypto::Encrypt(std::span<const std::uint8_t> inBuffer, int inStartIndex, int inCount,
                             std::span<std::uint8_t> outBuffer, int outStartIndex,
                             const std::optional<std::string>& cryptoKey) {
  return RunSix(true, inBuffer, inStartIndex, inCount, outBuffer, outStartIndex, cryptoKey);
}

int AESPacketCrypto::Decrypt(std::span<const std::uint8_t> inBuffer, int inStartIndex, int inCount,
                             std::span<std::uint8_t> outBuffer, int outStartIndex,
                             const std::optional<std::string>& cryptoKey) {
  return RunSix(false, inBuffer, inStartIndex, inCount, outBuffer, outStartIndex, cryptoKey);
}

ByteArray AESPacketCrypto::Encrypt(std::span<const std::uint8_t> buffer,
                                   const std::optional<std::string>& key) {
  ZU_DCHECK_MAIN_THREAD();  // the script buffers are shared
  auto& work = EncBuffer();
  const int n = Encrypt(buffer, 0, static_cast<int>(buffer.size()), work, 0, key);
  return ByteArray(work.begin(), work.begin() + n);
}

ByteArray AESPacketCrypto::Decrypt(std::span<const std::uint8_t> buffer,
                                   const std::optional<std::string>& key) {
  ZU_DCHECK_MAIN_THREAD();  // the script buffers are shared
  auto& work = DecBuffer();
  const int n = Decrypt(buffer, 0, static_cast<int>(buffer.size()), work, 0, key);
  return ByteArray(work.begin(), work.begin() + n);
}

ByteArray AESPacketCrypto::Md5Encode16(std::string_view inputData) {
  const Md5::Digest digest = Md5::Of(AsciiBytes(inputData));
  return ByteArray(digest.begin(), digest.end());
}

}  // namespace ZuFramework
