// Ties the legacy boot options to the legacy BIOS's device table, and sets the devices' boot
// priorities.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "boot/load_option.h"
#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

// Gives each legacy option its group and devices, and rewrites LegacyDevOrder and BootOrder to
// match.
void BuildLegacyDevices();

// The groups of `source` in the order of BootOrder; the options' group offsets then refer to the
// result. Nothing, and no change, when the groups cannot be told.
std::optional<Bytes> SortLegacyDevOrder(ByteView source);

// The device path of a BBS entry's device, with its end node, as DisabledDevs lists it; empty when
// it has none.
Bytes LegacyDevicePath(uint16_t bbs_index);

// Before an option is booted by number. `order` is the rest of BootOrder from that option on, or
// empty.
void SetBbsPrioritiesForBoot(const BootOptionRecord& option, std::span<const uint16_t> order);

// Before a menu entry is booted: puts one of the option's devices first, or else its whole group in
// `cached_order`.
EFI_STATUS BootLegacyOption(const BootOptionRecord& option, std::optional<size_t> device,
                            ByteView cached_order);

}  // namespace parlen
