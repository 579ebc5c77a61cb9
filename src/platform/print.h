// Formatted print in the firmware's format language, with arguments that carry their own type.
//
//   %[0][width or *][l]C   where C is   d i x X p  number      c    character
//                                       s S a      text        g G  GUID        r  status name
//
// Numbers are cut to 32 bits unless `l` is given. Only numbers are padded. A conversion whose
// argument is missing, null or of another kind prints nothing, so a format may come from outside.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "uefi/types.h"

namespace parlen {

class PrintArgument {
 public:
  enum class Kind { kNumber, kUnicode, kAscii, kGuid };

  template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  PrintArgument(T value) : kind_(Kind::kNumber), number_(static_cast<uint64_t>(value)) {}
  PrintArgument(std::u16string_view text) : kind_(Kind::kUnicode), unicode_(text) {}
  PrintArgument(const char16_t* text) : kind_(Kind::kUnicode), unicode_(text ? text : u"") {}
  PrintArgument(std::string_view text) : kind_(Kind::kAscii), ascii_(text) {}
  PrintArgument(const char* text) : kind_(Kind::kAscii), ascii_(text ? text : "") {}
  PrintArgument(const EFI_GUID& guid) : kind_(Kind::kGuid), guid_(guid) {}

  Kind kind() const { return kind_; }
  uint64_t number() const { return number_; }
  std::u16string_view unicode() const { return unicode_; }
  std::string_view ascii() const { return ascii_; }
  const EFI_GUID& guid() const { return guid_; }

 private:
  Kind kind_;
  uint64_t number_ = 0;
  std::u16string_view unicode_;
  std::string_view ascii_;
  EFI_GUID guid_{};
};

std::u16string UnicodeVSPrint(std::u16string_view format,
                              std::initializer_list<PrintArgument> arguments);
std::string AsciiVSPrint(std::string_view format, std::initializer_list<PrintArgument> arguments);

// UnicodeSPrint(u"Boot%04X", number)
template <typename... Arguments>
std::u16string UnicodeSPrint(std::u16string_view format, const Arguments&... arguments) {
  return UnicodeVSPrint(format, {PrintArgument(arguments)...});
}

template <typename... Arguments>
std::string AsciiSPrint(std::string_view format, const Arguments&... arguments) {
  return AsciiVSPrint(format, {PrintArgument(arguments)...});
}

// "EFI_NOT_FOUND"; empty for a status without a name.
std::string_view GetStatusName(EFI_STATUS status);

}  // namespace parlen
