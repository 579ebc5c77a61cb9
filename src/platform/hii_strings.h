// Strings of the HII database, ours and other drivers', in the platform's language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "uefi/hii.h"
#include "uefi/types.h"

namespace parlen {

struct HiiProtocols {
  EFI_HII_FONT_PROTOCOL* font = nullptr;
  EFI_HII_DATABASE_PROTOCOL* database = nullptr;
  EFI_HII_STRING_PROTOCOL* string = nullptr;
  EFI_HII_CONFIG_ROUTING_PROTOCOL* config_routing = nullptr;
};
// EFI_NOT_FOUND unless the firmware has all four.
EFI_STATUS LocateHiiProtocols();
// Null members are protocols that the firmware does not have.
const HiiProtocols& Hii();

// The driver's own string package; null until the entry has registered it.
EFI_HII_HANDLE OwnHiiHandle();
void SetOwnHiiHandle(EFI_HII_HANDLE handle);
// Stands for the own package wherever a handle is expected.
inline EFI_HII_HANDLE OwnPackage() { return reinterpret_cast<EFI_HII_HANDLE>(~uintptr_t{0}); }

// The string in `language` (the current one when empty), else in the nearest that has it.
std::optional<std::u16string> FindHiiString(EFI_HII_HANDLE package, EFI_STRING_ID id,
                                            std::string_view language = {});
// The same, with the empty text for a string that does not exist.
std::u16string GetHiiString(EFI_HII_HANDLE package, EFI_STRING_ID id,
                            std::string_view language = {});
inline std::u16string GetOwnString(EFI_STRING_ID id) { return GetHiiString(OwnPackage(), id); }

// Stores the text in the package's language nearest to `language`. Id 0 asks for a new string.
std::optional<EFI_STRING_ID> SetHiiString(EFI_HII_HANDLE package, EFI_STRING_ID id,
                                          std::string_view language, std::u16string_view text);
// A new string that reads the same in every language of the language table.
std::optional<EFI_STRING_ID> NewStringAllLanguages(EFI_HII_HANDLE package,
                                                   std::u16string_view text);
// Replaces a string in every language of the package, so that ids can be used again.
bool SetStringAllLanguages(EFI_HII_HANDLE package, EFI_STRING_ID id, std::u16string_view text);

// "en-US;de-DE"
std::optional<std::string> GetPackageLanguages(EFI_HII_HANDLE package);

}  // namespace parlen
