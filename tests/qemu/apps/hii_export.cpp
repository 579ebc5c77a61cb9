// Writes every package list of the HII database, as the database exports them, to hii.bin on the
// disk that this image was started from, for the fuzzers' seeds. Then it keeps the machine.
#include <vector>

#include "platform/files.h"
#include "platform/print.h"
#include "uefi/hii.h"
#include "uefi/services.h"

using namespace parlen;

namespace {

void Say(const std::u16string& line) {
  SystemTable().ConOut->OutputString(SystemTable().ConOut, (line + u"\r\n").c_str());
}

// A null handle exports every list, one after the other.
Result<std::vector<uint8_t>> ExportAll() {
  auto* const database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  if (!database) return Error{EFI_NOT_FOUND};
  EFI_HII_PACKAGE_LIST_HEADER no_room{};
  size_t size = 0;
  EFI_STATUS status = database->ExportPackageLists(database, nullptr, &size, &no_room);
  if (status != EFI_BUFFER_TOO_SMALL) return Error{Failed(status) ? status : EFI_NOT_FOUND};
  std::vector<uint8_t> lists(size);
  status = database->ExportPackageLists(
      database, nullptr, &size, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(lists.data()));
  if (Failed(status)) return Error{status};
  lists.resize(size);
  return lists;
}

EFI_STATUS Run(EFI_HANDLE image, size_t& written) {
  const auto* const loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image);
  auto* const file_system =
      HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(loaded ? loaded->DeviceHandle : nullptr);
  if (!file_system) return EFI_NOT_FOUND;
  const Result<File> root = OpenVolumeRoot(file_system);
  if (!root) return root.status();
  const Result<std::vector<uint8_t>> lists = ExportAll();
  if (!lists) return lists.status();
  written = lists->size();
  return WriteWholeFile(*root, u"hii.bin", ByteView(lists->data(), lists->size()));
}

}  // namespace

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
  size_t written = 0;
  const EFI_STATUS status = Run(image, written);
  Say(UnicodeSPrint(u"hii export: %r, %d bytes", status, written));
  while (true) BootServices().Stall(1'000'000);
}
