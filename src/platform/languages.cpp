#include "platform/languages.h"

#include <vector>

#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "uefi/system_table.h"

namespace parlen {
namespace {

constexpr size_t kMaxLanguageLength = 39;
// In every string package, string 1 is the language's name for itself.
constexpr EFI_STRING_ID kLanguageNameId = 1;

struct PlatformLanguages {
  std::string current;
  std::string codes;  // what the table was built from
  std::vector<PlatformLanguage> table;
  std::vector<EFI_STRING_ID> name_ids;  // made when first asked for: a boot has no use for them
};

}  // namespace

std::string GetPlatformLang() {
  const auto code = ReadAsciiVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, kMaxLanguageLength + 1);
  if (code && !code->empty() && code->size() <= kMaxLanguageLength) return *code;
  return std::string(kDefaultLanguage);
}

std::string_view CurrentLanguage() {
  const std::string& current = State<PlatformLanguages>().current;
  if (current.empty()) RefreshPlatformLangCache();
  return current;
}

void RefreshPlatformLangCache() { State<PlatformLanguages>().current = GetPlatformLang(); }

void LoadLanguageTable() {
  std::string codes = ReadAsciiVariable(u"PlatformLangCodes", EFI_GLOBAL_VARIABLE).value_or("");
  if (SplitList(codes, ';').empty()) codes = GetPlatformLang();
  auto& languages = State<PlatformLanguages>();
  if (codes == languages.codes) return;
  languages.codes = codes;

  languages.table.clear();
  languages.name_ids.clear();
  for (const std::string_view code : SplitList(codes, ';')) {
    languages.table.push_back(
        {std::string(code), GetHiiString(OwnPackage(), kLanguageNameId, code)});
  }
}

std::span<const PlatformLanguage> LanguageTable() { return State<PlatformLanguages>().table; }

EFI_STRING_ID LanguageNameId(size_t row) {
  auto& languages = State<PlatformLanguages>();
  // The whole table is known before the first name is stored in all of its languages.
  if (languages.name_ids.empty()) {
    for (const PlatformLanguage& language : languages.table) {
      languages.name_ids.push_back(NewStringAllLanguages(OwnPackage(), language.name).value_or(0));
    }
  }
  return row < languages.name_ids.size() ? languages.name_ids[row] : 0;
}

std::optional<std::string_view> GetBestLanguage(std::string_view supported,
                                                std::initializer_list<std::string_view> requested) {
  const auto entries = SplitList(supported, ';');
  for (std::string_view tag : requested) {
    tag = tag.substr(0, tag.find(';'));
    while (!tag.empty()) {
      for (const std::string_view entry : entries) {
        if (entry.starts_with(tag)) return entry;
      }
      const size_t dash = tag.rfind('-');
      tag = tag.substr(0, dash == std::string_view::npos ? 0 : dash);
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> LibGetBestLanguage(
    std::string_view supported, std::initializer_list<std::string_view> requested) {
  const auto entries = SplitList(supported, ';');
  for (std::string_view tag : requested) {
    tag = tag.substr(0, tag.find(';'));
    const std::string_view primary = tag.substr(0, tag.find('-'));
    if (primary.empty()) continue;
    std::optional<std::string_view> relative;
    for (const std::string_view entry : entries) {
      if (entry.starts_with(tag)) return entry;
      if (entry.starts_with(primary)) relative = entry;
    }
    if (relative) return relative;
  }
  return std::nullopt;
}

}  // namespace parlen
