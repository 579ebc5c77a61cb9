#include "platform/print.h"

#include <algorithm>
#include <span>

#include "platform/text.h"

namespace parlen {
namespace {

using Kind = PrintArgument::Kind;

// No screen is wider; the limit keeps a foreign format from using up the pool.
constexpr uint64_t kMaxWidth = 1024;

// clang-format off
constexpr const char* kErrorNames[] = {
    "", "EFI_LOAD_ERROR", "EFI_INVALID_PARAMETER", "EFI_UNSUPPORTED", "EFI_BAD_BUFFER_SIZE",
    "EFI_BUFFER_TOO_SMALL", "EFI_NOT_READY", "EFI_DEVICE_ERROR", "EFI_WRITE_PROTECTED",
    "EFI_OUT_OF_RESOURCES", "EFI_VOLUME_CORRUPTED", "EFI_VOLUME_FULL", "EFI_NO_MEDIA",
    "EFI_MEDIA_CHANGED", "EFI_NOT_FOUND", "EFI_ACCESS_DENIED", "EFI_NO_RESPONSE", "EFI_NO_MAPPING",
    "EFI_TIMEOUT", "EFI_NOT_STARTED", "EFI_ALREADY_STARTED", "EFI_ABORTED", "EFI_ICMP_ERROR",
    "EFI_TFTP_ERROR", "EFI_PROTOCOL_ERROR", "EFI_INCOMPATIBLE_VERSION", "EFI_SECURITY_VIOLATION",
    "EFI_CRC_ERROR", "EFI_END_OF_MEDIA", "EFI_UNDEFINED_29", "EFI_UNDEFINED_30"};
constexpr const char* kOemErrorNames[] = {"", "EFI_DBE_EOF", "EFI_DBE_BOF"};
constexpr const char* kPiErrorNames[] = {
    "EFI_INTERRUPT_PENDING", "EFI_REQUEST_UNLOAD_IMAGE", "EFI_NOT_AVAILABLE_YET"};
constexpr const char* kWarningNames[] = {
    "", "EFI_WARN_UNKNOWN_GLYPH", "EFI_WARN_DELETE_FAILURE", "EFI_WARN_WRITE_FAILURE",
    "EFI_WARN_BUFFER_TOO_SMALL"};
constexpr const char* kPiWarningNames[] = {
    "EFI_WARN_INTERRUPT_SOURCE_PENDING", "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"};
// clang-format on

constexpr uint64_t kErrorClass = uint64_t{1} << 63;
constexpr uint64_t kOemClass = uint64_t{1} << 62;
constexpr uint64_t kPiClass = uint64_t{1} << 61;

std::span<const char* const> NamesOfClass(EFI_STATUS status) {
  if (!(status & kErrorClass)) {
    if (status & kPiClass) return kPiWarningNames;
    return kWarningNames;
  }
  if (status & kPiClass) return kPiErrorNames;
  if (status & kOemClass) return kOemErrorNames;
  return kErrorNames;
}

struct Conversion {
  char16_t letter = 0;
  char16_t pad = u' ';
  uint64_t width = 0;
  bool is_64_bit = false;
};

std::u16string FormatNumber(uint64_t value, const Conversion& conversion) {
  const bool decimal = conversion.letter == u'd' || conversion.letter == u'i';
  if (!conversion.is_64_bit && conversion.letter != u'p') {
    value = decimal ? static_cast<uint64_t>(static_cast<int32_t>(value)) : value & UINT32_MAX;
  }
  const bool negative = decimal && static_cast<int64_t>(value) < 0;
  if (negative) value = 0 - value;

  const char16_t* const digits =
      conversion.letter == u'x' ? u"0123456789abcdef" : u"0123456789ABCDEF";
  const unsigned base = decimal ? 10 : 16;
  std::u16string text;
  do {
    text += digits[value % base];
    value /= base;
  } while (value != 0);
  if (negative) text += u'-';
  // Even zeros go in front of the sign.
  if (text.size() < conversion.width) text.resize(conversion.width, conversion.pad);
  std::reverse(text.begin(), text.end());
  return text;
}

std::u16string FormatGuid(const EFI_GUID& guid) {
  const uint8_t* const b = guid.Data4;
  return UnicodeSPrint(u"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2,
                       guid.Data3, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}

std::u16string FormatStatus(EFI_STATUS status) {
  const std::string_view name = GetStatusName(status);
  return name.empty() ? UnicodeSPrint(u"Status Code(%X)", status) : AsciiToUnicode(name);
}

std::u16string Convert(const Conversion& conversion, const PrintArgument& argument) {
  switch (conversion.letter) {
    case u's':
    case u'S':
    case u'a':
      if (argument.kind() == Kind::kAscii) return AsciiToUnicode(argument.ascii());
      return std::u16string(argument.unicode());
    case u'g':
    case u'G': {
      if (argument.kind() != Kind::kGuid) return {};
      const std::u16string text = FormatGuid(argument.guid());
      return conversion.letter == u'G' ? ToUpperAscii(text) : text;
    }
    default:
      if (argument.kind() != Kind::kNumber) return {};
      if (conversion.letter == u'c') return {static_cast<char16_t>(argument.number())};
      if (conversion.letter == u'r') return FormatStatus(argument.number());
      return FormatNumber(argument.number(), conversion);
  }
}

class Printer {
 public:
  Printer(std::u16string_view format, std::span<const PrintArgument> arguments)
      : format_(format), arguments_(arguments) {}

  std::u16string Run() {
    std::u16string text;
    while (!format_.empty()) {
      if (!Skip(u'%') || format_.starts_with(u'%')) {
        text += Take();
        continue;
      }
      const Conversion conversion = ReadConversion();
      if (std::u16string_view(u"sSacgGrdixXp").find(conversion.letter) == std::u16string::npos) {
        if (conversion.letter != 0) text += conversion.letter;
      } else if (const PrintArgument* argument = NextArgument()) {
        text += Convert(conversion, *argument);
      }
    }
    return text;
  }

 private:
  char16_t Take() {
    if (format_.empty()) return 0;
    const char16_t c = format_.front();
    format_.remove_prefix(1);
    return c;
  }

  bool Skip(char16_t c) { return format_.starts_with(c) && Take(); }

  const PrintArgument* NextArgument() {
    return used_ < arguments_.size() ? &arguments_[used_++] : nullptr;
  }

  Conversion ReadConversion() {
    Conversion conversion;
    if (Skip(u'0')) conversion.pad = u'0';
    if (Skip(u'*')) {
      const PrintArgument* width = NextArgument();
      if (width) conversion.width = std::min(width->number(), kMaxWidth);
    } else {
      while (!format_.empty() && IsDigit(format_.front())) {
        conversion.width = std::min(conversion.width * 10 + (Take() - u'0'), kMaxWidth);
      }
    }
    conversion.is_64_bit = Skip(u'l');
    conversion.letter = Take();
    return conversion;
  }

  std::u16string_view format_;
  std::span<const PrintArgument> arguments_;
  size_t used_ = 0;
};

}  // namespace

std::u16string UnicodeVSPrint(std::u16string_view format,
                              std::initializer_list<PrintArgument> arguments) {
  return Printer(format, arguments).Run();
}

// Widening and narrowing again gives every byte back, so one engine serves both widths.
std::string AsciiVSPrint(std::string_view format, std::initializer_list<PrintArgument> arguments) {
  return UnicodeToAscii(UnicodeVSPrint(AsciiToUnicode(format), arguments));
}

std::string_view GetStatusName(EFI_STATUS status) {
  if (status == EFI_SUCCESS) return "EFI_SUCCESS";
  const auto names = NamesOfClass(status);
  const uint64_t index = status & ~(kErrorClass | kOemClass | kPiClass);
  return index < names.size() ? names[index] : "";
}

}  // namespace parlen
