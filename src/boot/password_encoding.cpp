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

}  // namespace

void DerivePasswordKey(ByteView password, ByteView salt, MutableByteView key) {
  constexpr int kWithHmac = 1;
  mbedtls_md_context_t digest;
  mbedtls_md_init(&digest);
  // Only an empty pool makes these fail. Whatever we gave back then could be stored as a password.
  if (mbedtls_md_setup(&digest, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), kWithHmac) != 0 ||
      mbedtls_pkcs5_pbkdf2_hmac(&digest, password.data(), password.size(), salt.data(), salt.size(),
                                kIterations, static_cast<uint32_t>(key.size()), key.data()) != 0)
    std::abort();
  mbedtls_md_free(&digest);
}

void HashPassword(std::span<char16_t> password) {
  UpperCase(password);
  Bytes key(password.size_bytes());
  DerivePasswordKey(ElementBytes(password), ElementBytes(kSalt), key);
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
