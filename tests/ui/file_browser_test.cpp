#include "ui/dialogs/file_browser.h"

#include <algorithm>

#include "host/disk.h"
#include "resources/file_guids.h"
#include "tests/support/screen_text.h"
#include "tests/ui/toolkit_test.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

constexpr host::Key kNo = keys::kEnter;  // The question starts on No.
const std::vector<host::Key> kYes = {keys::kLeft, keys::kEnter};

class FileBrowserTest : public ToolkitTest {
 protected:
  explicit FileBrowserTest(const host::CoreOptions& options = {}) : ToolkitTest(options) {
    protected_stick_.media().ReadOnly = true;
    protected_stick_.AddFile(u"\\LOCKED.BIN", {});
    protected_stick_.Attach();
    stick_.AddFile(u"\\OLD.BIN", {'o'});
    stick_.AddFile(u"\\NOTES.TXT", {});
    stick_.AddFile(u"\\SUB\\INNER.BIN", {'i'});
    stick_.Attach();
  }

  FileBrowserCallbacks Callbacks() {
    return {.on_folder_read = {},
            .describe =
                [](const File&, const FileInfo& entry) {
                  return std::vector<std::u16string>{u"Name : " + entry.name};
                },
            .on_save =
                [this](const File& file) {
                  return save_status != EFI_SUCCESS ? save_status : file.Write(Bytes{content});
                },
            .on_load =
                [this](const File& file) {
                  loaded = file.ReadAll()->bytes().empty() ? 0 : file.ReadAll()->bytes()[0];
                  return EFI_SUCCESS;
                }};
  }

  // Keys for the browser and for the boxes that it opens, read one by one.
  EFI_STATUS Run(FileBrowserDialog& browser, const std::vector<host::Key>& keys,
                 std::u16string_view typed = {}, const std::vector<host::Key>& after = {}) {
    std::vector<host::Key> all = keys;
    for (const char16_t character : typed) all.push_back(character);
    all.insert(all.end(), after.begin(), after.end());
    rig.keyboard().Script(all);
    return RunModalLoop(browser, [&] { return browser.done(); });
  }

  std::vector<std::u16string> Rows(const SelectionList& list) {
    std::vector<std::u16string> rows;
    for (const ListItem& item : list.items()) rows.push_back(item.text);
    return rows;
  }

  host::Disk protected_stick_{host::DiskKind::kUsb, 0};
  host::Disk stick_{host::DiskKind::kUsb, 1};
  uint8_t content = 'a';
  EFI_STATUS save_status = EFI_SUCCESS;
  uint8_t loaded = 0;
};

// Enter opens the disk popup, Enter takes its first disk, Tab leaves the list for the name box.
const std::vector<host::Key> kToName = {keys::kEnter, keys::kEnter, keys::kTab};

TEST_F(FileBrowserTest, SavingAsksBeforeReplacingAndAFailureKeepsTheOldFile) {
  const auto save = [&](const std::vector<host::Key>& answer) {
    FileBrowserDialog browser(BrowserMode::kSave, u"*.BIN", Callbacks());
    std::vector<host::Key> after = {keys::kEnter};
    after.insert(after.end(), answer.begin(), answer.end());
    const EFI_STATUS status = Run(browser, kToName, u"NEW", after);
    EXPECT_EQ(stick_.open_files(), 1u);  // The folder that the browser shows.
    return status;
  };
  // The write-protected stick is not offered, so Enter takes the writable one.
  EXPECT_EQ(save({}), EFI_SUCCESS);
  EXPECT_EQ(stick_.FileContent(u"NEW.BIN"), Bytes{'a'});

  content = 'b';
  EXPECT_EQ(save({kNo, keys::kEscape}), EFI_ABORTED);
  EXPECT_EQ(stick_.FileContent(u"NEW.BIN"), Bytes{'a'});
  save_status = EFI_VOLUME_FULL;
  std::vector<host::Key> yes_then_leave = kYes;
  yes_then_leave.push_back(keys::kEscape);
  EXPECT_EQ(save(yes_then_leave), EFI_ABORTED);
  EXPECT_EQ(stick_.FileContent(u"NEW.BIN"), Bytes{'a'});
  save_status = EFI_SUCCESS;
  EXPECT_EQ(save(kYes), EFI_SUCCESS);
  EXPECT_EQ(stick_.FileContent(u"NEW.BIN"), Bytes{'b'});
  EXPECT_EQ(stick_.FilePaths(), (std::vector<std::u16string>{u"\\NEW.BIN", u"\\NOTES.TXT",
                                                             u"\\OLD.BIN", u"\\SUB\\INNER.BIN"}));
  EXPECT_TRUE(protected_stick_.FileContent(u"NEW.BIN") == std::nullopt);
}

TEST_F(FileBrowserTest, LoadingListsMatchingFilesGoesIntoFoldersAndOpensTheSelection) {
  FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", Callbacks());
  // Both sticks are offered for loading: Down takes the second.
  rig.keyboard().Script({keys::kDown, keys::kEnter});
  DrawAndCompose(browser);
  ActionRecord enter = KeyAction(keys::kEnter);
  ASSERT_EQ(Dispatch(browser, enter), EFI_SUCCESS);
  EXPECT_EQ(Rows(browser.file_list()), (std::vector<std::u16string>{u"SUB", u"OLD.BIN"}));
  EXPECT_EQ(browser.focus(), FileBrowserDialog::Focus::kFileList);
  EXPECT_EQ(browser.name(), u"");
  DrawAndCompose(browser);
  EXPECT_TRUE(test::Shows(rig.display(), u"OLD.BIN"));
  EXPECT_TRUE(test::Shows(rig.display(), u"File description"));
  rig.Screenshot("file_browser_load");

  EXPECT_TRUE(Offer(browser, KeyAction(keys::kDown)));
  EXPECT_EQ(browser.name(), u"OLD.BIN");
  EXPECT_EQ(Rows(browser.description()), std::vector<std::u16string>{u"Name : OLD.BIN"});
  EXPECT_TRUE(Offer(browser, KeyAction(keys::kUp)));
  EXPECT_TRUE(Offer(browser, KeyAction(keys::kEnter)));
  EXPECT_EQ(Rows(browser.file_list()), (std::vector<std::u16string>{u"..", u"INNER.BIN"}));
  EXPECT_TRUE(Offer(browser, KeyAction(keys::kEnter)));
  EXPECT_EQ(Rows(browser.file_list()), (std::vector<std::u16string>{u"SUB", u"OLD.BIN"}));

  EXPECT_TRUE(Offer(browser, KeyAction(keys::kDown)));
  EXPECT_TRUE(Offer(browser, KeyAction(keys::kEnter)));
  EXPECT_TRUE(browser.done());
  EXPECT_EQ(loaded, 'o');
}

// A press on a row only chooses it: the name box shows the pressed name before anything is
// loaded or overwritten, and Enter acts on it.
TEST_F(FileBrowserTest, APressOnARowChoosesItAndEnterActsOnThePressedName) {
  stick_.AddFile(u"\\A.BIN", {'A'});
  stick_.AddFile(u"\\B.BIN", {'B'});
  for (const BrowserMode mode : {BrowserMode::kLoad, BrowserMode::kSave}) {
    const bool load = mode == BrowserMode::kLoad;
    SCOPED_TRACE(load ? "load" : "save");
    FileBrowserDialog browser(mode, u"*.BIN", Callbacks());
    // Saving offers only the writable stick; loading offers both, and Down takes that one.
    std::vector<host::Key> to_stick = {keys::kEnter};
    if (load) to_stick.insert(to_stick.begin(), keys::kDown);
    rig.keyboard().Script(to_stick);
    DrawAndCompose(browser);
    ActionRecord enter = KeyAction(keys::kEnter);
    ASSERT_EQ(Dispatch(browser, enter), EFI_SUCCESS);
    const std::vector<std::u16string> rows = Rows(browser.file_list());
    const auto row_of = [&](std::u16string_view name) {
      return static_cast<int>(std::find(rows.begin(), rows.end(), name) - rows.begin());
    };
    ASSERT_LT(row_of(u"B.BIN"), static_cast<int>(rows.size()));
    const Rect first = browser.file_list().geometry().first_row;
    const auto press = [&](std::u16string_view name) {
      const Point at = Middle(first.Moved({0, row_of(name) * first.height}));
      return Offer(browser, PointerAction(at, PointerEvent::kLeftClick));
    };

    loaded = 0;
    for (size_t i = 0; i < rows.size() && browser.name() != u"A.BIN"; ++i) {
      Offer(browser, KeyAction(keys::kDown));
    }
    ASSERT_EQ(browser.name(), u"A.BIN");
    ASSERT_TRUE(press(u"B.BIN"));
    EXPECT_FALSE(browser.done());
    EXPECT_EQ(browser.name(), u"B.BIN");
    EXPECT_EQ(browser.focus(), FileBrowserDialog::Focus::kFileList);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(stick_.FileContent(u"A.BIN"), Bytes{'A'});
    // A name typed over it gives way to the row's name when the row is pressed again.
    Offer(browser, KeyAction(keys::kTab));
    Offer(browser, KeyAction(u'X'));
    ASSERT_NE(browser.name(), u"B.BIN");
    ASSERT_TRUE(press(u"B.BIN"));
    EXPECT_EQ(browser.name(), u"B.BIN");
    // A folder is chosen and not opened; its row leaves the name box as it was.
    ASSERT_TRUE(press(u"SUB"));
    EXPECT_EQ(Rows(browser.file_list()), rows);
    EXPECT_EQ(browser.name(), u"B.BIN");
    ASSERT_TRUE(press(u"B.BIN"));

    if (load) {
      EXPECT_TRUE(Offer(browser, KeyAction(keys::kEnter)));
      EXPECT_EQ(loaded, 'B');
    } else {
      rig.keyboard().Script(kYes);
      EXPECT_TRUE(Offer(browser, KeyAction(keys::kEnter)));
      EXPECT_EQ(stick_.FileContent(u"B.BIN"), Bytes{'a'});
      EXPECT_EQ(stick_.FileContent(u"A.BIN"), Bytes{'A'});
    }
    EXPECT_TRUE(browser.done());
  }
}

TEST_F(FileBrowserTest, WithoutADiskItSaysSoAndEscapeLeaves) {
  FileBrowserDialog browser(BrowserMode::kSave, u"*.BIN", Callbacks());
  DrawAndCompose(browser);
  // Tab to the name box, Enter presses Save there.
  EXPECT_TRUE(Offer(browser, KeyAction(keys::kTab)));
  EXPECT_EQ(browser.focus(), FileBrowserDialog::Focus::kNameBox);
  for (const char16_t character : u"x") {
    if (character) Offer(browser, KeyAction(character));
  }
  rig.Then([&] { EXPECT_TRUE(test::Shows(rig.display(), u"Please select a disk.")); });
  rig.ThenPress({keys::kEnter});
  EXPECT_TRUE(Offer(browser, KeyAction(keys::kEnter)));
  EXPECT_FALSE(browser.done());
  ActionRecord escape = KeyAction(keys::kEscape);
  EXPECT_EQ(Dispatch(browser, escape), EFI_ABORTED);
}

class LargeFileBrowserTest : public FileBrowserTest {
 protected:
  LargeFileBrowserTest() : FileBrowserTest({.modes = {{1920, 1080}}}) {}
};

TEST_F(LargeFileBrowserTest, TheLargeLayoutShowsTheSameParts) {
  for (int i = 0; i < 20; ++i) stick_.AddFile(Numbered(u"\\PROFILE", i) + u".BIN", {});
  FileBrowserDialog browser(BrowserMode::kSave, u"*.BIN", Callbacks());
  DrawAndCompose(browser);
  EXPECT_EQ(browser.rect(), (Rect{88, 175, 1744, 774}));
  rig.keyboard().Script({keys::kEnter});
  ActionRecord enter = KeyAction(keys::kEnter);
  ASSERT_EQ(Dispatch(browser, enter), EFI_SUCCESS);
  DrawAndCompose(browser);
  EXPECT_EQ(browser.file_list().items().size(), 22u);
  EXPECT_TRUE(browser.file_list().model().scrolls());
  EXPECT_TRUE(test::Shows(rig.display(), u"PROFILE0.BIN"));
  rig.Screenshot("file_browser_large");
}

}  // namespace
}  // namespace parlen
