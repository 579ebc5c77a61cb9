// The files of the driver tools on a disk: a download stored as the network hands it, in pieces of
// 1460 bytes, against one write of the whole file; and the copy of a support CD's driver tree
// against one copy of its bytes.

#include <cstdlib>
#include <cstring>

#include "benchmarks/benchmark.h"
#include "host/core.h"
#include "host/disk.h"
#include "tools/copy/driver_copy.h"
#include "tools/net/download_store.h"

namespace parlen::benchmark {
namespace {

// Times two jobs that write to a simulated USB stick: storing a download piece by piece, and
// copying a folder tree from a simulated optical disk. FileStore and CopyTree each prepare their
// input outside the timed work and return a ratio, which Run reports. A step that fails aborts the
// program, so a broken run yields no figure.
constexpr size_t kDownloadSize = 16 << 20;
constexpr size_t kPiece = 1460;

Bytes Content(size_t size, int seed) {
  Bytes content(size);
  // The sum is cut to its low byte. With seed 1, byte 251 is 1757 + 1 + 1 = 1759, which is stored
  // as 223.
  for (size_t i = 0; i < size; ++i) content[i] = uint8_t(i * 7 + i / 251 + seed);
  return content;
}

// What a storage-driver folder holds: a package, its installer's files, drivers for two systems.
struct TreeFile {
  const char16_t* path;
  size_t size;
};
constexpr TreeFile kCdTree[] = {
    {u"\\SATADRV\\F6FLPY.ZIP", 3 << 20},      {u"\\SATADRV\\README.TXT", 4'000},
    {u"\\SATADRV\\SETUP.EXE", 1 << 20},       {u"\\SATADRV\\X64\\IASTOR.INF", 12'000},
    {u"\\SATADRV\\X64\\IASTOR.SYS", 700'000}, {u"\\SATADRV\\X64\\IASTOR.CAT", 9'000},
    {u"\\SATADRV\\X86\\IASTOR.INF", 12'000},  {u"\\SATADRV\\X86\\IASTOR.SYS", 600'000},
    {u"\\SATADRV\\X86\\IASTOR.CAT", 9'000},   {u"\\SATADRV\\X86\\LANG\\DE.DLL", 150'000},
};

double FileStore(const File& root) {
  const Bytes data = Content(kDownloadSize, 1);
  auto store = DownloadStore::Open(root);
  if (!store) std::abort();
  // The yardstick writes to the same folder as the store, so both sides work on one file system.
  const auto folder = root.Open(kDownloadFolder, FileMode::kReadWrite);
  if (!folder) std::abort();
  return Ratio(
      [&] {
        if (Failed(store->Begin(u"LanDriver.zip"))) std::abort();
        HttpTransferRecord record{};
        for (size_t at = 0; at < data.size(); at += kPiece) {
          // The record's pointer is not const but the bytes are, so Take must only read them. Each
          // piece points into the data, and no copy is made for it here.
          record.piece = const_cast<uint8_t*>(data.data() + at);
          // The last piece is shorter: 16 MiB makes 11,491 full pieces and one of 356 bytes.
          record.piece_length = uint32_t(std::min(kPiece, data.size() - at));
          store->Take(record);
        }
        if (Failed(store->Finish(true))) std::abort();
      },
      [&] {
        if (Failed(WriteWholeFile(*folder, u"Whole.zip", data))) std::abort();
      });
}

double CopyTree(host::Disk& cd, const File& destination) {
  size_t total = 0;
  for (const TreeFile& file : kCdTree) {
    cd.AddFile(file.path, Content(file.size, int(total)));
    total += file.size;
  }
  auto* file_system = static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(&cd);
  const auto root = OpenVolumeRoot(file_system);
  // A failed root becomes an error of the same type, so that the one check below covers both
  // steps.
  const auto source =
      root ? root->Open(kSupportCdFolder, FileMode::kRead) : Result<File>(Error{EFI_NOT_FOUND});
  if (!source) std::abort();
  const Bytes from = Content(total, 2);
  Bytes to(total);
  ProgressBox no_box;
  return Ratio(
      [&] {
        // Nothing clears the destination between calls, so later calls copy onto the tree that the
        // first one left.
        if (Failed(CopyFolderTree(*source, destination, no_box))) std::abort();
      },
      [&] {
        std::memcpy(to.data(), from.data(), total);
        Keep(to);
      });
}

void Run() {
  host::Core core;
  host::Disk& stick = core.AddDisk(host::DiskKind::kUsb);
  host::Disk& cd = core.AddDisk(host::DiskKind::kOptical);
  const auto root = OpenVolumeRoot(static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(&stick));
  if (!root) std::abort();
  Report("file_store", FileStore(*root), 3,
         "16 MiB stored in pieces of 1460 bytes, over one write of it");
  Report("copy_tree", CopyTree(cd, *root), 9,
         "a support CD's driver tree of 5.6 MiB copied to a stick, over one copy of its bytes");
}

}  // namespace
}  // namespace parlen::benchmark

int main() { parlen::benchmark::Run(); }
