#include "board/board_support.h"
#include "board/board_view/hotspots.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/string_ids.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// A disk port, as the port service found its disk; a pair of ports shows master and slave.
class StorageHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    service_ = LocateProtocol<PortInfoProtocol>();
    if (!service_) return EFI_NOT_FOUND;
    const auto bus = GetRootPortBus(LocatorBits(row_.locator1, 16, 8));
    const bool gpio_condition =
        LocatorBits(row_.locator2, 31, 1) && LocatorBits(row_.locator2, 32, 32) == 0;
    if (!bus || (gpio_condition && ReadGpioLevel(LocatorBits(row_.locator2, 16, 8)) !=
                                       LocatorBits(row_.locator2, 30, 1))) {
      return bus ? EFI_SUCCESS : bus.status();
    }
    uint8_t port = LocatorBits(row_.locator2, 0, 8);
    const uint8_t channel = LocatorBits(row_.locator2, 8, 8);
    pair_ = (port & 0x03) == 0x03;
    if (pair_) port &= 0xF0;
    const EFI_STATUS status = Find(*bus, channel, port, first_);
    present_ = !Failed(status);
    if (present_ && pair_) Find(*bus, channel, port + 1, second_);
    return status;
  }

  InfoLines Lines() override {
    if (pair_) {
      return {PairLine(u"%s Master:", Label(), first_), PairLine(u"%s Slave: ", Blank(), second_)};
    }
    if (!present_) {
      if (view().text_only()) return {};
      return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kStorageEmpty))};
    }
    return {UnicodeSPrint(u"%s %a", Label(), Model(first_))};
  }

 private:
  EFI_STATUS Find(uint8_t bus, uint8_t channel, uint8_t port, PortInfoEntry*& entry) const {
    return service_->Match(service_->count, service_->list, bus, LocatorBits(row_.locator1, 8, 8),
                           LocatorBits(row_.locator1, 0, 8), channel, port, &entry);
  }

  std::string Model(PortInfoEntry* entry) const {
    char* text = nullptr;
    if (!entry || Failed(service_->GetModel(entry, &text)) || !text) return {};
    std::string model(text);
    BootServices().FreePool(text);
    return model;
  }

  std::u16string PairLine(std::u16string_view head, std::u16string_view label,
                          PortInfoEntry* entry) const {
    const std::u16string start = UnicodeSPrint(head, label);
    if (!entry) return UnicodeSPrint(u"%s%s", start, GetOwnString(strings::kStorageEmpty));
    return UnicodeSPrint(u"%s%a", start, Model(entry));
  }

  PortInfoProtocol* service_ = nullptr;
  bool pair_ = false;
  PortInfoEntry* first_ = nullptr;
  PortInfoEntry* second_ = nullptr;
};

}  // namespace

std::unique_ptr<Hotspot> MakeStorageHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<StorageHotspot>(row, view);
}

}  // namespace parlen
