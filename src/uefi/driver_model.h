// The protocols by which drivers name their devices and report their health, and PCI access.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct EFI_DRIVER_BINDING_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("18A031AB-B443-4D1A-A5C0-0C09261E9F71");

  void* Supported;
  void* Start;
  void* Stop;
  uint32_t Version;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE DriverBindingHandle;
};

struct EFI_COMPONENT_NAME2_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14");

  EFI_STATUS(EFIAPI* GetDriverName)(EFI_COMPONENT_NAME2_PROTOCOL* This, const char* Language,
                                    const char16_t** DriverName);
  EFI_STATUS(EFIAPI* GetControllerName)(EFI_COMPONENT_NAME2_PROTOCOL* This,
                                        EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                        const char* Language, const char16_t** ControllerName);
  const char* SupportedLanguages;
};

// The older form has the same operations, with three-letter language codes.
struct EFI_COMPONENT_NAME_PROTOCOL : EFI_COMPONENT_NAME2_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("107A772C-D5E1-11D4-9A46-0090273FC14D");
};

enum EFI_DRIVER_HEALTH_STATUS : uint32_t {
  EfiDriverHealthStatusHealthy,
  EfiDriverHealthStatusRepairRequired,
  EfiDriverHealthStatusConfigurationRequired,
  EfiDriverHealthStatusFailed,
  EfiDriverHealthStatusReconnectRequired,
  EfiDriverHealthStatusRebootRequired,
};

struct EFI_DRIVER_HEALTH_HII_MESSAGE {
  EFI_HII_HANDLE HiiHandle;
  EFI_STRING_ID StringId;
  uint64_t MessageCode;
};

using EFI_DRIVER_HEALTH_REPAIR_NOTIFY = EFI_STATUS(EFIAPI*)(size_t Value, size_t Limit);

struct EFI_DRIVER_HEALTH_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("2A534210-9280-41D8-AE79-CADA01A2B127");

  EFI_STATUS(EFIAPI* GetHealthStatus)(EFI_DRIVER_HEALTH_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                                      EFI_HANDLE ChildHandle,
                                      EFI_DRIVER_HEALTH_STATUS* HealthStatus,
                                      EFI_DRIVER_HEALTH_HII_MESSAGE** MessageList,
                                      EFI_HII_HANDLE* FormHiiHandle);
  EFI_STATUS(EFIAPI* Repair)(EFI_DRIVER_HEALTH_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                             EFI_HANDLE ChildHandle, EFI_DRIVER_HEALTH_REPAIR_NOTIFY RepairNotify);
};

enum EFI_PCI_IO_PROTOCOL_WIDTH : uint32_t {
  EfiPciIoWidthUint8,
  EfiPciIoWidthUint16,
  EfiPciIoWidthUint32,
};

struct EFI_PCI_IO_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("4CF5B200-68B8-4CA5-9EEC-B23E3F50029A");

  struct Access {
    EFI_STATUS(EFIAPI* Read)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_WIDTH Width,
                             uint32_t Offset, size_t Count, void* Buffer);
    EFI_STATUS(EFIAPI* Write)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_WIDTH Width,
                              uint32_t Offset, size_t Count, void* Buffer);
  };

  struct BarAccess {
    EFI_STATUS(EFIAPI* Read)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_WIDTH Width,
                             uint8_t BarIndex, uint64_t Offset, size_t Count, void* Buffer);
    void* Write;
  };

  void* PollServices[2];
  BarAccess Mem;
  void* IoServices[2];
  Access Pci;
  void* DmaServices[6];
  EFI_STATUS(EFIAPI* GetLocation)(EFI_PCI_IO_PROTOCOL* This, size_t* SegmentNumber,
                                  size_t* BusNumber, size_t* DeviceNumber, size_t* FunctionNumber);
};

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("2F707EBB-4A1A-11D4-9A38-0090273FC14D");

  using Transfer = EFI_STATUS(EFIAPI*)(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* This,
                                       EFI_PCI_IO_PROTOCOL_WIDTH Width, uint64_t Address,
                                       size_t Count, void* Buffer);

  EFI_HANDLE ParentHandle;
  void* MemoryAndPortServices[6];
  struct {
    Transfer Read;
    Transfer Write;
  } Pci;
};

}  // namespace parlen
