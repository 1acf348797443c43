#include "net/aes_packet_crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <mutex>

#include "net/net_stream_setting.h"

namespace ZuFramework {

namespace {

constexpr std::size_t kBlock = AesCbcCipher::kBlockSize;

[[noreturn]] void ThrowBackend(const char* what) {
  ERR_clear_error();
  throw CryptoError(CryptoError::Kind::Backend, std::string("AES-CBC: ") + what);
}

const EVP_CIPHER* CipherFor(std::size_t keySize) {
  switch (keySize) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    default:
      return EVP_aes_256_cbc();
  }
}

struct DefaultTransforms {
  std::mutex mutex;
  std::optional<std::string> configuredKey;  // set by SetDefaultCryptoKey
  bool built = false;
  std::unique_ptr<AesCbcTransform> encryptor;
  std::unique_ptr<AesCbcTransform> decryptor;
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
AesCbcTransform& Choose(bool encrypt, const std::optional<std::string>& key,
                        std::unique_ptr<AesCbcTransform>& own) {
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
    d.built = true;  // a bad default key is not retried: nothing is cached for it
    if (!d.encryptor || !d.decryptor) {
      d.built = false;
      d.encryptor.reset();
      d.decryptor.reset();
      throw CryptoError(CryptoError::Kind::BadKeySize,
                        "AESPacketCrypto: the default packet key cannot be used");
    }
  }
  return encrypt ? *d.encryptor : *d.decryptor;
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

// ---- AesCbcTransform

struct AesCbcTransform::Context {
  EVP_CIPHER_CTX* ctx = nullptr;
  std::array<std::uint8_t, 16> iv{};
  ByteArray scratch;  // decrypting into an output with less room than OpenSSL asks for
  ~Context() {
    if (ctx) EVP_CIPHER_CTX_free(ctx);
  }
};

AesCbcTransform::AesCbcTransform(bool encrypt, std::span<const std::uint8_t> key,
                                 std::span<const std::uint8_t> iv)
    : ctx_(std::make_unique<Context>()), encrypt_(encrypt) {
  if (!AesCbcCipher::IsValidKeySize(key.size())) {
    throw CryptoError(CryptoError::Kind::BadKeySize,
                      "AES-CBC: key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
  }
  if (iv.size() != AesCbcCipher::kIvSize) {
    throw CryptoError(CryptoError::Kind::BadIvSize,
                      "AES-CBC: IV must be 16 bytes, got " + std::to_string(iv.size()));
  }
  std::memcpy(ctx_->iv.data(), iv.data(), iv.size());
  ctx_->ctx = EVP_CIPHER_CTX_new();
  if (!ctx_->ctx) ThrowBackend("cannot create a cipher context");
  // The key schedule is made here, once; Run only sets the IV again.
  if (EVP_CipherInit_ex(ctx_->ctx, CipherFor(key.size()), nullptr, key.data(), ctx_->iv.data(),
                        encrypt ? 1 : 0) != 1)
    ThrowBackend("cannot initialise the cipher");
  EVP_CIPHER_CTX_set_padding(ctx_->ctx, 1);
}

AesCbcTransform::~AesCbcTransform() = default;

std::size_t AesCbcTransform::Run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  EVP_CIPHER_CTX* c = ctx_->ctx;
  if (EVP_CipherInit_ex(c, nullptr, nullptr, nullptr, ctx_->iv.data(), -1) != 1)
    ThrowBackend("cannot reset the cipher");
  if (in.size() > static_cast<std::size_t>(INT32_MAX) - 2 * kBlock) {
    throw CryptoError(CryptoError::Kind::OutputTooSmall, "AES-CBC: input too large");
  }
  if (encrypt_) {
    const std::size_t need = AesCbcCipher::CiphertextSize(in.size());
    if (out.size() < need) {
      throw CryptoError(CryptoError::Kind::OutputTooSmall, "AES-CBC: ciphertext of " + std::to_string(need) +
                                                               " bytes does not fit an output of " +
                                                               std::to_string(out.size()));
    }
    // Whole blocks first, so no update can write past what it returns.
    int len = 0, total = 0;
    const std::size_t whole = in.size() / kBlock * kBlock;
    if (whole > 0 && EVP_EncryptUpdate(c, out.data(), &len, in.data(), static_cast<int>(whole)) != 1)
      ThrowBackend("encryption failed");
    total += len;
    std::array<std::uint8_t, 2 * kBlock> tail{};
    int tailLen = 0;
    if (in.size() > whole &&
        EVP_EncryptUpdate(c, tail.data(), &len, in.data() + whole, static_cast<int>(in.size() - whole)) != 1)
      ThrowBackend("encryption failed");
    if (EVP_EncryptFinal_ex(c, tail.data(), &tailLen) != 1) ThrowBackend("encryption failed");
    std::memcpy(out.data() + total, tail.data(), static_cast<std::size_t>(tailLen));
    return static_cast<std::size_t>(total + tailLen);
  }
  if (in.empty() || in.size() % kBlock != 0) {
    throw CryptoError(
        CryptoError::Kind::BadCiphertextLength,
        "AES-CBC: ciphertext length must be a positive multiple of 16, got " + std::to_string(in.size()));
  }
  // OpenSSL asks for in + block bytes of room; with less, go through scratch
  // and check the unpadded plaintext against the real room.
  const bool direct = out.size() >= in.size() + kBlock;
  std::uint8_t* target = out.data();
  if (!direct) {
    ctx_->scratch.resize(in.size() + kBlock);
    target = ctx_->scratch.data();
  }
  int len = 0, finalLen = 0;
  if (EVP_DecryptUpdate(c, target, &len, in.data(), static_cast<int>(in.size())) != 1)
    ThrowBackend("decryption failed");
  if (EVP_DecryptFinal_ex(c, target + len, &finalLen) != 1) {
    ERR_clear_error();
    throw CryptoError(CryptoError::Kind::BadPadding,
                      "AES-CBC: bad padding (wrong key or damaged ciphertext)");
  }
  const auto plain = static_cast<std::size_t>(len + finalLen);
  if (!direct) {
    if (plain > out.size()) {
      throw CryptoError(CryptoError::Kind::OutputTooSmall, "AES-CBC: plaintext of " + std::to_string(plain) +
                                                               " bytes does not fit an output of " +
                                                               std::to_string(out.size()));
    }
    if (plain > 0) std::memcpy(out.data(), target, plain);
  }
  return plain;
}

// ---- AESPacketCrypto

IZuLogger& AESPacketCrypto::s_logger() {
  static std::shared_ptr<ZuLogger> logger = [] {
    auto made = ZuLogger::GetLogger("AESPacketCrypto");
    made->WithPrefixZuTag();
    return made;
  }();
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

std::unique_ptr<AesCbcTransform> AESPacketCrypto::Create(bool encrypt, std::string_view key) {
  try {
    const ByteArray bytes = AsciiBytes(key);
    if (bytes.size() < AesCbcCipher::kIvSize) {
      throw CryptoError(CryptoError::Kind::BadIvSize, "AES-CBC: the key text has fewer than 16 characters (" +
                                                          std::to_string(bytes.size()) +
                                                          "), so there is no IV");
    }
    return std::make_unique<AesCbcTransform>(encrypt, bytes, std::span<const std::uint8_t>(bytes.data(), 16));
  } catch (const std::exception& e) {
    s_logger().Warn("cannot create the packet cipher", e);
    return nullptr;
  }
}

std::unique_ptr<AesCbcTransform> AESPacketCrypto::_CreateEncryptor(std::string_view key) {
  return Create(true, key);
}
std::unique_ptr<AesCbcTransform> AESPacketCrypto::_CreateDecryptor(std::string_view key) {
  return Create(false, key);
}

int AESPacketCrypto::Encrypt(std::span<const std::uint8_t> inBuffer, int inStartIndex, int inCount,
                             std::span<std::uint8_t> outBuffer, int outStartIndex,
                             const std::optional<std::string>& cryptoKey) {
  CheckRange(inBuffer.size(), inStartIndex, inCount, "Encrypt input");
  CheckRange(outBuffer.size(), outStartIndex, 0, "Encrypt output");
  std::unique_ptr<AesCbcTransform> own;
  AesCbcTransform& t = Choose(true, cryptoKey, own);
  return static_cast<int>(
      t.Run(inBuffer.subspan(static_cast<std::size_t>(inStartIndex), static_cast<std::size_t>(inCount)),
            outBuffer.subspan(static_cast<std::size_t>(outStartIndex))));
}

int AESPacketCrypto::Decrypt(std::span<const std::uint8_t> inBuffer, int inStartIndex, int inCount,
                             std::span<std::uint8_t> outBuffer, int outStartIndex,
                             const std::optional<std::string>& cryptoKey) {
  CheckRange(inBuffer.size(), inStartIndex, inCount, "Decrypt input");
  CheckRange(outBuffer.size(), outStartIndex, 0, "Decrypt output");
  std::unique_ptr<AesCbcTransform> own;
  AesCbcTransform& t = Choose(false, cryptoKey, own);
  return static_cast<int>(
      t.Run(inBuffer.subspan(static_cast<std::size_t>(inStartIndex), static_cast<std::size_t>(inCount)),
            outBuffer.subspan(static_cast<std::size_t>(outStartIndex))));
}

ByteArray AESPacketCrypto::Encrypt(std::span<const std::uint8_t> buffer,
                                   const std::optional<std::string>& key) {
  auto& work = EncBuffer();
  const int n = Encrypt(buffer, 0, static_cast<int>(buffer.size()), work, 0, key);
  return ByteArray(work.begin(), work.begin() + n);
}

ByteArray AESPacketCrypto::Decrypt(std::span<const std::uint8_t> buffer,
                                   const std::optional<std::string>& key) {
  auto& work = DecBuffer();
  const int n = Decrypt(buffer, 0, static_cast<int>(buffer.size()), work, 0, key);
  return ByteArray(work.begin(), work.begin() + n);
}

ByteArray AESPacketCrypto::Md5Encode16(std::string_view inputData) {
  const Md5::Digest digest = Md5::Of(AsciiBytes(inputData));
  return ByteArray(digest.begin(), digest.end());
}

}  // namespace ZuFramework
