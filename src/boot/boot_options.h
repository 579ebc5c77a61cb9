// The machine's boot and driver options, and the orders in which they stand.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "boot/load_option.h"
#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

inline constexpr EFI_GUID kBootManagerVariableGuid = Guid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2");
inline constexpr EFI_GUID kDriverManagerVariableGuid = Guid("C0B4FB05-15E5-4588-9FE9-B3D39C067715");
inline constexpr EFI_GUID kBootNowCountVariableGuid = Guid("052E6EB0-F240-42C5-8309-45874545C6B4");
inline constexpr EFI_GUID kBootOrderChangedEventGuid = Guid("1B6BC809-C986-4937-934F-1EA58622FE50");

// Option numbers, as BootOrder and DriverOrder hold them. ElementBytes() gives them back as bytes.
using OrderList = std::vector<uint16_t>;

// An odd last byte is left out.
inline OrderList ParseOrderList(ByteView bytes) { return LoadArray<uint16_t>(bytes); }

enum class OptionKind { kBoot, kDriver };

// All options of one kind, in the order in which the variable store lists them.
struct OptionList {
  BootOptionRecord* Find(uint16_t number);
  const BootOptionRecord* Find(uint16_t number) const;
  // "Boot0001" or "Driver0001", and "BootOrder" or "DriverOrder".
  std::u16string VariableName(uint16_t number) const;
  const char16_t* OrderVariableName() const;
  // The order variable as NVRAM holds it; empty when it is absent.
  OrderList ReadStoredOrder() const;

  OptionKind kind = OptionKind::kBoot;
  std::vector<BootOptionRecord> records;
  // The highest number that no option uses. In a cached order it stands for a disabled entry.
  uint16_t marker = 0xFFFF;
  // Every option of the machine is here. Until then nobody may rewrite the order from this list.
  bool complete = false;
};

OptionList& BootOptions();
OptionList& DriverOptions();
inline BootOptionRecord* FindBootOption(uint16_t number) { return BootOptions().Find(number); }
inline BootOptionRecord* FindDriverOption(uint16_t number) { return DriverOptions().Find(number); }

// Reads all Boot####, Driver#### and Key#### variables, then rewrites BootOrder, DriverOrder and
// LegacyDevOrder so that they list every option once. The caller refreshes its cached copies of the
// three.
EFI_STATUS LoadBootOptions();

// The stored order with every option once: active ones first, then inactive ones, hidden ones last.
OrderList RebuildOrder(const OptionList& options, const OrderList& stored);

// The cached order after setup put `value` (an option or the marker) at `position`: a swap, an
// enabling or a disabling. A position outside the list changes nothing.
OrderList SetOrderEntry(const OptionList& options, OrderList order, size_t position,
                        uint16_t value);
inline OrderList SetBootOrderEntry(const OrderList& order, size_t position, uint16_t value) {
  return SetOrderEntry(BootOptions(), order, position, value);
}
inline OrderList SetDriverOrderEntry(const OrderList& order, size_t position, uint16_t value) {
  return SetOrderEntry(DriverOptions(), order, position, value);
}

}  // namespace parlen
