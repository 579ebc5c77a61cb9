#include "post/sign_on.h"

#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform/volume_files.h"
#include "post/post_services.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

constexpr EFI_GUID kSignOnFileGuid = Guid("A59A0056-3341-44B5-9C9C-6D76F7673817");
constexpr EFI_GUID kSignOnSectionGuid = Guid("2EBE0275-6458-4AF9-91ED-D3F4EDB100AA");

// Two ASCII lines follow, of which the first is a format.
struct [[gnu::packed]] SignOnHead {
  EFI_GUID subtype;
  char marker[5];
  uint8_t version;
  uint16_t reserved;
};
static_assert(sizeof(SignOnHead) == 24);
constexpr std::string_view kMarker = "$SGN$";
constexpr uint8_t kOldestVersion = 2;

void PrintVersionLine(std::u16string_view format) {
  constexpr size_t kRoomForNumbers = 9;
  const std::u16string line =
      UnicodeSPrint(format, kVersionMajor, kVersionMinor, kVersionBuild, kBuildYear);
  PostMessage(line.substr(0, format.size() + kRoomForNumbers));
}

template <typename... Numbers>
bool FillInString(EFI_STRING_ID id, std::string_view language, Numbers... numbers) {
  const auto format = FindHiiString(OwnPackage(), id, language);
  return format && SetHiiString(OwnPackage(), id, language, UnicodeSPrint(*format, numbers...));
}

}  // namespace

void PrintSignOn() {
  const auto section = ReadFreeformSection(kSignOnFileGuid, kSignOnSectionGuid);
  if (!section) {
    const auto banner = FindHiiString(OwnPackage(), strings::kVersionBanner);
    if (banner) PrintVersionLine(*banner);
    return;
  }
  ByteReader in(section->bytes());
  const auto head = in.Read<SignOnHead>();
  if (!head || std::string_view(head->marker, sizeof(head->marker)) != kMarker ||
      head->version < kOldestVersion) {
    return;
  }
  if (const auto format = in.ReadTerminatedText<char>()) PrintVersionLine(AsciiToUnicode(*format));
  if (const auto second = in.ReadTerminatedText<char>()) PostMessage(AsciiToUnicode(*second));
}

void UpdateBannerStrings() {
  for (const PlatformLanguage& language : LanguageTable()) {
    if (!FillInString(strings::kVersionBanner, language.code, kVersionMajor, kVersionMinor,
                      kVersionBuild, kBuildYear) ||
        !FillInString(strings::kCopyrightBanner, language.code, kBuildYear)) {
      return;
    }
  }
}

}  // namespace parlen
