#include "board/board_view/hotspots.h"
#include "board/board_view/spd_reader.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

// A memory slot: the module's size, maker and timings from its SPD EEPROM.
class DimmHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    const auto spd = ReadModuleSpd(LocatorBits(row_.locator1, 0, 8));
    present_ = static_cast<bool>(spd);
    if (spd) module_ = DecodeSpd(*spd);
    return EFI_SUCCESS;
  }

  InfoLines Lines() override {
    if (!present_) {
      if (view().text_only()) return {};
      return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kDimmEmpty))};
    }
    const std::u16string_view maker = ManufacturerName(module_.manufacturer);
    if (!module_.ddr4) return {UntrustedLine(maker)};
    const Ddr4Module& module = *module_.ddr4;
    const Ddr4Timings& jedec = module.jedec;
    if (jedec.clock_mhz == 0) {
      return {UnicodeSPrint(u"%s %s %dMB", Label(), maker, module.size_mb)};
    }
    InfoLines lines = {UnicodeSPrint(u"%s %s %dMB %dMHz (DDR4-%d) %d-%d-%d-%d", Label(), maker,
                                     module.size_mb, jedec.clock_mhz, jedec.data_rate, jedec.cl,
                                     jedec.rcd, jedec.rp, jedec.ras)};
    if (module.xmp1.clock_mhz != 0) lines[1] = ProfileLine(1, module, module.xmp1);
    const Ddr4Timings& xmp2 = module.xmp2;
    if (xmp2.clock_mhz != 0 && (xmp2.cl || xmp2.rcd || xmp2.rp || xmp2.ras)) {
      lines[2] = ProfileLine(2, module, xmp2);
    }
    return lines;
  }

 private:
  // A module whose EEPROM is not a sound DDR4 one: only that it is there, and its maker.
  std::u16string UntrustedLine(std::u16string_view maker) const {
    while (maker.ends_with(u' ')) maker.remove_suffix(1);
    if (maker.empty()) return Label();
    return UnicodeSPrint(u"%s %s", Label(), maker);
  }

  std::u16string ProfileLine(int profile, const Ddr4Module& module,
                             const Ddr4Timings& timings) const {
    return UnicodeSPrint(u"%s XMP%d.%d %s %d: %dMHz (DDR4-%d) %d-%d-%d-%d", Blank(),
                         module.xmp_version >> 4, module.xmp_version & 0x0F,
                         GetOwnString(strings::kXmpProfile), profile, timings.clock_mhz,
                         timings.data_rate, timings.cl, timings.rcd, timings.rp, timings.ras);
  }

  SpdModule module_;
};

}  // namespace

std::unique_ptr<Hotspot> MakeDimmHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<DimmHotspot>(row, view);
}

}  // namespace parlen
