// Our configuration of Mbed TLS, for firmware and host alike: PBKDF2 over SHA-256.
#pragma once

#define MBEDTLS_MD_C
#define MBEDTLS_PKCS5_C
#define MBEDTLS_SHA256_C
