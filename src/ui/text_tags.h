// The tags with which a form's text names a picture: a keyword, followed by a GUID in registry
// form.
#pragma once

#include <optional>
#include <string_view>

#include "uefi/types.h"

namespace parlen {

// The whole text stands for the picture in that file.
inline constexpr std::u16string_view kPictureTag = u"FFSGUID:";
// In front of a help text, with one separator after the GUID: chooses the item's icon.
inline constexpr std::u16string_view kItemTag = u"HLVGUID:";

// Nothing unless the text starts with the tag and is long enough for a GUID.
std::optional<EFI_GUID> GuidAfterTag(std::u16string_view text, std::u16string_view tag);
// The part of a help text that is for reading.
std::u16string_view WithoutItemTag(std::u16string_view text);

}  // namespace parlen
