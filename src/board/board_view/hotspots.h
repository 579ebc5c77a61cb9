// The hotspot of each kind of board table row.
#pragma once

#include <memory>

#include "board/board_view/hotspot.h"

namespace parlen {

std::unique_ptr<Hotspot> MakeHotspot(const HotspotRow& row, HotspotView& view);

// The kinds, each in its own file.
std::unique_ptr<Hotspot> MakeAreaHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakePartHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakeDimmHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakeUsbHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakeCpuHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakeSioHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakePcieHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakeStorageHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakeAudioHotspot(const HotspotRow& row, HotspotView& view);
std::unique_ptr<Hotspot> MakeLanHotspot(const HotspotRow& row, HotspotView& view);

// A field of a row's locator.
constexpr uint64_t LocatorBits(uint64_t locator, unsigned first, unsigned count) {
  return locator >> first & ((uint64_t{1} << count) - 1);
}

// The chipset's board signals that some rows depend on: 0 or 1.
uint8_t ReadGpioLevel(uint8_t selector);

}  // namespace parlen
