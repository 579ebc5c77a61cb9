/*
 * Shows the disk at a board port, or the master and slave of a port pair, with texts from the port
 * information service. Probe decodes the row's locators and keeps the service and the entries it
 * finds; Lines relies on these, so Probe has to run first. Each text is fetched from the service
 * again whenever the lines are built.
 */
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
    // The signal condition counts only when the upper half of the second locator is zero.
    const bool gpio_condition =
        LocatorBits(row_.locator2, 31, 1) && LocatorBits(row_.locator2, 32, 32) == 0;
    if (!bus || (gpio_condition && ReadGpioLevel(LocatorBits(row_.locator2, 16, 8)) !=
                                       LocatorBits(row_.locator2, 30, 1))) {
      // A signal at the other level is a success with nothing present: the row keeps its place and
      // shows as empty. Only a missing bus is passed on as a failure.
      return bus ? EFI_SUCCESS : bus.status();
    }
    uint8_t port = LocatorBits(row_.locator2, 0, 8);
    const uint8_t channel = LocatorBits(row_.locator2, 8, 8);
    // Both low bits set mark a pair. Port 0x13 becomes 0x10 for the master, and 0x11 is the slave.
    pair_ = (port & 0x03) == 0x03;
    if (pair_) port &= 0xF0;
    const EFI_STATUS status = Find(*bus, channel, port, first_);
    present_ = !Failed(status);
    // The slave is looked up only after the master is found, and its result does not change the
    // status.
    if (present_ && pair_) Find(*bus, channel, port + 1, second_);
    return status;
  }

  InfoLines Lines() override {
    if (pair_) {
      // The blank after "Slave:" makes both heads equally long, so the texts line up.
      return {PairLine(u"%s Master:", Label(), first_), PairLine(u"%s Slave: ", Blank(), second_)};
    }
    if (!present_) {
      // An empty single port leaves no line in the report; on the screen it is named as empty.
      if (view().text_only()) return {};
      return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kStorageEmpty))};
    }
    const auto text = [&](auto function) { return Text(function, first_); };
    const auto& service = *service_;
    // A packet device gets no size.
    std::u16string sizes =
        first_->packet ? UnicodeSPrint(u"%s Max. UDMA:%a, Max. Speed:%a", Blank(),
                                       text(service.GetTransferMode), text(service.GetMaxSpeed))
                       : UnicodeSPrint(u"%s Size:%a, Max. UDMA:%a, Max. Speed:%a", Blank(),
                                       text(service.GetSize), text(service.GetTransferMode),
                                       text(service.GetMaxSpeed));
    return {UnicodeSPrint(u"%s %a, SN:%a", Label(), text(service.GetModel),
                          text(service.GetSerialNumber)),
            std::move(sizes),
            UnicodeSPrint(u"%s S.M.A.R.T:%a", Blank(), text(service.GetSmartStatus))};
  }

 private:
  using TextFunction = EFI_STATUS(EFIAPI*)(PortInfoEntry*, char**);

  EFI_STATUS Find(uint8_t bus, uint8_t channel, uint8_t port, PortInfoEntry*& entry) const {
    return service_->Match(service_->count, service_->list, bus, LocatorBits(row_.locator1, 8, 8),
                           LocatorBits(row_.locator1, 0, 8), channel, port, &entry);
  }

  // A text of the port service, which the caller frees.
  static std::string Text(TextFunction function, PortInfoEntry* entry) {
    char* text = nullptr;
    // A missing entry or function, a failed call or a null text all give an empty string, so the
    // line is still printed, without that value.
    if (!entry || !function || Failed(function(entry, &text)) || !text) return {};
    // The copy must be made before the pool memory is freed.
    std::string copy(text);
    BootServices().FreePool(text);
    return copy;
  }

  // The head is itself a format whose one %s takes the label. Without an entry the service is not
  // touched, so this also works for an empty half of a pair.
  std::u16string PairLine(std::u16string_view head, std::u16string_view label,
                          PortInfoEntry* entry) const {
    const std::u16string start = UnicodeSPrint(head, label);
    if (!entry) return UnicodeSPrint(u"%s%s", start, GetOwnString(strings::kStorageEmpty));
    const auto& service = *service_;
    if (entry->packet) {
      return UnicodeSPrint(u"%s%a, SN:%a, UDMA:%a", start, Text(service.GetModel, entry),
                           Text(service.GetSerialNumber, entry),
                           Text(service.GetTransferMode, entry));
    }
    return UnicodeSPrint(u"%s%a, SN:%a, Size:%a, UDMA:%a", start, Text(service.GetModel, entry),
                         Text(service.GetSerialNumber, entry), Text(service.GetSize, entry),
                         Text(service.GetTransferMode, entry));
  }

  PortInfoProtocol* service_ = nullptr;
  bool pair_ = false;
  // Filled by the service's Match; this class does not free them.
  PortInfoEntry* first_ = nullptr;
  PortInfoEntry* second_ = nullptr;
};

}  // namespace

std::unique_ptr<Hotspot> MakeStorageHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<StorageHotspot>(row, view);
}

}  // namespace parlen
