// What the board browser calls the devices that it finds: makers by their USB and PCI ids, PCI
// functions by their class codes. Every name is constant; an unknown id gives the empty name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace parlen {

std::u16string_view GetUsbVendorName(uint16_t id);
std::u16string_view GetPciVendorName(uint16_t id);
// By the class dword of configuration offset 8: class, subclass and interface.
std::u16string_view GetPciClassName(uint32_t class_code);
// "Device", "Bridge" or "Controller", by the class byte.
std::u16string_view GetPciKindWord(uint32_t class_code);
// Of the USB host service's device kinds 1 to 6.
std::u16string_view GetUsbKindWord(uint8_t kind);

}  // namespace parlen
