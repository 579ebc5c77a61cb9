/*
 * Runs the wildcard matcher on a table of names and the file browser's model on a USB disk of the
 * test host. The model starts without a volume; OpenRoot gives it one, after which its list,
 * OpenEntry and the name methods work on the folder it has open. The fixture's disk mixes
 * matching, hidden and unrelated files, so the lists also prove what is left out.
 */
#include "ui/dialogs/file_browser_model.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "host/disk.h"

namespace parlen {
namespace {

TEST(Wildcards, MatchLettersInAnyCase) {
  // A star also matches nothing, so .HIDDEN fits *.* but README, which has no dot, does not; ?
  // takes exactly one character. For a.bin.bin the star must reach past the first .bin. Ignoring
  // case does not extend to Ä.
  const struct {
    std::u16string_view pattern, name;
    bool match;
  } cases[] = {
      {u"*.BIN", u"report.bin", true},
      {u"*.BIN", u"REPORT.BIN", true},
      {u"*.BIN", u"report.bin.txt", false},
      {u"*.BIN", u"a.bin.bin", true},
      {u"?.BIN", u"A.BIN", true},
      {u"?.BIN", u"AB.BIN", false},
      {u"*.*", u"README", false},
      {u"*.*", u".HIDDEN", true},
      {u"*", u"", true},
      {u"a*b*c", u"aXbYbZc", true},
      {u"a*b*c", u"aXbYbZ", false},
      {u"Ä*", u"ä", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
        << testing::PrintToString(std::u16string(c.pattern) + u" " + std::u16string(c.name));
  }
  EXPECT_EQ(PatternExtension(u"*.BIN"), u".BIN");
  EXPECT_EQ(PatternExtension(u"*."), u"");
  EXPECT_EQ(PatternExtension(u"*"), u"");
}

class FileBrowserModelTest : public testing::Test {
 protected:
  FileBrowserModelTest() {
    disk_.AddFile(u"\\B.BIN", {});
    disk_.AddFile(u"\\NOTES.TXT", {});
    disk_.AddFile(u"\\a.bin", {});
    disk_.AddFile(u"\\SECRET.BIN", {});
    disk_.SetAttributes(u"\\SECRET.BIN", EFI_FILE_HIDDEN);
    disk_.AddFile(u"\\HIDE\\X.BIN", {});
    disk_.SetAttributes(u"\\HIDE", EFI_FILE_HIDDEN);
    disk_.AddFile(u"\\SUB\\C.BIN", {});
    disk_.AddFile(u"\\SUB\\DEEP\\D.BIN", {});
    disk_.AddFile(u"\\profile.BIN", {});
    disk_.Attach();
  }

  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const FileInfo& entry : model_.entries()) names.push_back(entry.name);
    return names;
  }

  size_t IndexOf(std::u16string_view name) const {
    for (size_t i = 0; i < model_.entries().size(); ++i) {
      if (model_.entries()[i].name == name) return i;
    }
    return SIZE_MAX;
  }

  // Members are destroyed in reverse order, so the model goes first, then the disk, and core_
  // last.
  host::Core core_;
  host::Disk disk_{host::DiskKind::kUsb};
  FileBrowserModel model_{u"*.BIN"};
};

TEST_F(FileBrowserModelTest, FoldersComeFirstAndTheStackKnowsTheRoot) {
  using Names = std::vector<std::u16string>;
  EXPECT_FALSE(model_.has_volume());
  ASSERT_EQ(model_.OpenRoot(std::move(*OpenVolumeRoot(&disk_))), EFI_SUCCESS);
  EXPECT_TRUE(model_.at_root());
  // The local alias hides the method of the same name, hence this->. Sorting ignores case: a.bin
  // stands before B.BIN.
  EXPECT_EQ(this->Names(), (Names{u"SUB", u"a.bin", u"B.BIN", u"profile.BIN"}));
  EXPECT_EQ(model_.OpenEntry(IndexOf(u"B.BIN")), EFI_INVALID_PARAMETER);

  ASSERT_EQ(model_.OpenEntry(IndexOf(u"SUB")), EFI_SUCCESS);
  EXPECT_EQ(this->Names(), (Names{u"..", u"DEEP", u"C.BIN"}));
  ASSERT_EQ(model_.OpenEntry(IndexOf(u"DEEP")), EFI_SUCCESS);
  EXPECT_EQ(this->Names(), (Names{u"..", u"D.BIN"}));
  // Below the root, entry 0 is the .. row, so opening it twice climbs from DEEP through SUB to the
  // root.
  ASSERT_EQ(model_.OpenEntry(0), EFI_SUCCESS);
  ASSERT_EQ(model_.OpenEntry(0), EFI_SUCCESS);
  EXPECT_TRUE(model_.at_root());
  EXPECT_EQ(this->Names(), (Names{u"SUB", u"a.bin", u"B.BIN", u"profile.BIN"}));
}

TEST_F(FileBrowserModelTest, AFolderShowsTheFileThatAPowerFailureKeptAsideDuringASave) {
  disk_.AddFile(u"\\SUB\\KEPT.BIN~$OLD", {'k'});
  ASSERT_EQ(model_.OpenRoot(std::move(*OpenVolumeRoot(&disk_))), EFI_SUCCESS);
  ASSERT_EQ(model_.OpenEntry(IndexOf(u"SUB")), EFI_SUCCESS);
  EXPECT_EQ(this->Names(), (std::vector<std::u16string>{u"..", u"DEEP", u"C.BIN", u"KEPT.BIN"}));
  // Listing the folder has brought the file back under its own name on the disk, with its content
  // intact.
  EXPECT_EQ(disk_.FileContent(u"\\SUB\\KEPT.BIN"), Bytes{'k'});
}

TEST_F(FileBrowserModelTest, NamesForSavingAndLoading) {
  ASSERT_EQ(model_.OpenRoot(std::move(*OpenVolumeRoot(&disk_))), EFI_SUCCESS);
  // Blanks around the name go and the pattern's extension is added, unless the name already ends
  // in it, in capitals or not.
  EXPECT_EQ(model_.SaveName(u"  profile "), u"profile.BIN");
  EXPECT_EQ(model_.SaveName(u"profile.bin"), u"profile.bin");
  EXPECT_EQ(model_.SaveName(u"   "), std::nullopt);
  EXPECT_EQ(model_.OpenForLoad(u" profile ")->Info()->name, u"profile.BIN");
  EXPECT_EQ(model_.OpenForLoad(u"SUB").status(), EFI_ACCESS_DENIED);
  EXPECT_EQ(model_.OpenForLoad(u"NONE").status(), EFI_NOT_FOUND);
  EXPECT_EQ(model_.OpenForLoad(u"SUB\\C")->Info()->name, u"C.BIN");  // A path is the user's.
}

}  // namespace
}  // namespace parlen
