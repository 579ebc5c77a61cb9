// Files, folders and volumes on the host core's disks.
#include "platform/files.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "host/disk.h"
#include "host/path_bytes.h"

namespace parlen {
namespace {

using Paths = std::vector<std::u16string>;

class FilesTest : public testing::Test {
 protected:
  FilesTest() { disk_.Attach(); }

  File Root() { return std::move(*OpenVolumeRoot(&disk_)); }

  host::Core core_;
  host::Disk disk_{host::DiskKind::kUsb};
};

TEST_F(FilesTest, AWholeFileIsReplacedOnlyWhenTheNewOneIsWritten) {
  const File root = Root();
  ASSERT_EQ(WriteWholeFile(root, u"A.BIN", Bytes(100, 1)), EFI_SUCCESS);
  ASSERT_EQ(WriteWholeFile(root, u"A.BIN", Bytes(10, 2)), EFI_SUCCESS);
  EXPECT_EQ(*disk_.FileContent(u"A.BIN"), Bytes(10, 2));
  EXPECT_EQ(ReadWholeFile(root, u"a.bin")->size(), 10u);
  EXPECT_EQ(ReadWholeFile(root, u"A.BIN", 9).status(), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(ReadWholeFile(root, u"B.BIN").status(), EFI_NOT_FOUND);

  disk_.capacity = 1000;
  EXPECT_EQ(WriteWholeFile(root, u"A.BIN", Bytes(2000, 3)), EFI_VOLUME_FULL);
  EXPECT_EQ(*disk_.FileContent(u"A.BIN"), Bytes(10, 2));
  EXPECT_EQ(disk_.FilePaths(), Paths{u"\\A.BIN"});
  EXPECT_EQ(disk_.open_files(), 1u);  // the root alone

  // Left over from a power failure: emptied and used again.
  disk_.AddFile(u"\\A.BIN.TMP", Bytes(500, 9));
  ASSERT_EQ(WriteWholeFile(root, u"A.BIN", Bytes(600, 4)), EFI_SUCCESS);
  EXPECT_EQ(*disk_.FileContent(u"A.BIN"), Bytes(600, 4));
  EXPECT_EQ(disk_.FilePaths(), Paths{u"\\A.BIN"});
}

TEST_F(FilesTest, FoldersListTheirEntriesWithAttributesAndRenamesStayInTheirFolder) {
  disk_.AddFile(u"\\SUB\\ONE.TXT", Bytes(3));
  disk_.AddFile(u"\\SUB\\TWO.TXT", Bytes(4));
  disk_.AddFile(u"\\SUB\\DEEP\\X", {});
  disk_.SetAttributes(u"\\SUB\\TWO.TXT", EFI_FILE_HIDDEN);
  const File root = Root();
  auto sub = root.Open(u"SUB", FileMode::kRead);
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->Info()->IsFolder());
  const auto entries = sub->List();
  ASSERT_TRUE(entries);
  std::vector<std::tuple<std::u16string, bool, bool, uint64_t>> seen;
  for (const FileInfo& entry : *entries) {
    seen.emplace_back(entry.name, entry.IsFolder(), entry.IsHidden(), entry.size());
  }
  EXPECT_EQ(seen, (decltype(seen){{u"DEEP", true, false, 0},
                                  {u"ONE.TXT", false, false, 3},
                                  {u"TWO.TXT", false, true, 4}}));
  EXPECT_EQ(sub->List()->size(), 3u);  // from the start again

  auto file = root.Open(u"SUB\\ONE.TXT", FileMode::kReadWrite);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Rename(u"TWO.TXT"), EFI_ACCESS_DENIED);
  EXPECT_EQ(file->Rename(u"THREE.TXT"), EFI_SUCCESS);
  EXPECT_EQ(file->Info()->name, u"THREE.TXT");
  EXPECT_TRUE(FileExists(*sub, u"THREE.TXT"));
  EXPECT_FALSE(FileExists(*sub, u"ONE.TXT"));
  EXPECT_EQ(DeleteFile(root, u"SUB\\THREE.TXT"), EFI_SUCCESS);
  EXPECT_EQ(disk_.FilePaths(), (Paths{u"\\SUB\\DEEP\\X", u"\\SUB\\TWO.TXT"}));
  EXPECT_EQ(ReadWholeFile(root, u"SUB").status(), EFI_INVALID_PARAMETER);
}

TEST_F(FilesTest, VolumesAreNamedByPartitionAndWriteProtectedOnesCanBeLeftOut) {
  using namespace host;
  HARDDRIVE_DEVICE_PATH partition{};
  partition.PartitionNumber = 2;
  std::vector<PathNode> nodes = PciFunction(0x1F, 2);
  nodes.push_back({MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP,
                   ToBytes(BytesOf(partition).subspan(sizeof(EFI_DEVICE_PATH_PROTOCOL)))});
  Disk second(MakePath(nodes), false);
  second.media().LogicalPartition = true;
  second.Attach();
  Disk protected_stick(DiskKind::kUsb, 1);
  protected_stick.media().ReadOnly = true;
  protected_stick.Attach();

  const auto all = EnumerateVolumes();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].handle, disk_.handle());
  EXPECT_TRUE(all[0].on_usb);
  EXPECT_TRUE(all[0].name.ends_with(u" (Partition 0)"));
  EXPECT_FALSE(all[1].on_usb);
  EXPECT_TRUE(all[1].name.ends_with(u" (Partition 2)"));
  EXPECT_EQ(all[2].handle, protected_stick.handle());
  const auto writable = EnumerateVolumes(true);
  ASSERT_EQ(writable.size(), 2u);
  EXPECT_EQ(writable[1].handle, second.handle());
  EXPECT_TRUE(writable[1].OpenRoot()->Info()->IsFolder());
}

}  // namespace
}  // namespace parlen
