#include "tools/support/contact_data.h"

#include <algorithm>
#include <span>

#include "platform/browser_data.h"
#include "platform/variables.h"

namespace parlen {
namespace {

std::u16string FromSlot(std::span<const char16_t> slot, size_t capacity) {
  const auto end = std::find(slot.begin(), slot.end(), u'\0');
  const size_t length = std::min<size_t>(end - slot.begin(), capacity);
  return std::u16string(slot.data(), length);
}

template <size_t N>
void ToSlot(char16_t (&slot)[N], std::u16string_view text) {
  std::fill(std::begin(slot), std::end(slot), u'\0');
  std::copy_n(text.begin(), std::min(text.size(), N - 1), slot);
}

}  // namespace

ContactDetails UnpackContactData(const RequestMailItemData& data, size_t field_capacity) {
  return {.name = FromSlot(data.name, field_capacity),
          .phone = FromSlot(data.phone, field_capacity),
          .country = FromSlot(data.country, field_capacity),
          .email = FromSlot(data.email, field_capacity),
          .serial = FromSlot(data.serial, field_capacity)};
}

RequestMailItemData PackContactData(const ContactDetails& details) {
  RequestMailItemData data;
  ToSlot(data.email, details.email);
  ToSlot(data.name, details.name);
  ToSlot(data.phone, details.phone);
  ToSlot(data.country, details.country);
  ToSlot(data.serial, details.serial);
  return data;
}

ContactDetails LoadMailContactData(size_t field_capacity) {
  std::optional<RequestMailItemData> data;
  if (const auto browser = GetBrowserData(RequestMailItemData::kName, RequestMailItemData::kGuid)) {
    data = Load<RequestMailItemData>(*browser);
  }
  if (!data) {
    data =
        ReadVariableAs<RequestMailItemData>(RequestMailItemData::kName, RequestMailItemData::kGuid);
  }
  return data ? UnpackContactData(*data, field_capacity) : ContactDetails{};
}

EFI_STATUS SaveMailContactData(const ContactDetails& details) {
  const RequestMailItemData data = PackContactData(details);
  SetBrowserData(RequestMailItemData::kName, RequestMailItemData::kGuid, BytesOf(data));
  return WriteVariable(RequestMailItemData::kName, RequestMailItemData::kGuid,
                       kStoredRuntimeVariable, BytesOf(data));
}

}  // namespace parlen
