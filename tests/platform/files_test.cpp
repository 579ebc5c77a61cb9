// Files, folders and volumes on the host core's disks.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "host/binding.h"
#include "host/core.h"
#include "host/disk.h"
#include "host/path_bytes.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using Paths = std::vector<std::u16string>;

// The core is declared before the disk, so it exists when the disk is attached and is destroyed
// after it.
class FilesTest : public testing::Test {
 protected:
  FilesTest() { disk_.Attach(); }

  // Opens the root anew on each call, and the result counts as an open file while it lives. The
  // volume must be attached, because the result is used without a check.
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
  // The last argument limits the size: a file of 10 bytes is refused at 9, not cut short.
  EXPECT_EQ(ReadWholeFile(root, u"A.BIN", 9).status(), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(ReadWholeFile(root, u"B.BIN").status(), EFI_NOT_FOUND);

  // 2000 bytes cannot fit into 1000. The checks below show that the old content stays, and that
  // the partly written file is both closed and deleted.
  disk_.capacity = 1000;
  EXPECT_EQ(WriteWholeFile(root, u"A.BIN", Bytes(2000, 3)), EFI_VOLUME_FULL);
  EXPECT_EQ(*disk_.FileContent(u"A.BIN"), Bytes(10, 2));
  EXPECT_EQ(disk_.FilePaths(), Paths{u"\\A.BIN"});
  EXPECT_EQ(disk_.open_files(), 1u);  // the root alone

  // Left over from a power failure: emptied and used again.
  disk_.AddFile(u"\\A.BIN~$NEW", Bytes(500, 9));
  // The limit of 1000 still holds, and the old 10 bytes and the new 600 have to fit side by side.
  ASSERT_EQ(WriteWholeFile(root, u"A.BIN", Bytes(600, 4)), EFI_SUCCESS);
  EXPECT_EQ(*disk_.FileContent(u"A.BIN"), Bytes(600, 4));
  EXPECT_EQ(disk_.FilePaths(), Paths{u"\\A.BIN"});
}

TEST_F(FilesTest, AFileBeingReplacedStaysWholeUnderItsNameWhenAStepFails) {
  // "before" prepares the disk and may be empty, "rename_fails" breaks the last step, and "after"
  // is what A.BIN must hold at the end.
  struct Case {
    const char* what;
    std::function<void(host::Disk&)> before;
    bool rename_fails;
    EFI_STATUS status;
    Bytes after;
  };
  const Bytes old_bytes(10, 1), new_bytes(20, 2);
  const auto read_only = [](host::Disk& disk) {
    disk.SetAttributes(u"\\A.BIN", EFI_FILE_READ_ONLY);
  };
  const auto left_aside = [](host::Disk& disk) { disk.AddFile(u"\\A.BIN~$OLD", Bytes(5, 3)); };
  const Case cases[] = {
      {"the new file cannot be renamed", nullptr, true, EFI_DEVICE_ERROR, old_bytes},
      {"the old file is read-only", read_only, false, EFI_ACCESS_DENIED, old_bytes},
      {"a power failure left an older copy aside", left_aside, false, EFI_SUCCESS, new_bytes},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case gets its own disk, so files and open handles of one case cannot affect the counts
    // of the next.
    host::Disk disk(host::DiskKind::kUsb, 1);
    disk.Attach();
    disk.AddFile(u"\\A.BIN", old_bytes);
    if (test.before) test.before(disk);
    const File root = std::move(*OpenVolumeRoot(&disk));
    // Creating, writing and committing are separate calls here, so that a failure can be placed
    // between them.
    auto temporary = CreateTemporaryFile(root, u"A.BIN");
    ASSERT_TRUE(temporary);
    ASSERT_EQ(temporary->Write(new_bytes), EFI_SUCCESS);
    // Replaces SetInfo on the new file's handle alone. Renaming the old file still works, so a
    // commit that has moved it aside must also bring it back.
    if (test.rename_fails) host::BindStatus<EFI_DEVICE_ERROR>(temporary->get()->SetInfo);
    // The commit takes over the temporary file and closes it in every case, which leaves the root
    // as the one open file below.
    EXPECT_EQ(CommitTemporaryFile(root, std::move(*temporary), u"A.BIN"), test.status);
    EXPECT_EQ(disk.FileContent(u"A.BIN"), test.after);
    EXPECT_EQ(disk.FilePaths(), Paths{u"\\A.BIN"});
    EXPECT_EQ(disk.open_files(), 1u);
  }

  // Cut between the two renames: only the old file, aside. The next save replaces it.
  disk_.AddFile(u"\\B.BIN~$OLD", old_bytes);
  ASSERT_EQ(WriteWholeFile(Root(), u"B.BIN", new_bytes), EFI_SUCCESS);
  EXPECT_EQ(disk_.FilePaths(), Paths{u"\\B.BIN"});
  // A folder of the name is not replaced.
  disk_.AddFile(u"\\C.BIN\\X", old_bytes);
  EXPECT_EQ(WriteWholeFile(Root(), u"C.BIN", new_bytes), EFI_ACCESS_DENIED);
  EXPECT_EQ(disk_.FilePaths(), (Paths{u"\\B.BIN", u"\\C.BIN\\X"}));
}

TEST_F(FilesTest, AReplacementLeavesTheUsersFilesAndALookPutsBackWhatItKeptAside) {
  // Backups and drafts by the names that people give them.
  const Paths users = {u"\\MINE.BIN.BAK", u"\\MINE.BIN.OLD", u"\\MINE.BIN.TMP", u"\\MINE.BIN~",
                       u"\\MINE.OLD"};
  for (const std::u16string& path : users) disk_.AddFile(path, Bytes(7, 5));
  const File root = Root();
  // The first save creates the file and the second replaces it, so the steps that set an old file
  // aside run too.
  for (const bool first : {true, false}) {
    ASSERT_EQ(WriteWholeFile(root, u"MINE.BIN", Bytes(3, first ? 1 : 2)), EFI_SUCCESS);
  }
  Paths all = users;
  all.insert(all.begin(), u"\\MINE.BIN");
  EXPECT_EQ(disk_.FilePaths(), all);
  for (const std::u16string& path : users) EXPECT_EQ(disk_.FileContent(path), Bytes(7, 5));

  // A power failure between the renames left these aside; only the one without its file goes back.
  disk_.AddFile(u"\\SUB\\KEPT.BIN~$old", Bytes(4, 1));
  disk_.AddFile(u"\\SUB\\DONE.BIN", Bytes(4, 2));
  disk_.AddFile(u"\\SUB\\DONE.BIN~$OLD", Bytes(4, 3));
  disk_.AddFile(u"\\SUB\\USERS.BIN.OLD", Bytes(4, 4));
  const auto sub = root.Open(u"SUB", FileMode::kRead);
  ASSERT_TRUE(sub);
  // Lists the folder and renames on the way: KEPT.BIN has no file of its name and gets its content
  // back. DONE.BIN exists, so its older copy stays where it is, and USERS.BIN.OLD lacks the mark
  // and is left alone.
  const auto entries = ListRestoringSetAside(*sub);
  ASSERT_TRUE(entries);
  Paths names;
  for (const FileInfo& entry : *entries) names.push_back(entry.name);
  // Sorted first, because the order of the list is not part of what is tested.
  std::ranges::sort(names);
  EXPECT_EQ(names, (Paths{u"DONE.BIN", u"DONE.BIN~$OLD", u"KEPT.BIN", u"USERS.BIN.OLD"}));
  EXPECT_EQ(disk_.FileContent(u"\\SUB\\KEPT.BIN"), Bytes(4, 1));
  EXPECT_EQ(disk_.FileContent(u"\\SUB\\DONE.BIN"), Bytes(4, 2));
  EXPECT_FALSE(disk_.FileContent(u"\\SUB\\KEPT.BIN~$OLD"));
  EXPECT_EQ(disk_.open_files(), 2u);  // the root and SUB
}

TEST_F(FilesTest, AReadOnlyFileOpensOnlyForReadingAndKeepsItsBytes) {
  disk_.AddFile(u"\\LOCKED.BIN", Bytes(10, 1));
  disk_.SetAttributes(u"\\LOCKED.BIN", EFI_FILE_READ_ONLY);
  const File root = Root();
  EXPECT_EQ(root.Open(u"LOCKED.BIN", FileMode::kReadWrite).status(), EFI_ACCESS_DENIED);
  // kCreate on a file that exists opens it for writing, so it is refused like kReadWrite. The
  // other spelling shows that the attribute is found without regard to case.
  EXPECT_EQ(root.Open(u"locked.bin", FileMode::kCreate).status(), EFI_ACCESS_DENIED);
  EXPECT_EQ(DeleteFile(root, u"LOCKED.BIN"), EFI_ACCESS_DENIED);
  // A replacement never writes into the old file itself, so the read-only attribute has to be
  // respected separately. The list of paths below shows that no temporary file remains.
  EXPECT_EQ(WriteWholeFile(root, u"LOCKED.BIN", Bytes(20, 2)), EFI_ACCESS_DENIED);
  const auto file = root.Open(u"LOCKED.BIN", FileMode::kRead);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Info()->record.Attribute & EFI_FILE_READ_ONLY, EFI_FILE_READ_ONLY);
  EXPECT_EQ(*disk_.FileContent(u"LOCKED.BIN"), Bytes(10, 1));
  EXPECT_EQ(disk_.FilePaths(), Paths{u"\\LOCKED.BIN"});
}

TEST_F(FilesTest, FoldersListTheirEntriesWithAttributesAndRenamesStayInTheirFolder) {
  disk_.AddFile(u"\\SUB\\ONE.TXT", Bytes(3));
  disk_.AddFile(u"\\SUB\\TWO.TXT", Bytes(4));
  // Adding X creates the folder DEEP as well. The list of SUB shows only DEEP, not what lies
  // inside it.
  disk_.AddFile(u"\\SUB\\DEEP\\X", {});
  disk_.SetAttributes(u"\\SUB\\TWO.TXT", EFI_FILE_HIDDEN);
  const File root = Root();
  auto sub = root.Open(u"SUB", FileMode::kRead);
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->Info()->IsFolder());
  const auto entries = sub->List();
  ASSERT_TRUE(entries);
  // Name, folder, hidden and size, in the order of the tuple.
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
  // The file was opened through the root, yet the new name is looked up in SUB, where TWO.TXT
  // exists already. A rename never overwrites.
  EXPECT_EQ(file->Rename(u"TWO.TXT"), EFI_ACCESS_DENIED);
  EXPECT_EQ(file->Rename(u"THREE.TXT"), EFI_SUCCESS);
  // The open handle follows the file to its new name.
  EXPECT_EQ(file->Info()->name, u"THREE.TXT");
  EXPECT_TRUE(FileExists(*sub, u"THREE.TXT"));
  EXPECT_FALSE(FileExists(*sub, u"ONE.TXT"));
  EXPECT_EQ(DeleteFile(root, u"SUB\\THREE.TXT"), EFI_SUCCESS);
  EXPECT_EQ(disk_.FilePaths(), (Paths{u"\\SUB\\DEEP\\X", u"\\SUB\\TWO.TXT"}));
  // A folder opens like a file, so reading one whole has to be refused explicitly.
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
  // The stick's path has no hard drive node, so its partition counts as 0. The second disk takes
  // its 2 from the node built above.
  EXPECT_TRUE(all[0].name.ends_with(u" (Partition 0)"));
  EXPECT_FALSE(all[1].on_usb);
  EXPECT_TRUE(all[1].name.ends_with(u" (Partition 2)"));
  EXPECT_EQ(all[2].handle, protected_stick.handle());
  // With true, volumes on read-only media are left out, and the others keep their order.
  const auto writable = EnumerateVolumes(true);
  ASSERT_EQ(writable.size(), 2u);
  EXPECT_EQ(writable[1].handle, second.handle());
  EXPECT_TRUE(writable[1].OpenRoot()->Info()->IsFolder());
}

// The disks whose drivers were stopped to start again; the host core has no drivers to stop.
class Restarts {
 public:
  // Swaps an entry of the shared boot services table, so each DisconnectController call lands in
  // Note(). The service is a plain function pointer without a context, which is why Note() finds
  // its object through Instance(). Only one Restarts may exist at a time.
  Restarts() : previous_(std::exchange(BootServices().DisconnectController, Note)) {
    Instance() = this;
  }
  ~Restarts() { BootServices().DisconnectController = previous_; }
  // Empties the list as it returns it, so each check sees only the restarts since the last one.
  std::vector<EFI_HANDLE> Take() { return std::exchange(disks_, {}); }

 private:
  static EFI_STATUS EFIAPI Note(EFI_HANDLE disk, EFI_HANDLE, EFI_HANDLE) {
    Instance()->disks_.push_back(disk);
    return EFI_SUCCESS;
  }
  // Returns a reference to the pointer, so that the constructor can assign through it.
  static Restarts*& Instance() {
    static Restarts* restarts = nullptr;
    return restarts;
  }

  decltype(EFI_BOOT_SERVICES::DisconnectController) previous_;
  std::vector<EFI_HANDLE> disks_;
};

// A drive's driver that notices the change: the next read fails, and the medium has a new id.
struct NoticedChange {
  explicit NoticedChange(host::Disk& disk) : read(std::exchange(disk.ReadBlocks, Read)) {
    Instance() = this;
  }
  static EFI_STATUS EFIAPI Read(EFI_BLOCK_IO_PROTOCOL* io, uint32_t, uint64_t, size_t, void*) {
    // Puts the real function back before failing, so exactly one read fails and the next one
    // reaches the disk again.
    io->ReadBlocks = Instance()->read;
    ++io->Media->MediaId;
    return EFI_MEDIA_CHANGED;
  }
  static NoticedChange*& Instance() {
    static NoticedChange* change = nullptr;
    return change;
  }

  decltype(EFI_BLOCK_IO_PROTOCOL::ReadBlocks) read;
};

TEST_F(FilesTest, ARemovableDiskStartsAgainWhenItsMediumIsNewToTheSearchOrChanged) {
  // Attached next to the stick but never expected in a list: only removable disks are started
  // again.
  host::Disk fixed;
  fixed.Attach();
  const std::vector<EFI_HANDLE> stick{disk_.handle()}, none;
  Restarts restarts;
  // The first search has seen no medium before, so the stick counts as new. The second finds the
  // same medium and leaves it alone.
  ASSERT_EQ(FindCurrentMedia(), EFI_SUCCESS);
  EXPECT_EQ(restarts.Take(), stick);
  ASSERT_EQ(FindCurrentMedia(), EFI_SUCCESS);
  EXPECT_EQ(restarts.Take(), none);

  // A copy of the medium with its own volume serial number in the boot sector, which the drive's
  // driver does not notice; a changed FAT block is only a file written.
  disk_.blocks()[0x27] ^= 0xFF;
  ASSERT_EQ(FindCurrentMedia(), EFI_SUCCESS);
  EXPECT_EQ(restarts.Take(), stick);
  // The first byte of block 2 lies outside the boot sector, so this change must not restart the
  // disk.
  disk_.blocks()[disk_.media().BlockSize * 2] ^= 0xFF;
  ASSERT_EQ(FindCurrentMedia(), EFI_SUCCESS);
  EXPECT_EQ(restarts.Take(), none);

  // Here the boot sector stays as it was, and the change shows through the failed read and the new
  // media id.
  const NoticedChange change(disk_);
  ASSERT_EQ(FindCurrentMedia(), EFI_SUCCESS);
  EXPECT_EQ(restarts.Take(), stick);

  // Taken out, then nothing more until a medium goes in.
  disk_.media().MediaPresent = false;
  ASSERT_EQ(FindCurrentMedia(), EFI_SUCCESS);
  EXPECT_EQ(restarts.Take(), stick);
  ASSERT_EQ(FindCurrentMedia(), EFI_SUCCESS);
  EXPECT_EQ(restarts.Take(), none);
}

}  // namespace
}  // namespace parlen
