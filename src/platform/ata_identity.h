// What an ATA drive says about itself.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/device_path.h"
#include "uefi/storage.h"

namespace parlen {

// Nothing for other drives: a USB disk has disk information too, but cannot identify itself.
std::optional<ATA_IDENTIFY_DATA> IdentifyAtaDrive(EFI_HANDLE drive);
// Of the drive that the path leads to, or through.
std::optional<ATA_IDENTIFY_DATA> IdentifyAtaDriveOnPath(const DevicePath& path);

// The drive's size in bytes, by its sector count and logical sector size; 0 for a packet device.
uint64_t AtaCapacity(const ATA_IDENTIFY_DATA& identity);

// A text field of that data with the two characters of each word in reading order, still padded.
std::string AtaText(std::span<const char> field);

}  // namespace parlen
