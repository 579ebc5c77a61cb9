#include "post/bgrt.h"

#include <numeric>

#include "platform/module_state.h"
#include "post/post_images.h"
#include "post/screen_copy.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct [[gnu::packed]] BgrtTable {
  EFI_ACPI_DESCRIPTION_HEADER header;
  uint16_t version;
  bool displayed;
  uint8_t image_type;
  uint64_t image_address;
  uint32_t x;
  uint32_t y;
};
static_assert(sizeof(BgrtTable) == 56);

constexpr EFI_ACPI_DESCRIPTION_HEADER kHeader = {
    .Signature = {'B', 'G', 'R', 'T'},
    .Length = sizeof(BgrtTable),
    .Revision = 1,
    .Checksum = 0,
    .OemId = {'K', 'O', 'R', 'V', 'E', 'N'},
    .OemTableId = {'V', 'Y', 'X', 'S', 'E', 'T', 'U', 'P'},
    .OemRevision = 1,
    .CreatorId = 0x20585956,  // "VYX "
    .CreatorRevision = 1,
};
constexpr uint16_t kVersion = 1;
constexpr uint8_t kBitmap = 0;

struct PublishedLogo {
  Buffer<> bmp;  // the operating system reads it, so it stays for good
  Point origin;
  std::optional<size_t> table_key;  // set while the table is installed
};

EFI_STATUS UninstallTable() {
  std::optional<size_t>& key = State<PublishedLogo>().table_key;
  if (!key) return EFI_SUCCESS;
  auto* const acpi = LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>();
  const EFI_STATUS status = acpi ? acpi->UninstallAcpiTable(acpi, *key) : EFI_NOT_FOUND;
  if (!Failed(status)) key.reset();
  return status;
}

EFI_STATUS InstallTable(bool displayed) {
  auto* const acpi = LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>();
  if (!acpi) return EFI_NOT_FOUND;
  PublishedLogo& logo = State<PublishedLogo>();
  BgrtTable table = {kHeader,
                     kVersion,
                     displayed,
                     kBitmap,
                     reinterpret_cast<uintptr_t>(logo.bmp.data()),
                     static_cast<uint32_t>(logo.origin.x),
                     static_cast<uint32_t>(logo.origin.y)};
  const ByteView bytes = BytesOf(table);
  table.header.Checksum = static_cast<uint8_t>(-std::accumulate(bytes.begin(), bytes.end(), 0));

  size_t key = 0;
  const EFI_STATUS status = acpi->InstallAcpiTable(acpi, &table, sizeof(table), &key);
  if (!Failed(status)) logo.table_key = key;
  return status;
}

}  // namespace

void PublishLogoBgrt() {
  auto bmp = CaptureScreenToBmp(GetDrawnRect());
  if (!bmp || Failed(UninstallTable())) return;
  PublishedLogo& logo = State<PublishedLogo>();
  logo.bmp = std::move(*bmp);
  logo.origin = GetDrawnRect().origin();
  // An animation moves on, so the picture would not match the screen.
  if (Failed(InstallTable(!LogoWasGif()))) logo = {};
}

EFI_STATUS ReinstallBgrt() {
  if (State<PublishedLogo>().bmp.empty()) return EFI_SUCCESS;
  const EFI_STATUS status = UninstallTable();
  return Failed(status) ? status : InstallTable(false);
}

void RemoveBgrt() { UninstallTable(); }

void RestoreBgrt() { ReinstallBgrt(); }

}  // namespace parlen
