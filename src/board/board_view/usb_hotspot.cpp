/*
 * Finds the USB device at a board port by searching the host's device records, and shows its
 * vendor, kind and product. A row carries two locators; Match tests each record against one of
 * them by controller, port number, hub depth and, if asked, the port further up. Probe only tells
 * whether a device matches now, while due ticks in HandleAction store the device that Lines
 * prints. All hotspots share one looked-up pointer to the host data, and the records behind it are
 * read afresh at each search.
 */
#include <algorithm>
#include <optional>

#include "board/board_support.h"
#include "board/board_view/device_names.h"
#include "board/board_view/hotspots.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/usb_host_info.h"

namespace parlen {
namespace {

// A port: two acceptable port numbers on the parent, the tier (hubs between the root hub and the
// device), the host controller, and optionally two acceptable ports of the hub on the root hub.
struct PortLocator {
  // Low bits 0x0843 mean port 3 or port 2 at tier 2: 0x0843 & 31 = 3, 0x0843 >> 5 & 31 = 2, 0x0843
  // >> 10 = 2.
  explicit PortLocator(uint64_t bits) : bits(bits) {}
  uint8_t port_a() const { return LocatorBits(bits, 0, 5); }
  uint8_t port_b() const { return LocatorBits(bits, 5, 5); }
  uint8_t tier() const { return LocatorBits(bits, 10, 4); }
  uint8_t controller() const { return LocatorBits(bits, 16, 8); }  // device << 3 | function
  uint8_t slot_code() const { return LocatorBits(bits, 24, 8); }
  // Any bit of the upper half turns the check on, the top bit included.
  bool checks_upstream() const { return LocatorBits(bits, 32, 32) != 0; }
  uint8_t upstream_a() const { return LocatorBits(bits, 32, 5); }
  uint8_t upstream_b() const { return LocatorBits(bits, 37, 5); }
  bool upstream_below_top() const { return bits >> 63; }

  uint64_t bits;
};

struct UsbHostState {
  bool looked_up = false;
  const UsbHostData* data = nullptr;
};

const UsbHostData* HostData() {
  UsbHostState& state = State<UsbHostState>();
  // The flag is set before the search, so the service is looked for once, and a failure is
  // remembered as null.
  if (!std::exchange(state.looked_up, true)) {
    if (auto* service = LocateProtocol<UsbHostInfoProtocol>()) state.data = service->Data;
  }
  return state.data;
}

const UsbDeviceRecord* FindByAddress(const UsbHostData& data, uint8_t address) {
  // Records are numbered from 1 up to and including kUsbDeviceRecords; element 0 is not searched.
  for (size_t index = 1; index <= kUsbDeviceRecords; ++index) {
    if (data.Devices[index].Address == address) return &data.Devices[index];
  }
  return nullptr;
}

// Every walk up the parents stops after as many steps as there are records, so that a cycle of
// parents cannot hold the machine.
uint8_t HubDepth(const UsbHostData& data, const UsbDeviceRecord& device) {
  uint8_t depth = 0;
  const UsbDeviceRecord* record = &device;
  for (size_t step = 0; step < kUsbDeviceRecords; ++step) {
    // A device directly on the root hub has depth 0, one behind a single hub depth 1.
    if (record->ParentAddress & UsbDeviceRecord::kOnRootHub) return depth;
    record = FindByAddress(data, record->ParentAddress);
    // With the parent's record missing, the hubs counted so far are the answer.
    if (!record) return depth;
    ++depth;
  }
  return depth;
}

// Take a device on hub B, B on port 2 of hub A, and A on root port 9: the result is 9, or 2 with
// below_top. With a single hub, below_top gives the device's own port. 0 means that the device
// sits on the root hub itself or that the chain does not reach it.
uint8_t UpstreamPort(const UsbHostData& data, const UsbDeviceRecord& device, bool below_top) {
  if (device.ParentAddress & UsbDeviceRecord::kOnRootHub) return 0;
  const UsbDeviceRecord* previous = &device;
  const UsbDeviceRecord* record = FindByAddress(data, device.ParentAddress);
  for (size_t step = 0; record && step < kUsbDeviceRecords; ++step) {
    if (record->ParentAddress & UsbDeviceRecord::kOnRootHub) {
      return below_top ? previous->Port : record->Port;
    }
    previous = record;
    record = FindByAddress(data, record->ParentAddress);
  }
  return 0;
}

bool OnController(const UsbHostData& data, const UsbDeviceRecord& device, uint16_t pci_id) {
  if (!data.Controllers) return false;
  for (size_t index = 0; index < data.ControllerCount; ++index) {
    const UsbControllerEntry* entry = data.Controllers[index];
    // The first entry with the device's controller number decides.
    if (entry && entry->Number == device.Controller) return entry->PciId == pci_id;
  }
  return false;
}

struct FoundDevice {
  uint16_t vendor;
  uint8_t kind;
  // A view into the host's device record, not a copy.
  std::string_view product;
};

class UsbHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    const auto bus = GetRootPortBus(PortLocator(row_.locator1).slot_code());
    if (!bus) return bus.status();
    return Find() ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    if (!action.is_tick()) return Hotspot::HandleAction(action);
    if (!PollDue(action)) return EFI_UNSUPPORTED;
    found_ = Find();
    // found_ is renewed at every due poll, but only a change between present and absent is
    // consumed, which draws the screen again.
    if (found_.has_value() == present_) return EFI_UNSUPPORTED;
    present_ = found_.has_value();
    return EFI_SUCCESS;
  }

  InfoLines Lines() override {
    if (!present_ || !found_) {
      return {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kUsbEmpty))};
    }
    return {UnicodeSPrint(u"%s %s %s", Label(), GetUsbVendorName(found_->vendor),
                          GetUsbKindWord(found_->kind)),
            UnicodeSPrint(u"  %a", found_->product)};
  }

 private:
  std::optional<FoundDevice> Find() const {
    // The second locator is tried only when the first finds nothing.
    auto found = Match(PortLocator(row_.locator1));
    return found ? found : Match(PortLocator(row_.locator2));
  }

  // Of the devices at the port, the one of the lowest kind: a hub before what hangs on it.
  static std::optional<FoundDevice> Match(PortLocator port) {
    const UsbHostData* data = HostData();
    const auto bus = GetRootPortBus(port.slot_code());
    if (!data || !bus) return std::nullopt;
    // Bus in the high byte, device and function in the low one: bus 0, device 20, function 0 is
    // 0x00A0.
    const uint16_t pci_id = static_cast<uint16_t>(*bus << 8 | port.controller());
    std::optional<FoundDevice> best;
    uint8_t lowest = UINT8_MAX;
    for (size_t index = 1; index <= kUsbDeviceRecords; ++index) {
      const UsbDeviceRecord& device = data->Devices[index];
      if (!(device.Flags & UsbDeviceRecord::kInUse) || !OnController(*data, device, pci_id) ||
          (device.Port != port.port_a() && device.Port != port.port_b()) ||
          HubDepth(*data, device) != port.tier()) {
        continue;
      }
      if (port.checks_upstream()) {
        const uint8_t upstream = UpstreamPort(*data, device, port.upstream_below_top());
        if (upstream != port.upstream_a() && upstream != port.upstream_b()) continue;
      }
      // Testing best first lets in a first match of any kind, even 255. Of equal kinds the earlier
      // record stays.
      if (best && device.Kind >= lowest) continue;
      lowest = device.Kind;
      // Kinds 1 and 2 are reported by their subkind, though the ranking above uses the main kind.
      const uint8_t kind = device.Kind == 1 || device.Kind == 2 ? device.SubKind : device.Kind;
      // The search is bounded by the array, so a name that fills it without a terminator is taken
      // whole.
      const char* end = std::find(std::begin(device.Product), std::end(device.Product), '\0');
      best = FoundDevice{device.VendorId, kind, std::string_view(device.Product, end)};
    }
    return best;
  }

  std::optional<FoundDevice> found_;
};

}  // namespace

std::unique_ptr<Hotspot> MakeUsbHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<UsbHotspot>(row, view);
}

}  // namespace parlen
