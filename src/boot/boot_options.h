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

inline constexpr EFI_GUID kBootManagerVariableGuid = {
    0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};
inline constexpr EFI_GUID kDriverManagerVariableGuid = {
    0xC0B4FB05, 0x15E5, 0x4588, {0x9F, 0xE9, 0xB3, 0xD3, 0x9C, 0x06, 0x77, 0x15}};
inline constexpr EFI_GUID kBootNowCountVariableGuid = {
    0x052E6EB0, 0xF240, 0x42C5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xC6, 0xB4}};
inline constexpr EFI_GUID kBootOrderChangedEventGuid = {
    0x1B6BC809, 0xC986, 0x4937, {0x93, 0x4F, 0x1E, 0xA5, 0x86, 0x22, 0xFE, 0x50}};

// Option numbers, as BootOrder and DriverOrder hold them. BytesOf() gives them back as bytes.
using OrderList = std::vector<uint16_t>;

// An odd last byte is left out.
OrderList ParseOrderList(ByteView bytes);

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
