// The two handlers of the encode_password hook. Both ignore the case of a to z, and encode the
// whole buffer in place. Their constants are build settings.
#pragma once

#include <span>

#include "platform/bytes.h"

namespace parlen {

// Fills `key` by PBKDF2-HMAC-SHA-256.
void DerivePasswordKey(ByteView password, ByteView salt, MutableByteView key);

// One-way: the derived key, as long as the buffer.
void HashPassword(std::span<char16_t> password);

// Anyone who reads the result can undo this one. It is for a board that has such passwords stored.
void EncodePassword(std::span<char16_t> password);

}  // namespace parlen
