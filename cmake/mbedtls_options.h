// Our configuration of Mbed TLS, for firmware and host alike: PBKDF2 over SHA-256, and ECDSA
// P-256 signatures, whose modules only the board links.
#pragma once

#define MBEDTLS_MD_C
#define MBEDTLS_PKCS5_C
#define MBEDTLS_SHA256_C

// Set for the board alone, which links the signature modules.
#ifdef PARLEN_MBEDTLS_SIGNATURES
#define MBEDTLS_ASN1_PARSE_C
#define MBEDTLS_ASN1_WRITE_C
#define MBEDTLS_BIGNUM_C
#define MBEDTLS_ECDSA_C
#define MBEDTLS_ECP_C
#define MBEDTLS_ECP_DP_SECP256R1_ENABLED
// A check of a signature handles no secret, so its point multiplication needs no blinding.
#define MBEDTLS_ECP_NO_INTERNAL_RNG
// The firmware links no 128-bit division.
#define MBEDTLS_NO_UDBL_DIVISION
#endif
