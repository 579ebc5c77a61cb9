/*
 * Reads the GUID that follows a text's leading tag, and cuts an item's tag off the text meant for
 * reading.
 */
#include "ui/text_tags.h"

#include <algorithm>

#include "platform/text.h"

namespace parlen {
namespace {

constexpr size_t kGuidTextLength = 36;

// Needs at least 36 characters, which the caller checks: remove_prefix beyond the end is
// undefined.
EFI_GUID ParseGuidString(std::u16string_view text) {
  // Takes the digits of the next field, and the separator behind it if there is one.
  const auto take = [&text](size_t bytes, bool separated = true) {
    const uint64_t field = StrToNumber(text.substr(0, 2 * bytes), NumberBase::kHexadecimal);
    text.remove_prefix(2 * bytes + separated);
    return field;
  };
  EFI_GUID guid{};
  guid.Data1 = take(sizeof guid.Data1);
  guid.Data2 = take(sizeof guid.Data2);
  guid.Data3 = take(sizeof guid.Data3);
  // Only the separator behind the second byte is skipped (8-4-4-4-12), so exactly 36 characters
  // are used up.
  for (size_t i = 0; i < std::size(guid.Data4); ++i) guid.Data4[i] = take(1, /*separated=*/i == 1);
  return guid;
}

}  // namespace

std::optional<EFI_GUID> GuidAfterTag(std::u16string_view text, std::u16string_view tag) {
  if (!text.starts_with(tag) || text.size() < tag.size() + kGuidTextLength) return std::nullopt;
  return ParseGuidString(text.substr(tag.size()));
}

std::u16string_view WithoutItemTag(std::u16string_view text) {
  if (!text.starts_with(kItemTag)) return text;
  // A text may end right after the GUID, and substr throws when it starts beyond the end.
  return text.substr(std::min(kItemTag.size() + kGuidTextLength + 1, text.size()));
}

}  // namespace parlen
