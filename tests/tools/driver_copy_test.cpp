#include "tools/copy/driver_copy.h"

#include "host/core.h"
#include "host/disk.h"
#include "host/path_bytes.h"
#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;
using Paths = std::vector<std::u16string>;

// A SATA drive's CD, whose El Torito image the firmware shows as a CD-ROM partition.
Bytes CdPartitionPath() {
  std::vector<host::PathNode> nodes = host::PciFunction(0x1F, 2);
  const uint16_t sata[] = {1, 0xFFFF, 0};
  nodes.push_back({MESSAGING_DEVICE_PATH, MSG_SATA_DP, host::ToBytes(BytesOf(sata))});
  nodes.push_back({MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, Bytes(20)});
  return host::MakePath(nodes);
}

class DriverCopyTest : public SetupMachine {
 protected:
  DriverCopyTest() : stick_(machine_.AddDisk(host::DiskKind::kUsb)) {}

  host::Disk& AddCd() {
    host::Disk& cd = machine_.AddDisk(CdPartitionPath(), true);
    cd.media().ReadOnly = true;
    return cd;
  }
  void StartCopy() {
    EnterSetup();
    GoToTab(u"Tools");
    GoToItem(u"Copy Driver from CD");
    machine_.Press(keys::kEnter);
    machine_.RunFor(1s);
  }

  host::Disk& stick_;
};

TEST_F(DriverCopyTest, TheFolderGoesToTheStickRootAndReplacesWhatWasThere) {
  host::Disk& cd = AddCd();
  cd.AddFile(u"\\SATADRV\\F6FLPY.ZIP", Bytes(100'000, 7));
  cd.AddFile(u"\\SATADRV\\X64\\DEEP\\IASTOR.SYS", Bytes{1, 2, 3});
  cd.AddFile(u"\\OTHER.TXT", Bytes{9});
  stick_.AddFile(u"\\F6FLPY.ZIP", Bytes(200'000, 1));
  StartCopy();
  ASSERT_TRUE(WaitForText(machine_, u"Select Disk"));
  machine_.Press(keys::kEnter);
  machine_.RunFor(2s);
  EXPECT_EQ(stick_.FileContent(u"\\F6FLPY.ZIP"), Bytes(100'000, 7));
  EXPECT_EQ(stick_.FileContent(u"\\X64\\DEEP\\IASTOR.SYS"), (Bytes{1, 2, 3}));
  EXPECT_FALSE(stick_.FileContent(u"\\OTHER.TXT"));
  EXPECT_FALSE(stick_.FileContent(u"\\SATADRV\\F6FLPY.ZIP"));
  EXPECT_FALSE(Shows(u"Error Occur"));
  EXPECT_EQ(stick_.open_files(), 0u);
}

TEST_F(DriverCopyTest, EachFailureHasItsMessageAndLeavingTheMenuHasNone) {
  struct Case {
    const char* what;
    bool cd;
    size_t stick_capacity;
    host::Key key;
    std::u16string_view message;
    // What was copied before the failure stays, and no part of a file.
    Paths left;
  };
  const Case cases[] = {
      {"no CD", false, 1 << 20, keys::kEnter, u"Please Insert Support CD", {}},
      {"the menu left", true, 1 << 20, keys::kEscape, u"", {}},
      // Room for the small file and a piece of the big one.
      {"a full stick",
       true,
       80'000,
       keys::kEnter,
       u"Error Occur When Copy Files. Please Check Disk and Try Again.",
       {u"\\A.TXT"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    if (test.cd) {
      host::Disk& cd = AddCd();
      cd.AddFile(u"\\SATADRV\\A.TXT", Bytes(10, 1));
      cd.AddFile(u"\\SATADRV\\BIG.ZIP", Bytes(100'000, 7));
    }
    stick_.capacity = test.stick_capacity;
    StartCopy();
    if (test.cd) {
      ASSERT_TRUE(WaitForText(machine_, u"Select Disk"));
      machine_.Press(test.key);
      machine_.RunFor(2s);
    }
    if (!test.message.empty()) {
      EXPECT_TRUE(WaitForText(machine_, test.message));
    } else {
      EXPECT_FALSE(Shows(u"Please"));
      EXPECT_FALSE(Shows(u"Error Occur"));
    }
    EXPECT_EQ(stick_.FilePaths(), test.left);
    machine_.PowerOff();
  }
}

TEST_F(DriverCopyTest, AFileThatDoesNotFitLeavesTheOlderOneWhole) {
  AddCd().AddFile(u"\\SATADRV\\F6FLPY64.ZIP", Bytes(5 << 20, 7));
  stick_.capacity = 4 << 20;
  stick_.AddFile(u"\\F6FLPY64.ZIP", Bytes(1 << 20, 1));
  // A power failure during an earlier copy left this aside, without its new copy.
  stick_.AddFile(u"\\NOTES.TXT~$OLD", Bytes{'n'});
  StartCopy();
  ASSERT_TRUE(WaitForText(machine_, u"Select Disk"));
  machine_.Press(keys::kEnter);
  EXPECT_TRUE(
      WaitForText(machine_, u"Error Occur When Copy Files. Please Check Disk and Try Again."));
  EXPECT_EQ(stick_.FilePaths(), (Paths{u"\\F6FLPY64.ZIP", u"\\NOTES.TXT"}));
  EXPECT_EQ(stick_.FileContent(u"\\F6FLPY64.ZIP"), Bytes(1 << 20, 1));
  EXPECT_EQ(stick_.FileContent(u"\\NOTES.TXT"), Bytes{'n'});
  EXPECT_EQ(stick_.open_files(), 0u);
}

TEST(CopyFolderTree, ASourceThatIsAFileOrAnEmptyFolderCopiesNothing) {
  for (const bool is_file : {true, false}) {
    SCOPED_TRACE(is_file);
    host::Core core;
    host::Disk& disk = core.AddDisk(host::DiskKind::kSata);
    host::Disk& stick = core.AddDisk(host::DiskKind::kUsb);
    const auto from = OpenVolumeRoot(static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(&disk));
    const auto to = OpenVolumeRoot(static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(&stick));
    ASSERT_TRUE(from && to);
    if (is_file) disk.AddFile(u"\\SATADRV", Bytes{1, 2});
    const auto source = is_file ? from->Open(kSupportCdFolder, FileMode::kRead)
                                : from->CreateFolder(kSupportCdFolder);
    ASSERT_TRUE(source);
    ProgressBox no_box;
    EXPECT_EQ(CopyFolderTree(*source, *to, no_box), EFI_SUCCESS);
    EXPECT_TRUE(stick.FilePaths().empty());
    EXPECT_EQ(stick.open_files(), 1u);  // the root
  }
}

}  // namespace
}  // namespace parlen::test
