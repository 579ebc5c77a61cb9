// A form driver's few bytes of storage, which only the firmware's config routing encodes and
// decodes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/hii_strings.h"
#include "uefi/hii.h"

namespace parlen {

// The object is itself the protocol that gets installed, so the pointer the firmware passes back
// leads straight to the bytes.
template <size_t kSize>
struct RoutedStore : EFI_HII_CONFIG_ACCESS_PROTOCOL {
  using Callback = decltype(EFI_HII_CONFIG_ACCESS_PROTOCOL::Callback);

  explicit RoutedStore(std::array<uint8_t, kSize> first, Callback callback = nullptr)
      : EFI_HII_CONFIG_ACCESS_PROTOCOL{Extract, Route, callback}, value(first) {}

  static EFI_STATUS EFIAPI Extract(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, const char16_t* request,
                                   const char16_t** progress, char16_t** results) {
    // The cast holds only if the protocol is the base of a RoutedStore of this same size; a copy
    // of the bare protocol has no bytes behind it.
    auto& value = static_cast<RoutedStore*>(self)->value;
    // The results come before the progress here, the reverse of this function's own parameters.
    return Hii().config_routing->BlockToConfig(Hii().config_routing, request, value.data(),
                                               value.size(), results, progress);
  }
  static EFI_STATUS EFIAPI Route(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, const char16_t* config,
                                 const char16_t** progress) {
    auto& value = static_cast<RoutedStore*>(self)->value;
    // The firmware reads the room from this variable and writes to it as well, so it cannot be
    // given value.size() directly.
    size_t size = value.size();
    return Hii().config_routing->ConfigToBlock(Hii().config_routing, config, value.data(), &size,
                                               progress);
  }

  std::array<uint8_t, kSize> value;
};

}  // namespace parlen
