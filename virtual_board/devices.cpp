#include "virtual_board/devices.h"

#include <algorithm>
#include <span>

#include "boot/load_option.h"
#include "boot/numbered_variables.h"
#include "platform/device_path.h"
#include "platform/events.h"
#include "platform/variables.h"
#include "uefi/console.h"
#include "uefi/driver_model.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

// The machine's firmware makes its ACPI tables when this group is signalled.
constexpr EFI_GUID kRootBridgesConnectedGuid = Guid("24A2D66F-EEDD-4086-9042-F26E4797EE69");

bool StartImageAt(const EFI_DEVICE_PATH_PROTOCOL* path) {
  EFI_HANDLE image = nullptr;
  const EFI_STATUS status =
      BootServices().LoadImage(false, ImageHandle(), path, nullptr, 0, &image);
  if (status == EFI_SECURITY_VIOLATION) BootServices().UnloadImage(image);
  return !Failed(status) && !Failed(BootServices().StartImage(image, nullptr, nullptr));
}

void StartDeferredImages() {
  for (EFI_HANDLE handle : LocateHandles(EFI_DEFERRED_IMAGE_LOAD_PROTOCOL::kGuid)) {
    auto* deferred = HandleProtocol<EFI_DEFERRED_IMAGE_LOAD_PROTOCOL>(handle);
    for (size_t index = 0; deferred; ++index) {
      const EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
      void* image = nullptr;
      size_t size = 0;
      bool boot_option = false;
      if (Failed(deferred->GetImageInfo(deferred, index, &path, &image, &size, &boot_option))) {
        break;
      }
      StartImageAt(path);
    }
  }
}

// The keyboard controller and the serial port get their drivers only behind a bridge that decodes.
// The first attempt to connect it leaves its decoding off, whatever it was before.
void ConnectIsaBridges() {
  constexpr uint32_t kCommandRegister = 0x04;
  constexpr uint32_t kClassRegister = 0x0A;
  constexpr uint16_t kIsaBridgeClass = 0x0601;
  constexpr uint16_t kDecodePortsAndMemory = 0x0003;
  for (EFI_HANDLE handle : LocateHandles(EFI_PCI_IO_PROTOCOL::kGuid)) {
    auto* pci = HandleProtocol<EFI_PCI_IO_PROTOCOL>(handle);
    uint16_t device_class = 0;
    if (pci) pci->Pci.Read(pci, EfiPciIoWidthUint16, kClassRegister, 1, &device_class);
    if (device_class != kIsaBridgeClass) continue;
    uint16_t command = 0;
    pci->Pci.Read(pci, EfiPciIoWidthUint16, kCommandRegister, 1, &command);
    command |= kDecodePortsAndMemory;
    pci->Pci.Write(pci, EfiPciIoWidthUint16, kCommandRegister, 1, &command);
    BootServices().ConnectController(handle, nullptr, nullptr, true);
  }
}

// The child controllers that drivers made of the handle's, and theirs in turn.
void AddDescendants(EFI_HANDLE controller, std::vector<EFI_HANDLE>& into) {
  EFI_GUID** protocols = nullptr;
  size_t protocol_count = 0;
  if (Failed(BootServices().ProtocolsPerHandle(controller, &protocols, &protocol_count))) return;
  const PoolPtr<EFI_GUID*> protocols_owner(protocols);
  for (const EFI_GUID* protocol : std::span(protocols, protocol_count)) {
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
    size_t count = 0;
    if (Failed(BootServices().OpenProtocolInformation(controller, protocol, &entries, &count)))
      continue;
    const PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> entries_owner(entries);
    for (const auto& open : std::span(entries, count)) {
      if ((open.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) &&
          std::find(into.begin(), into.end(), open.ControllerHandle) == into.end()) {
        into.push_back(open.ControllerHandle);
        AddDescendants(open.ControllerHandle, into);
      }
    }
  }
}

// Drivers start on controllers, and a device path names each. A recursive connection connects
// the controllers that drivers make, in turn; connecting those again, as a pass over every handle
// did, cost a boot a quarter of a second and started nothing.
void ConnectAll() {
  std::vector<EFI_HANDLE> connected;
  for (EFI_HANDLE handle : LocateHandles(EFI_DEVICE_PATH_PROTOCOL::kGuid)) {
    if (std::find(connected.begin(), connected.end(), handle) != connected.end()) continue;
    BootServices().ConnectController(handle, nullptr, nullptr, true);
    AddDescendants(handle, connected);
  }
}

// Lists the devices that have the protocol in a console variable, as one path of many instances.
// Returns the devices when the variable had to be changed, else none.
std::vector<EFI_HANDLE> ListConsoles(std::u16string_view name, const EFI_GUID& protocol) {
  std::vector<EFI_HANDLE> devices;
  Bytes paths;
  for (EFI_HANDLE handle : LocateHandles(protocol)) {
    const auto path = DevicePath::OfHandle(handle);
    if (!path) continue;
    if (!paths.empty()) {
      Store(paths, paths.size() - sizeof(EFI_DEVICE_PATH_PROTOCOL),
            EFI_DEVICE_PATH_PROTOCOL{END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE,
                                     sizeof(EFI_DEVICE_PATH_PROTOCOL)});
    }
    Append(paths, path->bytes());
    devices.push_back(handle);
  }
  const auto stored = ReadVariable(name, EFI_GLOBAL_VARIABLE);
  if (paths.empty() || (stored && stored->data == paths)) return {};
  WriteVariable(name, EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable, paths);
  return devices;
}

}  // namespace

void FinishPlatformStart() {
  for (EFI_HANDLE bridge : LocateHandles(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::kGuid)) {
    BootServices().ConnectController(bridge, nullptr, nullptr, false);
  }
  SignalEventGroup(kRootBridgesConnectedGuid);
  SignalEventGroup(EFI_END_OF_DXE_EVENT_GROUP_GUID);
  EFI_HANDLE handle = nullptr;
  BootServices().InstallProtocolInterface(&handle, &EFI_DXE_SMM_READY_TO_LOCK_PROTOCOL_GUID,
                                          EFI_NATIVE_INTERFACE, nullptr);
  StartDeferredImages();
}

void ConnectAllWithConsoles() {
  ConnectAll();
  ConnectIsaBridges();
  // The firmware takes a device into the system console only once a variable names it.
  const auto inputs = ListConsoles(u"ConIn", EFI_SIMPLE_TEXT_INPUT_PROTOCOL::kGuid);
  const auto outputs = ListConsoles(u"ConOut", EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::kGuid);
  for (const auto& devices : {inputs, outputs}) {
    for (EFI_HANDLE device : devices) {
      BootServices().ConnectController(device, nullptr, nullptr, true);
    }
  }
}

void StartOptionalDrivers() {
  const auto order = ReadVariable(u"DriverOrder", EFI_GLOBAL_VARIABLE);
  if (!order) return;
  bool started = false;
  for (const uint16_t number : LoadArray<uint16_t>(order->data)) {
    const auto variable =
        ReadVariable(NumberedVariableName(u"Driver", number), EFI_GLOBAL_VARIABLE);
    const auto option = variable ? ParseLoadOption(number, variable->data) : std::nullopt;
    if (option && option->IsActive()) started |= StartImageAt(option->device_path.get());
  }
  if (started) ConnectAll();
}

}  // namespace parlen::virtual_board
