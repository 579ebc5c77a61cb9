#include "boot/password_encoding.h"

#include <mbedtls/pkcs5.h>

#include <cstdlib>
#include <string_view>

#include "platform/text.h"

namespace parlen {
namespace {

constexpr std::string_view kSalt = PARLEN_PASSWORD_SALT;
constexpr unsigned kIterations = PARLEN_PASSWORD_ITERATIONS;
constexpr uint16_t kMultiplier = PARLEN_PASSWORD_MULTIPLIER;

void UpperCase(std::span<char16_t> text) {
  for (char16_t& c : text) c = ToUpperAscii(c);
}

bool DeriveKey(ByteView secret, MutableByteView key) {
  constexpr int kWithHmac = 1;
  mbedtls_md_context_t digest;
  mbedtls_md_init(&digest);
  const bool derived =
      mbedtls_md_setup(&digest, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), kWithHmac) == 0 &&
      mbedtls_pkcs5_pbkdf2_hmac(&digest, secret.data(), secret.size(), ElementBytes(kSalt).data(),
                                kSalt.size(), kIterations, static_cast<uint32_t>(key.size()),
                                key.data()) == 0;
  mbedtls_md_free(&digest);
  return derived;
}

}  // namespace

void HashPassword(std::span<char16_t> password) {
  UpperCase(password);
  Bytes key(password.size_bytes());
  // Only an empty pool gets here. Whatever we gave back instead could be stored as the password.
  if (!DeriveKey(ElementBytes(password), key)) std::abort();
  CopyBytes({reinterpret_cast<uint8_t*>(password.data()), password.size_bytes()}, key);
}

void EncodePassword(std::span<char16_t> password) {
  UpperCase(password);
  uint16_t mask = 0;
  for (char16_t& c : password) {
    mask += kMultiplier;
    c ^= mask;
  }
}

}  // namespace parlen
