// The hexadecimal text of HII configuration strings. Decoders take either case and stop at the
// first character that is no digit.
#pragma once

#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/types.h"

namespace parlen {

size_t CountHexDigits(std::u16string_view text);

// A little-endian number: "12AB" is the bytes AB 12. Encodes in upper case.
Bytes DecodeHexNumber(std::u16string_view text);
std::u16string EncodeHexNumber(ByteView bytes);

// Bytes in memory order, as in GUID= and PATH=. Encodes in lower case.
Bytes HexTextToBytes(std::u16string_view text);
std::u16string EncodeConfigBytes(ByteView bytes);

// Four digits a character, as in NAME= and in string values. Encodes in lower case.
std::u16string DecodeHexString(std::u16string_view text);
std::u16string EncodeConfigName(std::u16string_view name);

// Up to eight bytes are a number, more are a UCS-2 string; upper case.
std::u16string EncodeConfigValue(ByteView value);

// The handle that owns the path of the "&PATH=" field.
Result<EFI_HANDLE> GetHandleFromConfigPath(std::u16string_view config);
// Turns a response into the request for it.
std::u16string RemoveConfigValues(std::u16string_view config);

}  // namespace parlen
