#include "virtual_board/machine_records.h"

#include <cpuid.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_path.h"
#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/usb_device.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "uefi/vendor/board_hardware.h"
#include "uefi/vendor/usb_host_info.h"

namespace parlen::virtual_board {
namespace {

constexpr uint8_t kUnifiedCache = 3;
constexpr size_t kMaxCaches = 8;
constexpr uint64_t kRescanPeriod = 5'000'000;  // 0.5 s, in 100 ns.

// What a device says of itself, read once for each USB I/O handle.
struct UsbFacts {
  EFI_HANDLE handle;
  uint16_t vendor;
  uint8_t kind;
  uint8_t sub_kind;
  std::string product;
};

struct MachineRecords {
  CpuInfoProtocol cpu_service{};
  CpuInfoRecord cpu{};
  std::array<char, 49> brand{};
  std::array<CpuCacheEntry, kMaxCaches + 1> caches{};
  UsbHostInfoProtocol usb_service{};
  std::unique_ptr<UsbHostData> usb = std::make_unique<UsbHostData>();
  std::vector<UsbControllerEntry> controllers;
  std::vector<UsbControllerEntry*> controller_list;
  std::vector<UsbFacts> facts;
  Event rescan;
};

MachineRecords& Records() { return State<MachineRecords>(); }

CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf = 0) {
  CpuidResult result{};
  __cpuid_count(leaf, subleaf, result.eax, result.ebx, result.ecx, result.edx);
  return result;
}

void ReadBrand(std::array<char, 49>& brand) {
  constexpr uint32_t kFirstBrandLeaf = 0x80000002;
  if (Cpuid(0x80000000).eax < kFirstBrandLeaf + 2) return;
  for (uint32_t part = 0; part < 3; ++part) {
    const CpuidResult r = Cpuid(kFirstBrandLeaf + part);
    std::memcpy(&brand[part * 16], &r, sizeof r);
  }
  // Brand strings are padded on the left.
  const auto first = std::find_if(brand.begin(), brand.end() - 1, [](char c) { return c != ' '; });
  std::rotate(brand.begin(), first, brand.end() - 1);
}

// The caches as the processor enumerates them: Intel's leaf 4, or else AMD's extended leaves.
void ReadCaches(std::array<CpuCacheEntry, kMaxCaches + 1>& caches) {
  size_t count = 0;
  const CpuidResult vendor = Cpuid(0);
  const bool intel = vendor.ebx == 0x756E6547 && vendor.eax >= 4;  // "Genu"
  if (intel) {
    for (uint32_t index = 0; count < kMaxCaches; ++index) {
      const CpuidResult r = Cpuid(4, index);
      const uint8_t type = r.eax & 0x1F;
      if (type == 0) break;
      const uint32_t bytes =
          ((r.ebx >> 22) + 1) * ((r.ebx >> 12 & 0x3FF) + 1) * ((r.ebx & 0xFFF) + 1) * (r.ecx + 1);
      caches[count++] = {.Valid = 1, .Type = type, .SizeKb = bytes / 1024};
    }
    return;
  }
  if (Cpuid(0x80000000).eax < 0x80000006) return;
  const CpuidResult l1 = Cpuid(0x80000005), l2 = Cpuid(0x80000006);
  caches[count++] = {.Valid = 1, .Type = 1, .SizeKb = l1.ecx >> 24};
  caches[count++] = {.Valid = 1, .Type = 2, .SizeKb = l1.edx >> 24};
  caches[count++] = {.Valid = 1, .Type = kUnifiedCache, .SizeKb = l2.ecx >> 16};
  if (l2.edx >> 18)
    caches[count++] = {.Valid = 1, .Type = kUnifiedCache, .SizeKb = (l2.edx >> 18) * 512};
}

// The time-stamp counter over 10 ms: the clock that the processor runs at.
uint32_t MeasureClockMhz() {
  const CpuidResult leaf = Cpuid(0);
  if (leaf.eax >= 0x16 && (Cpuid(0x16).eax & 0xFFFF) != 0) return Cpuid(0x16).eax & 0xFFFF;
  constexpr uint64_t kMicroseconds = 10'000;
  const uint64_t start = __builtin_ia32_rdtsc();
  BootServices().Stall(kMicroseconds);
  return static_cast<uint32_t>((__builtin_ia32_rdtsc() - start) / kMicroseconds);
}

EFI_STATUS EFIAPI GetCpuInfo(CpuInfoProtocol*, uint64_t processor, CpuInfoRecord** record) {
  if (!record) return EFI_INVALID_PARAMETER;
  if (processor != 0) return EFI_NOT_FOUND;
  CpuInfoRecord& cpu = Records().cpu;
  // Measured when first asked for, so that a boot that never asks loses no time to it.
  if (cpu.ClockMhz == 0) cpu.ClockMhz = MeasureClockMhz();
  *record = &cpu;
  return EFI_SUCCESS;
}

// The chain of USB ports from the controller to a device: its path's USB nodes.
struct UsbPlace {
  EFI_HANDLE handle;
  uint16_t controller_pci_id;
  std::vector<uint8_t> ports;  // Zero-based, as in the path.
};

std::optional<UsbPlace> PlaceOf(EFI_HANDLE handle) {
  const auto path = DevicePath::OfHandle(handle);
  if (!path) return std::nullopt;
  UsbPlace place{handle, 0, {}};
  for (const DevicePathNode& node : path->nodes()) {
    if (!node.Is(MESSAGING_DEVICE_PATH, MSG_USB_DP)) continue;
    if (const auto usb = node.As<USB_DEVICE_PATH>()) place.ports.push_back(usb->ParentPortNumber);
  }
  if (place.ports.empty()) return std::nullopt;
  // The controller is the PCI device that the path passes last.
  const auto controller = LocateDevice(EFI_PCI_IO_PROTOCOL::kGuid, *path);
  auto* pci = controller ? HandleProtocol<EFI_PCI_IO_PROTOCOL>(controller->handle) : nullptr;
  size_t segment = 0, bus = 0, device = 0, function = 0;
  if (!pci || Failed(pci->GetLocation(pci, &segment, &bus, &device, &function)))
    return std::nullopt;
  place.controller_pci_id = static_cast<uint16_t>(bus << 8 | device << 3 | function);
  return place;
}

uint8_t KindOf(const UsbDevice& device, uint8_t& sub_kind) {
  constexpr uint8_t kHid = 3, kMassStorage = 8, kHub = 9, kSmartCard = 0x0B;
  const auto interface = device.ReadInterface();
  const uint8_t device_class = device.descriptor().DeviceClass;
  const uint8_t usb_class = interface ? interface->InterfaceClass : device_class;
  sub_kind = 0;
  if (device_class == kHub || usb_class == kHub) return 3;
  if (usb_class == kMassStorage) return 4;
  if (usb_class == kSmartCard) return 5;
  if (usb_class == kHid && interface && interface->InterfaceProtocol == 1) return sub_kind = 1;
  if (usb_class == kHid && interface && interface->InterfaceProtocol == 2) return sub_kind = 2;
  // A tablet or another pointing device without the boot protocol still points.
  if (usb_class == kHid) return sub_kind = 2;
  return 6;
}

const UsbFacts* FactsOf(EFI_HANDLE handle) {
  auto& facts = Records().facts;
  for (const UsbFacts& known : facts) {
    if (known.handle == handle) return &known;
  }
  const auto device = UsbDevice::OfHandle(handle);
  if (!device) return nullptr;
  UsbFacts& added = facts.emplace_back(UsbFacts{handle, device->descriptor().IdVendor, 0, 0, {}});
  added.kind = KindOf(*device, added.sub_kind);
  for (const char16_t c : device->ReadString(device->descriptor().StrProduct)) {
    added.product.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return &added;
}

// Reads every USB device again. A device is known by its chain of ports, so the interfaces of one
// device give one record; hubs on the way are given records of their own.
void Rescan() {
  MachineRecords& records = Records();
  UsbHostData& data = *records.usb;
  data = {};
  records.controllers.clear();
  records.controller_list.clear();
  std::vector<UsbPlace> places;
  const std::vector<EFI_HANDLE> handles = LocateHandles(EFI_USB_IO_PROTOCOL::kGuid);
  // A handle of a device that was unplugged may come back for another one.
  std::erase_if(records.facts, [&](const UsbFacts& facts) {
    return std::find(handles.begin(), handles.end(), facts.handle) == handles.end();
  });
  for (EFI_HANDLE handle : handles) {
    if (auto place = PlaceOf(handle)) places.push_back(std::move(*place));
  }
  const auto controller_number = [&](uint16_t pci_id) {
    for (const auto& entry : records.controllers) {
      if (entry.PciId == pci_id) return entry.Number;
    }
    records.controllers.push_back({.Number = static_cast<uint8_t>(records.controllers.size() + 1),
                                   .Reserved = {},
                                   .PciId = pci_id});
    return records.controllers.back().Number;
  };
  struct Known {
    uint16_t controller;
    std::vector<uint8_t> ports;
  };
  std::vector<Known> known;
  const auto address_of = [&](uint16_t controller, const std::vector<uint8_t>& ports) -> int {
    for (size_t index = 0; index < known.size(); ++index) {
      if (known[index].controller == controller && known[index].ports == ports)
        return int(index) + 1;
    }
    return 0;
  };
  // Shorter chains first, so that a hub has its address before what hangs on it.
  std::sort(places.begin(), places.end(),
            [](const UsbPlace& a, const UsbPlace& b) { return a.ports.size() < b.ports.size(); });
  for (const UsbPlace& place : places) {
    for (size_t depth = 1; depth <= place.ports.size(); ++depth) {
      std::vector<uint8_t> chain(place.ports.begin(), place.ports.begin() + depth);
      if (address_of(place.controller_pci_id, chain) || known.size() >= kUsbDeviceRecords) continue;
      known.push_back({place.controller_pci_id, chain});
      UsbDeviceRecord& record = data.Devices[known.size()];
      record.Flags = UsbDeviceRecord::kInUse;
      record.Address = static_cast<uint8_t>(known.size());
      record.Controller = controller_number(place.controller_pci_id);
      record.Port = static_cast<uint8_t>(chain.back() + 1);
      chain.pop_back();
      record.ParentAddress = chain.empty()
                                 ? UsbDeviceRecord::kOnRootHub
                                 : static_cast<uint8_t>(address_of(place.controller_pci_id, chain));
      record.Kind = 3;  // A hub on the way, until its own handle says more.
      if (depth < place.ports.size()) continue;
      const UsbFacts* facts = FactsOf(place.handle);
      if (!facts) continue;
      record.VendorId = facts->vendor;
      record.Kind = facts->kind;
      record.SubKind = facts->sub_kind;
      facts->product.copy(record.Product, sizeof record.Product - 1);
    }
  }
  for (auto& entry : records.controllers) records.controller_list.push_back(&entry);
  data.Controllers = records.controller_list.data();
  data.ControllerCount = static_cast<uint8_t>(records.controller_list.size());
}

}  // namespace

void InstallMachineRecords() {
  MachineRecords& records = Records();
  ReadBrand(records.brand);
  ReadCaches(records.caches);
  records.cpu.BrandString = records.brand.data();
  records.cpu.Caches = records.caches.data();
  records.cpu_service.GetInfo = GetCpuInfo;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &records.cpu_service);

  Rescan();
  records.usb_service.Data = records.usb.get();
  handle = nullptr;
  InstallProtocol(handle, &records.usb_service);
  if (auto timer = CreateTimerEvent(TimerPeriodic, kRescanPeriod, Rescan)) {
    records.rescan = std::move(*timer);
  }
}

}  // namespace parlen::virtual_board
