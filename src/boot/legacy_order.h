// LegacyDevOrder: for each legacy boot option, one group that orders the devices of a BBS type.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "boot/load_option.h"
#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

inline constexpr std::u16string_view kLegacyDevOrderVariableName = u"LegacyDevOrder";
inline constexpr EFI_GUID kLegacyDevOrderVariableGuid =
    Guid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");

struct LegacyGroup {
  static constexpr size_t kHeadSize = 6;
  // An entry is a BBS index. NVRAM sets these bits for a disabled device; the cache holds the boot
  // marker instead.
  static constexpr uint16_t kDisabled = 0xFF00;

  static constexpr bool IsEnabled(uint16_t entry) { return (entry & kDisabled) == 0; }
  static constexpr uint16_t BbsIndex(uint16_t entry) { return entry & 0xFF; }

  size_t ByteSize() const { return kHeadSize + entries.size() * sizeof(uint16_t); }

  uint32_t bbs_type = 0;
  std::vector<uint16_t> entries;
};

// The group at a byte offset; nothing unless it lies whole inside `order`.
std::optional<LegacyGroup> LegacyGroupAt(ByteView order, size_t offset);
// An option's own group; nothing when it has none.
std::optional<LegacyGroup> LegacyGroupOf(const BootOptionRecord& option, ByteView order);
// All groups; nothing when one is corrupt.
std::optional<std::vector<LegacyGroup>> ParseLegacyGroups(ByteView order);
void AppendLegacyGroup(Bytes& order, const LegacyGroup& group);
// The variable as NVRAM holds it; empty when it is absent.
Bytes ReadStoredLegacyOrder();

// Turns the stored form into the cached one: disabled devices become the boot marker. Stops at a
// corrupt group.
void MarkDisabledLegacyDevices(MutableByteView order);

// Counts the legacy options that are not hidden. Null beyond the last.
const BootOptionRecord* LegacyOptionAt(size_t position);

// The option whose group the legacy-order page edits, or null. It is kept by number, so it outlives
// a reload.
BootOptionRecord* SelectedLegacyOption();
void SelectLegacyOption(const BootOptionRecord* option);

// The two below work on the selected option's group in the cached order; `offset` is an entry's
// byte offset in it. They give nothing when no option is selected or the offset is no entry of its
// group.
std::optional<uint16_t> GetLegacyOrderNeighbour(ByteView order, size_t offset, bool previous);
// The whole order after `value` (a device or the marker) was put there, so that every device stays
// in the group once.
std::optional<Bytes> SetLegacyOrderEntry(ByteView order, size_t offset, uint16_t value);

}  // namespace parlen
