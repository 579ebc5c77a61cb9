// The system table with its boot, runtime and DXE services.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Describes the tables through which an image calls the firmware. EFI_SYSTEM_TABLE is the root: it
// points to the boot and runtime services and to an array of configuration tables, where
// DXE_SERVICES_TABLE_GUID leads to the DXE services. Callers reach functions by their offset, so
// members must keep their order and number, and unused ones stay as void* slots. Boot services end
// with a successful ExitBootServices, while runtime services outlast it. The types declared ahead
// are used here only through pointers and can stay incomplete, which spares this header their
// includes.
struct EFI_DEVICE_PATH_PROTOCOL;
struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL;
struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

// HeaderSize covers the whole table, not just this header. CRC32 is computed over that many bytes
// with the field itself taken as 0, so replacing a pointer in a table calls for a new checksum.
struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};

// Code at a higher level interrupts code at a lower one, and notifications at or below the current
// level wait until it drops.
inline constexpr EFI_TPL TPL_APPLICATION = 4;
inline constexpr EFI_TPL TPL_CALLBACK = 8;
inline constexpr EFI_TPL TPL_NOTIFY = 16;
inline constexpr EFI_TPL TPL_HIGH_LEVEL = 31;

// Bits to combine: EVT_TIMER | EVT_NOTIFY_SIGNAL is 0x80000200, a timer whose function runs when
// it fires. With EVT_NOTIFY_WAIT the function runs when someone waits for the event or checks it.
inline constexpr uint32_t EVT_TIMER = 0x80000000;
inline constexpr uint32_t EVT_NOTIFY_WAIT = 0x100;
inline constexpr uint32_t EVT_NOTIFY_SIGNAL = 0x200;

using EFI_EVENT_NOTIFY = void(EFIAPI*)(EFI_EVENT Event, void* Context);

enum EFI_TIMER_DELAY : uint32_t { TimerCancel, TimerPeriodic, TimerRelative };
// Decides what AllocatePages reads from *Memory: nothing, the highest address allowed, or the
// exact address wanted.
enum EFI_ALLOCATE_TYPE : uint32_t { AllocateAnyPages, AllocateMaxAddress, AllocateAddress };
enum EFI_INTERFACE_TYPE : uint32_t { EFI_NATIVE_INTERFACE };
// Decides which arguments of a search count: none, the SearchKey from RegisterProtocolNotify, or
// the Protocol.
enum EFI_LOCATE_SEARCH_TYPE : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };
enum EFI_RESET_TYPE : uint32_t {
  EfiResetCold,
  EfiResetWarm,
  EfiResetShutdown,
  EfiResetPlatformSpecific  // its data: a terminated text, then the GUID of the reset
};

// The values follow from the order, which makes EfiConventionalMemory 7; a type inserted in
// between would renumber those after it.
enum EFI_MEMORY_TYPE : uint32_t {
  EfiReservedMemoryType,
  EfiLoaderCode,
  EfiLoaderData,
  EfiBootServicesCode,
  EfiBootServicesData,
  EfiRuntimeServicesCode,
  EfiRuntimeServicesData,
  EfiConventionalMemory,
  EfiUnusableMemory,
  EfiACPIReclaimMemory,
  EfiACPIMemoryNVS,
  EfiMemoryMappedIO,
  EfiMemoryMappedIOPortSpace,
};

// The unit of AllocatePages and of memory descriptors. Sizes round up: 10000 bytes need 3 pages.
inline constexpr size_t EFI_PAGE_SIZE = 4096;

// Step through a memory map by the DescriptorSize that GetMemoryMap returns, not by sizeof, since
// firmware may use longer descriptors.
struct EFI_MEMORY_DESCRIPTOR {
  EFI_MEMORY_TYPE Type;
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  uint64_t VirtualStart;
  uint64_t NumberOfPages;
  uint64_t Attribute;
};

inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL = 0x01;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_GET_PROTOCOL = 0x02;
// Asks only whether the handle has the protocol; no interface is returned.
inline constexpr uint32_t EFI_OPEN_PROTOCOL_TEST_PROTOCOL = 0x04;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER = 0x08;
// May be joined with EFI_OPEN_PROTOCOL_EXCLUSIVE, which first asks other drivers to let go of the
// protocol.
inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_DRIVER = 0x10;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_EXCLUSIVE = 0x20;

struct EFI_OPEN_PROTOCOL_INFORMATION_ENTRY {
  EFI_HANDLE AgentHandle;
  EFI_HANDLE ControllerHandle;
  uint32_t Attributes;
  uint32_t OpenCount;
};

struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;
  // Returns the previous level, which has to go back to RestoreTPL. NewTpl must not be below the
  // current level.
  EFI_TPL(EFIAPI* RaiseTPL)(EFI_TPL NewTpl);
  void(EFIAPI* RestoreTPL)(EFI_TPL OldTpl);
  EFI_STATUS(EFIAPI* AllocatePages)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType,
                                    size_t Pages, EFI_PHYSICAL_ADDRESS* Memory);
  EFI_STATUS(EFIAPI* FreePages)(EFI_PHYSICAL_ADDRESS Memory, size_t Pages);
  // Call it first for the size, then with a buffer. Allocating that buffer can itself add
  // descriptors, so leave room for a few more. MapKey names this state of the map and goes stale
  // with the next change.
  EFI_STATUS(EFIAPI* GetMemoryMap)(size_t* MemoryMapSize, EFI_MEMORY_DESCRIPTOR* MemoryMap,
                                   size_t* MapKey, size_t* DescriptorSize,
                                   uint32_t* DescriptorVersion);
  // Pool memory goes back through FreePool; pages go back through FreePages with their count.
  EFI_STATUS(EFIAPI* AllocatePool)(EFI_MEMORY_TYPE PoolType, size_t Size, void** Buffer);
  EFI_STATUS(EFIAPI* FreePool)(void* Buffer);
  EFI_STATUS(EFIAPI* CreateEvent)(uint32_t Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                  void* NotifyContext, EFI_EVENT* Event);
  // TriggerTime is in units of 100 ns: one second is 10000000.
  EFI_STATUS(EFIAPI* SetTimer)(EFI_EVENT Event, EFI_TIMER_DELAY Type, uint64_t TriggerTime);
  // Allowed only at TPL_APPLICATION. Index receives the position of the signalled event in the
  // array.
  EFI_STATUS(EFIAPI* WaitForEvent)(size_t NumberOfEvents, const EFI_EVENT* Event, size_t* Index);
  EFI_STATUS(EFIAPI* SignalEvent)(EFI_EVENT Event);
  EFI_STATUS(EFIAPI* CloseEvent)(EFI_EVENT Event);
  // Does not block: EFI_NOT_READY means not signalled yet. Success also clears the signal.
  EFI_STATUS(EFIAPI* CheckEvent)(EFI_EVENT Event);
  // A null *Handle makes a new handle and stores it there, so initialise the variable before the
  // call.
  EFI_STATUS(EFIAPI* InstallProtocolInterface)(EFI_HANDLE* Handle, const EFI_GUID* Protocol,
                                               EFI_INTERFACE_TYPE InterfaceType, void* Interface);
  EFI_STATUS(EFIAPI* ReinstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                                 void* OldInterface, void* NewInterface);
  EFI_STATUS(EFIAPI* UninstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                                 void* Interface);
  EFI_STATUS(EFIAPI* HandleProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface);
  void* Reserved;
  // The event reports installations from now on. Interfaces already present must be looked up
  // separately, or they are missed.
  EFI_STATUS(EFIAPI* RegisterProtocolNotify)(const EFI_GUID* Protocol, EFI_EVENT Event,
                                             void** Registration);
  // BufferSize is in bytes, whereas LocateHandleBuffer counts handles.
  EFI_STATUS(EFIAPI* LocateHandle)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol,
                                   void* SearchKey, size_t* BufferSize, EFI_HANDLE* Buffer);
  // Moves *DevicePath on to the part that the found device does not cover, so pass a copy of the
  // pointer if the start is still needed.
  EFI_STATUS(EFIAPI* LocateDevicePath)(const EFI_GUID* Protocol,
                                       const EFI_DEVICE_PATH_PROTOCOL** DevicePath,
                                       EFI_HANDLE* Device);
  // A null Table removes the entry with this GUID.
  EFI_STATUS(EFIAPI* InstallConfigurationTable)(const EFI_GUID* Guid, void* Table);
  // With a null SourceBuffer the image is read from DevicePath. After EFI_SECURITY_VIOLATION the
  // image handle exists all the same and needs UnloadImage.
  EFI_STATUS(EFIAPI* LoadImage)(bool BootPolicy, EFI_HANDLE ParentImageHandle,
                                const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                const void* SourceBuffer, size_t SourceSize,
                                EFI_HANDLE* ImageHandle);
  // Returns when the image exits. ExitData, if set, is a pool buffer for the caller to free.
  EFI_STATUS(EFIAPI* StartImage)(EFI_HANDLE ImageHandle, size_t* ExitDataSize, char16_t** ExitData);
  EFI_STATUS(EFIAPI* Exit)(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, size_t ExitDataSize,
                           char16_t* ExitData);
  EFI_STATUS(EFIAPI* UnloadImage)(EFI_HANDLE ImageHandle);
  // Fails if the map has changed since MapKey was obtained; fetch the map again and retry, with no
  // allocation in between.
  EFI_STATUS(EFIAPI* ExitBootServices)(EFI_HANDLE ImageHandle, size_t MapKey);
  EFI_STATUS(EFIAPI* GetNextMonotonicCount)(uint64_t* Count);
  EFI_STATUS(EFIAPI* Stall)(size_t Microseconds);
  // Timeout is in seconds, and 0 turns the watchdog off.
  EFI_STATUS(EFIAPI* SetWatchdogTimer)(size_t Timeout, uint64_t WatchdogCode, size_t DataSize,
                                       const char16_t* WatchdogData);
  // DriverImageHandle is a list of handles ended by a null one, not a pointer to a single handle;
  // null leaves the choice to the firmware.
  EFI_STATUS(EFIAPI* ConnectController)(EFI_HANDLE ControllerHandle, EFI_HANDLE* DriverImageHandle,
                                        const EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath,
                                        bool Recursive);
  // A null DriverImageHandle means all drivers of the controller, a null ChildHandle all of its
  // children.
  EFI_STATUS(EFIAPI* DisconnectController)(EFI_HANDLE ControllerHandle,
                                           EFI_HANDLE DriverImageHandle, EFI_HANDLE ChildHandle);
  EFI_STATUS(EFIAPI* OpenProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface,
                                   EFI_HANDLE AgentHandle, EFI_HANDLE ControllerHandle,
                                   uint32_t Attributes);
  EFI_STATUS(EFIAPI* CloseProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                    EFI_HANDLE AgentHandle, EFI_HANDLE ControllerHandle);
  EFI_STATUS(EFIAPI* OpenProtocolInformation)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                              EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** EntryBuffer,
                                              size_t* EntryCount);
  // The caller frees the array but not the GUIDs it points to, which belong to the firmware.
  EFI_STATUS(EFIAPI* ProtocolsPerHandle)(EFI_HANDLE Handle, EFI_GUID*** ProtocolBuffer,
                                         size_t* ProtocolBufferCount);
  // Allocates the array itself, so no size query is needed; the caller frees it with FreePool.
  EFI_STATUS(EFIAPI* LocateHandleBuffer)(EFI_LOCATE_SEARCH_TYPE SearchType,
                                         const EFI_GUID* Protocol, void* SearchKey,
                                         size_t* NoHandles, EFI_HANDLE** Buffer);
  EFI_STATUS(EFIAPI* LocateProtocol)(const EFI_GUID* Protocol, void* Registration,
                                     void** Interface);
  // Takes pairs of GUID pointer and interface, ended by a null pointer. Write nullptr: a plain 0
  // is passed as a 32-bit int. If one pair fails, those already installed are removed again.
  EFI_STATUS(EFIAPI* InstallMultipleProtocolInterfaces)(EFI_HANDLE* Handle, ...);
  EFI_STATUS(EFIAPI* UninstallMultipleProtocolInterfaces)(EFI_HANDLE Handle, ...);
  EFI_STATUS(EFIAPI* CalculateCrc32)(const void* Data, size_t DataSize, uint32_t* Crc32);
  void(EFIAPI* CopyMem)(void* Destination, const void* Source, size_t Length);
  // Size comes before Value, the reverse of memset.
  void(EFIAPI* SetMem)(void* Buffer, size_t Size, uint8_t Value);
  // Signalling one event of an EventGroup signals the whole group.
  EFI_STATUS(EFIAPI* CreateEventEx)(uint32_t Type, EFI_TPL NotifyTpl,
                                    EFI_EVENT_NOTIFY NotifyFunction, const void* NotifyContext,
                                    const EFI_GUID* EventGroup, EFI_EVENT* Event);
};
// A 24-byte header and 44 slots of 8 bytes; a lost or extra slot stops the build, a swapped pair
// does not.
static_assert(sizeof(EFI_BOOT_SERVICES) == 376);

inline constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 0x01;
inline constexpr uint32_t EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x02;
// Needs EFI_VARIABLE_BOOTSERVICE_ACCESS set as well.
inline constexpr uint32_t EFI_VARIABLE_RUNTIME_ACCESS = 0x04;

struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER Hdr;
  EFI_STATUS(EFIAPI* GetTime)(EFI_TIME* Time, void* Capabilities);
  EFI_STATUS(EFIAPI* SetTime)(const EFI_TIME* Time);
  EFI_STATUS(EFIAPI* GetWakeupTime)(bool* Enabled, bool* Pending, EFI_TIME* Time);
  EFI_STATUS(EFIAPI* SetWakeupTime)(bool Enable, const EFI_TIME* Time);
  void* SetVirtualAddressMap;
  void* ConvertPointer;
  EFI_STATUS(EFIAPI* GetVariable)(const char16_t* VariableName, const EFI_GUID* VendorGuid,
                                  uint32_t* Attributes, size_t* DataSize, void* Data);
  // Start with an empty name, then pass back each name and GUID to get the next, until
  // EFI_NOT_FOUND. VariableNameSize is in bytes and is overwritten, so restore it to the buffer's
  // size each time.
  EFI_STATUS(EFIAPI* GetNextVariableName)(size_t* VariableNameSize, char16_t* VariableName,
                                          EFI_GUID* VendorGuid);
  // A DataSize of 0 deletes the variable. An existing variable must be written with the attributes
  // it already has.
  EFI_STATUS(EFIAPI* SetVariable)(const char16_t* VariableName, const EFI_GUID* VendorGuid,
                                  uint32_t Attributes, size_t DataSize, const void* Data);
  void* GetNextHighMonotonicCount;
  void(EFIAPI* ResetSystem)(EFI_RESET_TYPE ResetType, EFI_STATUS ResetStatus, size_t DataSize,
                            const void* ResetData);
  void* UpdateCapsule;
  void* QueryCapsuleCapabilities;
  EFI_STATUS(EFIAPI* QueryVariableInfo)(uint32_t Attributes, uint64_t* MaximumVariableStorageSize,
                                        uint64_t* RemainingVariableStorageSize,
                                        uint64_t* MaximumVariableSize);
};
static_assert(sizeof(EFI_RUNTIME_SERVICES) == 136);

struct EFI_DXE_SERVICES {
  EFI_TABLE_HEADER Hdr;
  // Stands for 13 consecutive function slots, which puts Dispatch at byte 24 + 13 * 8 = 128.
  void* MemoryAndIoSpaceServices[13];
  // Runs drivers that have been found but not yet started; EFI_NOT_FOUND means there were none to
  // run.
  EFI_STATUS(EFIAPI* Dispatch)();
  void* Schedule;
  void* Trust;
  // Makes a volume held in memory known to the firmware; its drivers wait for the next Dispatch.
  EFI_STATUS(EFIAPI* ProcessFirmwareVolume)(const void* FirmwareVolumeHeader, size_t Size,
                                            EFI_HANDLE* FirmwareVolumeHandle);
};

struct EFI_CONFIGURATION_TABLE {
  EFI_GUID VendorGuid;
  void* VendorTable;
};

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER Hdr;
  const char16_t* FirmwareVendor;
  uint32_t FirmwareRevision;
  EFI_HANDLE ConsoleInHandle;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* ConIn;
  EFI_HANDLE ConsoleOutHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
  EFI_HANDLE StandardErrorHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* StdErr;
  EFI_RUNTIME_SERVICES* RuntimeServices;
  EFI_BOOT_SERVICES* BootServices;
  // The number of elements in ConfigurationTable, which has no end marker. VendorGuid decides what
  // each VendorTable points to.
  size_t NumberOfTableEntries;
  EFI_CONFIGURATION_TABLE* ConfigurationTable;
};
// 24 for the header, 8 for the vendor pointer, 4 for the revision with 4 of padding, then ten
// 8-byte members.
static_assert(sizeof(EFI_SYSTEM_TABLE) == 120);

inline constexpr EFI_GUID EFI_GLOBAL_VARIABLE = Guid("8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
inline constexpr EFI_GUID DXE_SERVICES_TABLE_GUID = Guid("05AD34BA-6F02-4214-952E-4DA0398E2BB9");
inline constexpr EFI_GUID EFI_ACPI_20_TABLE_GUID = Guid("8868E871-E4F1-11D3-BC22-0080C73C8881");
// Differs from SMBIOS_TABLE_GUID only in the last digit of the first group, so compare whole
// GUIDs.
inline constexpr EFI_GUID EFI_ACPI_TABLE_GUID = Guid("EB9D2D30-2D88-11D3-9A16-0090273FC14D");
inline constexpr EFI_GUID SMBIOS_TABLE_GUID = Guid("EB9D2D31-2D88-11D3-9A16-0090273FC14D");
inline constexpr EFI_GUID SMBIOS3_TABLE_GUID = Guid("F2FD1544-9794-4A2C-992E-E5BBCF20E394");
// The event groups from here on are passed to CreateEventEx as EventGroup.
inline constexpr EFI_GUID EFI_EVENT_GROUP_READY_TO_BOOT =
    Guid("7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B");
inline constexpr EFI_GUID EFI_EVENT_GROUP_EXIT_BOOT_SERVICES =
    Guid("27ABF055-B1B8-4C26-8048-748F37BAA2DF");
inline constexpr EFI_GUID EFI_END_OF_DXE_EVENT_GROUP_GUID =
    Guid("02CE967A-DD7E-4FFC-9EE7-810CF0470880");

inline constexpr uint32_t LOAD_OPTION_ACTIVE = 0x01;
inline constexpr uint32_t LOAD_OPTION_FORCE_RECONNECT = 0x02;
inline constexpr uint32_t LOAD_OPTION_HIDDEN = 0x08;
inline constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_KEY = 0x01;
inline constexpr uint64_t EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x01;
// The default loader path on removable x64 media. As an array it keeps its length: 21 characters
// and the terminator, 44 bytes.
inline constexpr char16_t EFI_REMOVABLE_MEDIA_FILE_NAME[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

}  // namespace parlen
