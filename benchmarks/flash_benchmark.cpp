// The firmware update's readers: the whole part through the SPI driver and the controller model,
// the identity search of an image, and the scan of a stick of ROM files, each over the plain
// handling of the same bytes.
#include <cstring>

#include "benchmarks/benchmark.h"
#include "host/core.h"
#include "platform/files.h"
#include "platform/spi_flash.h"
#include "tests/support/firmware_images.h"
#include "tools/flash/flash_from_disk.h"
#include "tools/flash/image_checks.h"
#include "virtual_board/chipset.h"
#include "virtual_board/spi_controller.h"

namespace parlen::benchmark {
namespace {

constexpr size_t kStickFiles = 20;

void Run() {
  host::Core core;
  test::RunningFirmware firmware;

  Bytes chips(2 * virtual_board::kFlashChipSize, 0xA5);
  virtual_board::InstallChipset();
  virtual_board::AttachFlashChips(chips);
  if (!IdentifySpiPartByJedecId()) std::abort();
  Bytes copy(test::kImageSize);
  Report("spi_read",
         Ratio([&] { Keep(SpiFlashReadAll(kFlashWindowBase, copy)); },
               [&] {
                 std::memcpy(copy.data(), chips.data(), copy.size());
                 Keep(copy);
               }),
         127, "16 MiB through the flash driver, over one 16 MiB copy");

  // The copy at the bottom of the searched range: the whole walk.
  const Bytes image = test::MakeImage({.minor = 20}, kImageTopOffset + 1);
  if (!ReadImageVersion(image)) std::abort();
  Report("image_scan",
         Ratio([&] { Keep(ReadImageVersion(image)); },
               [&] { Keep(std::memchr(image.data(), '#', image.size())); }),
         5, "the version search of an image, over one memchr of 16 MiB");

  host::Disk& stick = core.AddDisk(host::DiskKind::kUsb);
  for (size_t file = 0; file < kStickFiles; ++file) {
    stick.AddFile(u"\\PVB3" + std::u16string(1, char16_t(u'A' + file)) + u".ROM",
                  test::MakeImage({.minor = static_cast<uint8_t>(file)}));
  }
  const auto root = EnumerateVolumes().front().OpenRoot();
  Bytes top(test::kImageSize - kImageTopOffset);
  Report("disk_scan",
         Ratio(
             [&] {
               auto found = ScanDisksForImages();
               if (!found || found->size() != kStickFiles) std::abort();
               Keep(found);
             },
             [&] {
               const auto entries = root->List();
               for (const FileInfo& entry : *entries) {
                 auto file = root->Open(entry.name, FileMode::kRead);
                 file->SetPosition(kImageTopOffset);
                 Keep(file->Read(top));
               }
             }),
         1.8, "a stick of 20 ROM files, over reading the top 2 MiB of each");
}

}  // namespace
}  // namespace parlen::benchmark

int main() { parlen::benchmark::Run(); }
