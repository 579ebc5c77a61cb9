// The basic types and status codes of the UEFI standard.
#pragma once

#include <cstddef>
#include <cstdint>

// The calling convention of every function that crosses an image boundary.
#define EFIAPI __attribute__((ms_abi))

namespace parlen {

using EFI_STATUS = uint64_t;
using EFI_HANDLE = void*;
using EFI_EVENT = void*;
using EFI_TPL = size_t;
using EFI_LBA = uint64_t;
using EFI_PHYSICAL_ADDRESS = uint64_t;
using EFI_HII_HANDLE = void*;
using EFI_STRING_ID = uint16_t;
using EFI_QUESTION_ID = uint16_t;
using EFI_FORM_ID = uint16_t;
using EFI_VARSTORE_ID = uint16_t;

// Packed, because GUIDs stand at any alignment in device paths, IFR and files.
struct [[gnu::packed]] EFI_GUID {
  // The first three fields are little-endian in memory while Data4 keeps the order of the text:
  // 8BE4DF61 is stored as 61 DF E4 8B.
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend constexpr bool operator==(const EFI_GUID&, const EFI_GUID&) = default;
};
static_assert(sizeof(EFI_GUID) == 16);

// A GUID in its registry form: Guid("8BE4DF61-93CA-11D2-AA0D-00E098032B8C").
consteval EFI_GUID Guid(const char (&text)[37]) {
  // Reads digits hex digits from position at. No call asks for more than 8, so the value fits 32
  // bits.
  const auto hex = [&](int at, int digits) {
    uint32_t value = 0;
    for (int i = at; i < at + digits; ++i) {
      // Setting bit 0x20 turns a capital into its small letter: 'D' 0x44 becomes 'd' 0x64. The
      // digit test uses the raw character, because the same bit would turn 0x10 into '0'.
      const int letter = text[i] | ' ';
      if (text[i] >= '0' && text[i] <= '9') {
        value = value * 16 + (text[i] - '0');
      } else if (letter >= 'a' && letter <= 'f') {
        value = value * 16 + (letter - 'a' + 10);
      } else {
        __builtin_trap();  // Not a constant expression: a mistyped GUID stops the build.
      }
    }
    return value;
  };
  // The starts 0, 9 and 14 step over the dashes at 8 and 13. The casts are needed because braces
  // reject narrowing from uint32_t.
  EFI_GUID guid{hex(0, 8), uint16_t(hex(9, 4)), uint16_t(hex(14, 4)), {}};
  // Bytes 0 and 1 stand at 19 and 21. From byte 2 the base is one higher to pass the dash at 23:
  // 20 + 4 = 24, and byte 7 ends the text at 34 and 35.
  for (int i = 0; i < 8; ++i) guid.Data4[i] = uint8_t(hex((i < 2 ? 19 : 20) + 2 * i, 2));
  return guid;
}

struct [[gnu::packed]] EFI_TIME {
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
  uint8_t Pad1;
  uint32_t Nanosecond;
  // Minutes between -1440 and 1440, or EFI_UNSPECIFIED_TIMEZONE when the time is local with no
  // known offset.
  int16_t TimeZone;
  uint8_t Daylight;
  uint8_t Pad2;
};
static_assert(sizeof(EFI_TIME) == 16);
inline constexpr int16_t EFI_UNSPECIFIED_TIMEZONE = 0x07FF;

// The top bit of the 64-bit status separates errors from success and warnings.
inline constexpr EFI_STATUS kErrorBit = EFI_STATUS{1} << 63;

// Warnings pass as not failed: EFI_WARN_DELETE_FAILURE is 2 and gives false, EFI_INVALID_PARAMETER
// is kErrorBit | 2 and gives true. Where a warning matters, compare with EFI_SUCCESS.
constexpr bool Failed(EFI_STATUS status) { return (status & kErrorBit) != 0; }

inline constexpr EFI_STATUS EFI_SUCCESS = 0;
inline constexpr EFI_STATUS EFI_LOAD_ERROR = kErrorBit | 1;
inline constexpr EFI_STATUS EFI_INVALID_PARAMETER = kErrorBit | 2;
inline constexpr EFI_STATUS EFI_UNSUPPORTED = kErrorBit | 3;
inline constexpr EFI_STATUS EFI_BAD_BUFFER_SIZE = kErrorBit | 4;
// Often an expected answer: the call has stored the size it needs, and the caller allocates and
// asks again.
inline constexpr EFI_STATUS EFI_BUFFER_TOO_SMALL = kErrorBit | 5;
inline constexpr EFI_STATUS EFI_NOT_READY = kErrorBit | 6;
inline constexpr EFI_STATUS EFI_DEVICE_ERROR = kErrorBit | 7;
inline constexpr EFI_STATUS EFI_WRITE_PROTECTED = kErrorBit | 8;
inline constexpr EFI_STATUS EFI_OUT_OF_RESOURCES = kErrorBit | 9;
inline constexpr EFI_STATUS EFI_VOLUME_CORRUPTED = kErrorBit | 10;
inline constexpr EFI_STATUS EFI_VOLUME_FULL = kErrorBit | 11;
inline constexpr EFI_STATUS EFI_NO_MEDIA = kErrorBit | 12;
inline constexpr EFI_STATUS EFI_MEDIA_CHANGED = kErrorBit | 13;
inline constexpr EFI_STATUS EFI_NOT_FOUND = kErrorBit | 14;
inline constexpr EFI_STATUS EFI_ACCESS_DENIED = kErrorBit | 15;
inline constexpr EFI_STATUS EFI_NO_RESPONSE = kErrorBit | 16;
inline constexpr EFI_STATUS EFI_NO_MAPPING = kErrorBit | 17;
inline constexpr EFI_STATUS EFI_TIMEOUT = kErrorBit | 18;
inline constexpr EFI_STATUS EFI_NOT_STARTED = kErrorBit | 19;
inline constexpr EFI_STATUS EFI_ALREADY_STARTED = kErrorBit | 20;
inline constexpr EFI_STATUS EFI_ABORTED = kErrorBit | 21;
inline constexpr EFI_STATUS EFI_ICMP_ERROR = kErrorBit | 22;
inline constexpr EFI_STATUS EFI_TFTP_ERROR = kErrorBit | 23;
inline constexpr EFI_STATUS EFI_PROTOCOL_ERROR = kErrorBit | 24;
inline constexpr EFI_STATUS EFI_INCOMPATIBLE_VERSION = kErrorBit | 25;
inline constexpr EFI_STATUS EFI_SECURITY_VIOLATION = kErrorBit | 26;
inline constexpr EFI_STATUS EFI_CRC_ERROR = kErrorBit | 27;
inline constexpr EFI_STATUS EFI_END_OF_MEDIA = kErrorBit | 28;
// The numbers are not consecutive: 29 and 30 are left out.
inline constexpr EFI_STATUS EFI_END_OF_FILE = kErrorBit | 31;
inline constexpr EFI_STATUS EFI_INVALID_LANGUAGE = kErrorBit | 32;
inline constexpr EFI_STATUS EFI_COMPROMISED_DATA = kErrorBit | 33;
// Warnings reuse the low numbers of errors, so a status printed or stored without its top bit
// becomes ambiguous: 1 could also be EFI_LOAD_ERROR.
inline constexpr EFI_STATUS EFI_WARN_UNKNOWN_GLYPH = 1;
inline constexpr EFI_STATUS EFI_WARN_DELETE_FAILURE = 2;
inline constexpr EFI_STATUS EFI_WARN_WRITE_FAILURE = 3;
inline constexpr EFI_STATUS EFI_WARN_BUFFER_TOO_SMALL = 4;

}  // namespace parlen
