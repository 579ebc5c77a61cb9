// The platform's languages, and the rules for choosing among a package's.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "uefi/hii.h"

namespace parlen {

inline constexpr std::string_view kDefaultLanguage = "en-US";

// PlatformLang as NVRAM holds it now; the default language when it is absent or too long.
std::string GetPlatformLang();
// The language of string lookups: PlatformLang as it was at the first lookup or the last refresh.
std::string_view CurrentLanguage();
// Call after PlatformLang was written.
void RefreshPlatformLangCache();

struct PlatformLanguage {
  std::string code;
  std::u16string name;  // the language's own name for itself
};
// Builds the table from PlatformLangCodes. Cheap when that has not changed.
void LoadLanguageTable();
std::span<const PlatformLanguage> LanguageTable();
// The name of the table's row in the own package, the same in every language; 0 past the end.
EFI_STRING_ID LanguageNameId(size_t row);

// Both return an entry of the ';'-separated `supported` list.
// For storing: a tag that no entry starts with is shortened at its last '-' and tried again.
std::optional<std::string_view> GetBestLanguage(std::string_view supported,
                                                std::initializer_list<std::string_view> requested);
// For fetching: the first entry that starts with the tag, else the last of the same primary tag.
std::optional<std::string_view> LibGetBestLanguage(
    std::string_view supported, std::initializer_list<std::string_view> requested);

}  // namespace parlen
