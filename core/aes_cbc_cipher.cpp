#include "core/aes_cbc_cipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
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

// The one-shot forms are one run of a fresh context.
std::vector<uint8_t> AesCbcCipher::Encrypt(std::span<const uint8_t> plaintext, std::span<const uint8_t> key,
                                           std::span<const uint8_t> iv) {
  return AesCbcContext(AesCbcContext::Mode::Encrypt, key, iv).Run(plaintext);
}

std::vector<uint8_t> AesCbcCipher::Decrypt(std::span<const uint8_t> ciphertext, std::span<const uint8_t> key,
                                           std::span<const uint8_t> iv) {
  return AesCbcContext(AesCbcContext::Mode::Decrypt, key, iv).Run(ciphertext);
}

size_t AesCbcCipher::Decrypt(std::span<const uint8_t> ciphertext, std::span<const uint8_t> key,
                             std::span<const uint8_t> iv, std::span<uint8_t> out) {
  return AesCbcContext(AesCbcContext::Mode::Decrypt, key, iv).Run(ciphertext, out);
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

// ---- AesCbcContext

struct AesCbcContext::Impl {
  CipherCtx ctx;
  std::array<uint8_t, AesCbcCipher::kIvSize> iv{};
  // Decrypted bytes land here first: OpenSSL asks for a block more room than
  // the plaintext needs, and `out` must stay untouched when padding is bad.
  std::vector<uint8_t> scratch;
};

AesCbcContext::AesCbcContext(Mode mode, std::span<const uint8_t> key, std::span<const uint8_t> iv)
    : impl_(std::make_unique<Impl>()), mode_(mode) {
  CheckKeyAndIv(key, iv);
  std::memcpy(impl_->iv.data(), iv.data(), iv.size());
  impl_->ctx = NewContext(mode == Mode::Encrypt, key, iv);
}

AesCbcContext::~AesCbcContext() = default;

size_t AesCbcContext::Run(std::span<const uint8_t> in, std::span<uint8_t> out) {
  constexpr size_t kBlock = AesCbcCipher::kBlockSize;
  EVP_CIPHER_CTX* c = impl_->ctx.get();
  // Only the IV is set again; the key schedule stays.
  if (EVP_CipherInit_ex(c, nullptr, nullptr, nullptr, impl_->iv.data(), -1) != 1)
    throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage("cannot reset the cipher"));
  const char* failed = mode_ == Mode::Encrypt ? "encryption failed" : "decryption failed";
  // Feeds `n` bytes in pieces OpenSSL's int lengths can take; returns what it wrote.
  auto update = [&](uint8_t* target, const uint8_t* from, size_t n) {
    size_t written = 0;
    for (size_t pos = 0; pos < n; pos += kMaxChunk) {
      int len = 0;
      if (EVP_CipherUpdate(c, target + written, &len, from + pos,
                           static_cast<int>(std::min(kMaxChunk, n - pos))) != 1)
        throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage(failed));
      written += static_cast<size_t>(len);
    }
    return written;
  };

  if (mode_ == Mode::Encrypt) {
    const size_t need = AesCbcCipher::CiphertextSize(in.size());
    if (out.size() < need) {
      throw CryptoError(CryptoError::Kind::OutputTooSmall, "AES-CBC: ciphertext of " + std::to_string(need) +
                                                               " bytes does not fit an output of " +
                                                               std::to_string(out.size()));
    }
    // Whole blocks straight into `out` (OpenSSL writes exactly what it is
    // given then); the tail and the padding through a two-block buffer.
    const size_t whole = in.size() / kBlock * kBlock;
    size_t written = update(out.data(), in.data(), whole);
    std::array<uint8_t, 2 * kBlock> tail{};
    size_t tailLen = update(tail.data(), in.data() + whole, in.size() - whole);
    int finalLen = 0;
    if (EVP_CipherFinal_ex(c, tail.data() + tailLen, &finalLen) != 1)
      throw CryptoError(CryptoError::Kind::Backend, OpenSslMessage(failed));
    tailLen += static_cast<size_t>(finalLen);
    std::memcpy(out.data() + written, tail.data(), tailLen);
    return written + tailLen;
  }

  if (in.empty() || in.size() % kBlock != 0) {
    throw CryptoError(
        CryptoError::Kind::BadCiphertextLength,
        "AES-CBC: ciphertext length must be a positive multiple of 16, got " + std::to_string(in.size()));
  }
  std::vector<uint8_t>& scratch = impl_->scratch;
  if (scratch.size() < in.size() + kBlock) scratch.resize(in.size() + kBlock);
  size_t plain = update(scratch.data(), in.data(), in.size());
  int finalLen = 0;
  if (EVP_CipherFinal_ex(c, scratch.data() + plain, &finalLen) != 1) {
    ERR_clear_error();
    throw CryptoError(CryptoError::Kind::BadPadding,
                      "AES-CBC: bad padding (wrong key or damaged ciphertext)");
  }
  plain += static_cast<size_t>(finalLen);
  if (plain > out.size()) {
    throw CryptoError(CryptoError::Kind::OutputTooSmall, "AES-CBC: plaintext of " + std::to_string(plain) +
                                                             " bytes does not fit an output of " +
                                                             std::to_string(out.size()));
  }
  if (plain > 0) std::memcpy(out.data(), scratch.data(), plain);
  return plain;
}

std::vector<uint8_t> AesCbcContext::Run(std::span<const uint8_t> in) {
  std::vector<uint8_t> out(mode_ == Mode::Encrypt ? AesCbcCipher::CiphertextSize(in.size()) : in.size());
  out.resize(Run(in, std::span<uint8_t>(out)));
  return out;
}

}  // namespace ZuFramework
