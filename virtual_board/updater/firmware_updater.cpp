// The updater that a firmware image of the virtual board carries: started by the setup driver for
// an image that is no older than the running one, it programs the whole part through the board's
// flash services. It reports on the serial port, which the machine's log keeps.
#include <string_view>

#include "platform/firmware.h"
#include "uefi/services.h"
#include "uefi/vendor/flash_library.h"

using namespace parlen;

namespace {

constexpr uint16_t kSerialData = 0x3F8;
constexpr uint16_t kSerialLineStatus = 0x3FD;
constexpr uint8_t kTransmitterEmpty = 0x20;
constexpr uint32_t kImageBlocks = 4096;
constexpr uint32_t kPartStart = 0xFF000000;

uint8_t In(uint16_t port) {
  uint8_t value;
  asm volatile("in %1, %0" : "=a"(value) : "d"(port));
  return value;
}

void Out(uint16_t port, uint8_t value) { asm volatile("out %0, %1" : : "a"(value), "d"(port)); }

void Report(std::string_view text) {
  for (const char letter : text) {
    for (int wait = 0; wait < 100000 && !(In(kSerialLineStatus) & kTransmitterEmpty); ++wait) {
    }
    Out(kSerialData, static_cast<uint8_t>(letter));
  }
}

}  // namespace

extern "C" EFI_STATUS EFIAPI FirmwareUpdaterEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* table) {
  InitLibrary(image, table);
  auto* library = LocateProtocol<FlashLibraryProtocol>();
  auto* device = LocateProtocol<FlashDeviceProtocol>();
  if (!library || !device || !library->Image || !library->ProgramBlocks) return EFI_NOT_READY;
  Report("firmware updater: programming the new image\r\n");
  if (library->OpenFlashProgress) library->OpenFlashProgress(library->Title, nullptr, 1);
  uint64_t result = 0;
  const EFI_STATUS status = library->ProgramBlocks(device, library->Image, kImageBlocks, kPartStart,
                                                   &result, kImageBlocks);
  Report(Failed(status) ? "firmware updater: failed\r\n" : "firmware updater: done\r\n");
  return status;
}
