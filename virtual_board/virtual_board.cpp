#include "virtual_board/virtual_board.h"

#include <cstring>

#include "platform/firmware.h"
#include "platform/module_state.h"
#include "platform/volume_files.h"
#include "resources/file_guids.h"
#include "uefi/console.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/boot_list.h"
#include "virtual_board/chipset.h"
#include "virtual_board/clear_jumpers.h"
#include "virtual_board/console_control.h"
#include "virtual_board/devices.h"
#include "virtual_board/drive_security.h"
#include "virtual_board/firmware_id.h"
#include "virtual_board/firmware_identity.h"
#include "virtual_board/flash_file.h"
#include "virtual_board/flash_library.h"
#include "virtual_board/flash_recovery.h"
#include "virtual_board/flash_window.h"
#include "virtual_board/forms/form_driver.h"
#include "virtual_board/forms/profile_items.h"
#include "virtual_board/key_codes.h"
#include "virtual_board/legacy_bios.h"
#include "virtual_board/machine_records.h"
#include "virtual_board/mail_service.h"
#include "virtual_board/memory_info.h"
#include "virtual_board/monitor.h"
#include "virtual_board/network_service.h"
#include "virtual_board/pci_slots.h"
#include "virtual_board/pointer.h"
#include "virtual_board/settings.h"
#include "virtual_board/settings_health.h"
#include "virtual_board/sio_device_status.h"
#include "virtual_board/wake_alarm.h"

namespace parlen::virtual_board {
namespace {

// The firmware reads the volume where it lies, so it is kept.
struct PublishedVolume {
  std::optional<VolumeSection> section;
  Buffer<> unpacked;
};

// A firmware volume of the machine has setup.fv as a file, or the flash holds it packed.
ByteView SetupVolume() {
  PublishedVolume& kept = State<PublishedVolume>();
  if (auto file = ReadRawFileFromFv(files::kSetupVolume)) {
    return kept.section.emplace(std::move(*file)).bytes();
  }
  if (auto unpacked = ReadSetupVolumeFromFlash())
    return (kept.unpacked = std::move(*unpacked)).bytes();
  return {};
}

void PublishSetupVolume() {
  const auto* services =
      static_cast<const EFI_DXE_SERVICES*>(GetConfigurationTable(DXE_SERVICES_TABLE_GUID));
  const ByteView volume = SetupVolume();
  EFI_HANDLE handle = nullptr;
  if (services && !volume.empty() &&
      !Failed(services->ProcessFirmwareVolume(volume.data(), volume.size(), &handle))) {
    services->Dispatch();
  }
}

// The firmware's core leaves this to the boot manager. Operating systems read it at run time.
void NameTheFirmware() {
  constexpr char16_t kVendor[] = u"Parlen";
  constexpr uint32_t kRevision = 0x00010000;
  EFI_SYSTEM_TABLE& system = SystemTable();
  void* vendor = nullptr;
  if (system.FirmwareVendor ||
      Failed(BootServices().AllocatePool(EfiRuntimeServicesData, sizeof(kVendor), &vendor))) {
    return;
  }
  system.FirmwareVendor = static_cast<char16_t*>(std::memcpy(vendor, kVendor, sizeof(kVendor)));
  system.FirmwareRevision = kRevision;
  UpdateSystemTableCrc();
}

[[noreturn]] void Stop(const char16_t* reason) {
  SetScreenMode(ConsoleMode::kText);
  if (auto* console = SystemTable().ConOut) console->OutputString(console, reason);
  Halt();
}

void EFIAPI RunBootManager(EFI_BDS_ARCH_PROTOCOL*) {
  // A person may stay in setup for as long as they like.
  BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
  NameTheFirmware();
  InstallChipset();
  InstallFirmwareId();
  SeedVariables();
  SeedProfileVariables();
  const Setup setup = CurrentSetup();
  PublishSetupVolume();

  FinishPlatformStart();
  AttachSharedFlashChips();
  TakeFirmwareIdFromChipA();
  InstallFlashServices();
  ConnectAllWithConsoles();
  DescribeMonitor();
  InstallDriveSecurity();
  InstallClearJumpers();
  InstallNetworkService();
  InstallPciSlotMap();
  InstallCmosAccess();
  InstallBootFailureGuard();
  InstallPlatformRecord();
  InstallClockGenerator();
  InstallBootNotify();
  InstallLegacyRegion();
  InstallPortInfo();
  InstallIdlevaultData();
  InstallManagementEngine();
  InstallResetLog();
  InstallAcpiSupport();
  InstallMemoryInfo();
  InstallMachineRecords();
  RecordSioDeviceStatus();
  InstallMailService();
  InstallKeyCodeService(setup.num_lock);
  if (setup.pointer) InstallPointerService(setup.double_click_time);
  // The last console that the driver waits for: the logo appears here.
  InstallConsoleControl();

  PublishSetupForms();
  InstallSettingsHealthDriver();
  ArmWakeAlarm(setup.wake_alarm);
  StartOptionalDrivers();
  if (setup.legacy_bios) InstallLegacyBios();
  UpdateBootOptions(setup);

  PrepareRecoveryBoot();
  auto* post = LocateProtocol<PostServicesProtocol>();
  if (!post) Stop(u"The setup driver did not start.\r\n");
  // The flow returns only after a request to try the first option alone, which it then forgets.
  for (;;) post->PostBootFlow();
}

constexpr EFI_BDS_ARCH_PROTOCOL kBootManager{RunBootManager};

}  // namespace
}  // namespace parlen::virtual_board

parlen::EFI_STATUS EFIAPI VirtualBoardEntry(parlen::EFI_HANDLE image,
                                            parlen::EFI_SYSTEM_TABLE* system_table) {
  parlen::InitLibrary(image, system_table);
  parlen::EFI_HANDLE handle = nullptr;
  return parlen::InstallProtocol(handle, &parlen::virtual_board::kBootManager);
}
