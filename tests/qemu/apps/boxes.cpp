// Stands in for another driver that asks a question and shows its progress, with no setup running.
#include "platform/print.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"

using namespace parlen;

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  const auto* post = LocateProtocol<PostServicesProtocol>();
  uint8_t choice = 0xFF;
  post->PostMessageBox(u"Storage", u"Rebuild the array now?", 7, &choice);

  using enum PostProgressOperation;
  void* box = nullptr;
  PostKey key{};
  post->PostProgressBox(kCreate, u"Storage", u"Rebuilding the array", u"", 0, &box, &key);
  while (key.Key.ScanCode != SCAN_ESC) {
    if (Failed(post->PostProgressBox(kUpdate, nullptr, nullptr, nullptr, 60, &box, &key))) break;
  }
  post->PostProgressBox(kClose, nullptr, nullptr, nullptr, 0, &box, nullptr);

  const std::u16string report =
      UnicodeSPrint(u"boxes: choice %d, scan code %d.\r\n", choice, key.Key.ScanCode);
  system_table->ConOut->OutputString(system_table->ConOut, report.c_str());
  while (true) asm volatile("hlt");
}
