// Where a firmware image begins, and where it ends when it cannot go on.
#include "uefi/firmware_services.h"
#include "uefi/runtime/runtime.h"

namespace parlen::runtime {
namespace {

// Not a module-state record: those are allocated through this pointer.
constinit EFI_BOOT_SERVICES* boot_services = nullptr;

}  // namespace

// The linker binds this name to the entry point of the image that it builds.
extern "C" EFI_STATUS EFIAPI ImageMain(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table);

extern "C" EFI_STATUS EFIAPI ImageStart(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  boot_services = system_table->BootServices;
  return ImageMain(image, system_table);
}

EFI_BOOT_SERVICES& Services() { return *boot_services; }

void Halt(FatalError error) {
  void* found = nullptr;
  if (!Failed(
          Services().LocateProtocol(&EFI_STATUS_CODE_RUNTIME_PROTOCOL::kGuid, nullptr, &found))) {
    static_cast<EFI_STATUS_CODE_RUNTIME_PROTOCOL*>(found)->ReportStatusCode(
        EFI_ERROR_CODE | EFI_ERROR_MAJOR, static_cast<uint32_t>(error), 0, nullptr, nullptr);
  }
  for (;;) asm volatile("cli; hlt");
}

}  // namespace parlen::runtime
