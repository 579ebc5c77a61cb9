#include <algorithm>
#include <cstring>

#include "platform/ata_identity.h"
#include "platform/device_path.h"
#include "platform/module_state.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "uefi/vendor/storage_ports.h"
#include "virtual_board/board_services.h"
#include "virtual_board/chips/super_io.h"
#include "virtual_board/disk_details.h"

namespace parlen::virtual_board {
namespace {

// The SATA controller's port whose disk hangs behind the switched power rail SATA_PWR_1.
constexpr uint8_t kSataDevice = 31, kSataFunction = 2, kSwitchedPort = 2;

template <typename T>
T* NewPool(size_t count = 1) {
  void* buffer = nullptr;
  if (Failed(BootServices().AllocatePool(EfiBootServicesData, count * sizeof(T), &buffer)))
    return nullptr;
  return static_cast<T*>(std::memset(buffer, 0, count * sizeof(T)));
}

std::optional<PortInfoEntry> EntryOf(EFI_HANDLE handle) {
  auto* info = HandleProtocol<EFI_DISK_INFO_PROTOCOL>(handle);
  uint32_t port = 0, multiplier = 0;
  if (!info || !(info->Interface == EFI_DISK_INFO_AHCI_INTERFACE_GUID) ||
      Failed(info->WhichIde(info, &port, &multiplier)))
    return std::nullopt;
  const auto path = DevicePath::OfHandle(handle);
  const auto controller = path ? LocateDevice(EFI_PCI_IO_PROTOCOL::kGuid, *path) : std::nullopt;
  auto* pci = controller ? HandleProtocol<EFI_PCI_IO_PROTOCOL>(controller->handle) : nullptr;
  size_t segment = 0, bus = 0, device = 0, function = 0;
  if (!pci || Failed(pci->GetLocation(pci, &segment, &bus, &device, &function)))
    return std::nullopt;
  PortInfoEntry entry{};
  entry.bus = static_cast<uint8_t>(bus);
  entry.device = static_cast<uint8_t>(device);
  entry.function = static_cast<uint8_t>(function);
  entry.ahci_port = static_cast<uint8_t>(port);
  entry.ide_position = kNoPort;
  if (const auto identity = IdentifyAtaDrive(handle)) {
    entry.identity = *identity;
    std::string model = AtaText(identity->ModelName);
    while (!model.empty() && model.back() == ' ') model.pop_back();
    std::memcpy(entry.model, model.data(), std::min(model.size(), sizeof entry.model - 1));
    ProbeDiskDetails(controller->handle, *pci, port, multiplier, entry);
  }
  return entry;
}

bool PoweredOff(const PortInfoEntry& entry) {
  return entry.bus == 0 && entry.device == kSataDevice && entry.function == kSataFunction &&
         entry.ahci_port == kSwitchedPort && !SuperIo().DiskPowerOn();
}

EFI_STATUS EFIAPI Collect(uint32_t* count, PortInfoEntry*** list) {
  if (!count || !list) return EFI_INVALID_PARAMETER;
  std::vector<PortInfoEntry> found;
  for (const EFI_HANDLE handle : LocateHandles(EFI_DISK_INFO_PROTOCOL::kGuid)) {
    const auto entry = EntryOf(handle);
    if (entry && !PoweredOff(*entry)) found.push_back(*entry);
  }
  auto** entries = NewPool<PortInfoEntry*>(found.size() + 1);
  if (!entries) return EFI_OUT_OF_RESOURCES;
  for (size_t index = 0; index < found.size(); ++index) {
    entries[index] = NewPool<PortInfoEntry>();
    if (!entries[index]) return EFI_OUT_OF_RESOURCES;
    *entries[index] = found[index];
  }
  *count = static_cast<uint32_t>(found.size());
  *list = entries;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Match(uint32_t count, PortInfoEntry** list, uint8_t bus, uint8_t device,
                        uint8_t function, uint8_t ahci_port, uint8_t ide_position,
                        PortInfoEntry** found) {
  for (uint32_t index = 0; list && index < count; ++index) {
    PortInfoEntry* entry = list[index];
    if (!entry || entry->bus != bus || entry->device != device || entry->function != function)
      continue;
    if (ahci_port != kNoPort ? entry->ahci_port == ahci_port
                             : ide_position != kNoPort && entry->ide_position == ide_position) {
      if (found) *found = entry;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS PoolText(std::string_view text, char** copy) {
  *copy = NewPool<char>(text.size() + 1);
  if (!*copy) return EFI_OUT_OF_RESOURCES;
  std::memcpy(*copy, text.data(), text.size());
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetModel(PortInfoEntry* entry, char** model) {
  if (!entry || !model) return EFI_INVALID_PARAMETER;
  const char* end = std::find(entry->model, entry->model + sizeof entry->model - 1, '\0');
  return PoolText({entry->model, end}, model);
}

template <std::string (*kText)(const PortInfoEntry&)>
EFI_STATUS EFIAPI GetText(PortInfoEntry* entry, char** text) {
  if (!entry || !text) return EFI_INVALID_PARAMETER;
  return PoolText(kText(*entry), text);
}

void FreeList(uint32_t count, PortInfoEntry** list) {
  if (!list) return;
  for (uint32_t index = 0; index < count; ++index) {
    if (list[index]) BootServices().FreePool(list[index]);
  }
  BootServices().FreePool(list);
}

// The list that a user keeps in the service's own fields is the service's from then on.
struct PortService {
  PortInfoProtocol protocol{0,
                            nullptr,
                            Collect,
                            Match,
                            GetModel,
                            GetText<DiskSerialText>,
                            GetText<DiskSizeText>,
                            GetText<DiskTransferModeText>,
                            GetText<DiskSpeedText>,
                            GetText<DiskSmartText>};
  ~PortService() { FreeList(protocol.count, protocol.list); }
};

}  // namespace

void InstallPortInfo() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &State<PortService>().protocol);
}

}  // namespace parlen::virtual_board
