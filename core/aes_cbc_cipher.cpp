#include "core/aes_cbc_cipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace ZuFramework {
namespace {

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

std::string OpenSslMessage(const char* what) {
  std::string message = std::string("AES-CBC: ") + what;
  unsigned long code = ERR_get_error();
  if (code != 0) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    message += " (";
    message += buf;
    message += ")";
  }
  ERR_clear_error();
  return message;
}

const EVP_CIPHER* CipherFor(size_t keySize) {
  switch (keySize) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    default:
      return EVP_aes_256_cbc();
  }
}

void CheckKeyAndIv(std::span<const uint8_t> key, std::span<const uint8_t> iv) {
  if (!AesCbcCipher::IsValidKeySize(key.size())) {
    throw CryptoError(CryptoError::Kind::BadKeySize,
                      "AES-CBC: key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
  }
  if (iv.size() != AesCbcCipher::kIvSize) {
    throw CryptoError(CryptoError::Kind::BadIvSize,
                      "AES-CBC: IV must be 16 bytes, got " + std::to_string(iv.size()));
  }
}

CipherCtx NewContext(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("cannot create a cipher context"));
  if (EVP_CipherInit_ex(ctx.get(), CipherFor(key.size()), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) !=
      1) {
    throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("cannot initialise the cipher"));
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  return ctx;
}

// OpenSSL takes int lengths; feed it in pieces so any size works.
constexpr size_t kMaxChunk = size_t{1} << 30;

}  // namespace

std::vector<uint8_t> AesCbcCipher::Encrypt(std::span<const uint8_t> plaintext, std::span<const uint8_t> key,
                                           std::span<const uint8_t> iv) {
  CheckKeyAndIv(key, iv);
  CipherCtx ctx = NewContext(true, key, iv);
  // EVP_EncryptUpdate may write up to inl + block - 1 bytes; the final call one block.
  std::vector<uint8_t> out(plaintext.size() + 2 * kBlockSize);
  size_t written = 0;
  for (size_t pos = 0; pos < plaintext.size(); pos += kMaxChunk) {
    size_t n = std::min(kMaxChunk, plaintext.size() - pos);
    int len = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data() + written, &len, plaintext.data() + pos,
                          static_cast<int>(n)) != 1) {
      throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("encryption failed"));
    }
    written += static_cast<size_t>(len);
  }
  int len = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) {
    throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("encryption failed"));
  }
  written += static_cast<size_t>(len);
  out.resize(written);
  return out;
}

std::vector<uint8_t> AesCbcCipher::Decrypt(std::span<const uint8_t> ciphertext, std::span<const uint8_t> key,
                                           std::span<const uint8_t> iv) {
  CheckKeyAndIv(key, iv);
  if (ciphertext.empty() || ciphertext.size() % kBlockSize != 0) {
    throw CryptoError(CryptoError::Kind::BadCiphertextLength,
                      "AES-CBC: ciphertext length must be a positive multiple of 16, got " +
                          std::to_string(ciphertext.size()));
  }
  CipherCtx ctx = NewContext(false, key, iv);
  // OpenSSL asks for inl + block bytes of room per update, whatever the
  // plaintext turns out to be; the caller-facing overload hides that margin.
  std::vector<uint8_t> out(ciphertext.size() + 2 * kBlockSize);
  size_t written = 0;
  for (size_t pos = 0; pos < ciphertext.size(); pos += kMaxChunk) {
    size_t n = std::min(kMaxChunk, ciphertext.size() - pos);
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), out.data() + written, &len, ciphertext.data() + pos,
                          static_cast<int>(n)) != 1) {
      throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("decryption failed"));
    }
    written += static_cast<size_t>(len);
  }
  int len = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) {
    ERR_clear_error();
    throw CryptoError(CryptoError::Kind::BadPadding,
                      "AES-CBC: bad padding (wrong key or damaged ciphertext)");
  }
  written += static_cast<size_t>(len);
  out.resize(written);
  return out;
}

size_t AesCbcCipher::Decrypt(std::span<const uint8_t> ciphertext, std::span<const uint8_t> key,
                             std::span<const uint8_t> iv, std::span<uint8_t> out) {
  std::vector<uint8_t> plain = Decrypt(ciphertext, key, iv);
  if (plain.size() > out.size()) {
    throw CryptoError(CryptoError::Kind::OutputTooSmall,
                      "AES-CBC: plaintext of " + std::to_string(plain.size()) +
                          " bytes does not fit an output of " + std::to_string(out.size()));
  }
  if (!plain.empty()) std::memcpy(out.data(), plain.data(), plain.size());
  return plain.size();
}

struct Md5::Context {
  struct Deleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Deleter> md{EVP_MD_CTX_new()};
};

Md5::Md5() : ctx_(std::make_unique<Context>()) {
  if (!ctx_->md || EVP_DigestInit_ex(ctx_->md.get(), EVP_md5(), nullptr) != 1) {
    throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("cannot start MD5"));
  }
}

Md5::~Md5() = default;

void Md5::Update(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(ctx_->md.get(), bytes.data(), bytes.size()) != 1) {
    throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("MD5 update failed"));
  }
}

Md5::Digest Md5::Final() {
  Digest digest{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx_->md.get(), digest.data(), &len) != 1 || len != digest.size()) {
    throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("MD5 final failed"));
  }
  return digest;
}

Md5::Digest Md5::Of(std::span<const uint8_t> bytes) {
  Md5 md5;
  md5.Update(bytes);
  return md5.Final();
}

std::string Md5::HexDigest(std::string_view text) {
  return HexDigest(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string Md5::ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xf]);
  }
  return hex;
}

}  // namespace ZuFramework
