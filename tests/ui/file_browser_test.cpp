#include "ui/dialogs/file_browser.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/image_files.h"
#include "graphics/text/text_image.h"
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

// Both sticks are offered for loading: Enter opens the disk popup, Down and Enter take the second,
// whose root holds SUB and OLD.BIN.
void OpenSecondStick(FileBrowserDialog& browser, UiRig& rig) {
  rig.keyboard().Script({keys::kDown, keys::kEnter});
  DrawAndCompose(browser);
  ActionRecord enter = KeyAction(keys::kEnter);
  ASSERT_EQ(Dispatch(browser, enter), EFI_SUCCESS);
  DrawAndCompose(browser);
}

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
  OpenSecondStick(browser, rig);
  EXPECT_EQ(Rows(browser.file_list()), (std::vector<std::u16string>{u"SUB", u"OLD.BIN"}));
  EXPECT_EQ(browser.focus(), FileBrowserDialog::Focus::kFileList);
  EXPECT_EQ(browser.name(), u"");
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

// The second click of a double click comes as Enter's action: on the row that the first click
// chose, it opens a folder or acts on a file; on another row it does nothing.
TEST_F(FileBrowserTest, ADoubleClickOnTheChosenRowOpensItAsEnterDoes) {
  FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", Callbacks());
  OpenSecondStick(browser, rig);
  ASSERT_EQ(Rows(browser.file_list()), (std::vector<std::u16string>{u"SUB", u"OLD.BIN"}));
  const Rect first = browser.file_list().geometry().first_row;
  const auto click = [&](int row, PointerEvent event) {
    return Offer(browser, PointerAction(Middle(first.Moved({0, row * first.height})), event));
  };
  EXPECT_TRUE(click(1, PointerEvent::kLeftClick));
  click(0, PointerEvent::kLeftDoubleClick);
  EXPECT_EQ(Rows(browser.file_list()), (std::vector<std::u16string>{u"SUB", u"OLD.BIN"}));
  EXPECT_EQ(loaded, 0);

  EXPECT_TRUE(click(0, PointerEvent::kLeftClick));
  EXPECT_TRUE(click(0, PointerEvent::kLeftDoubleClick));
  EXPECT_EQ(Rows(browser.file_list()), (std::vector<std::u16string>{u"..", u"INNER.BIN"}));
  EXPECT_FALSE(browser.done());
  EXPECT_TRUE(click(1, PointerEvent::kLeftClick));
  EXPECT_EQ(browser.name(), u"INNER.BIN");
  EXPECT_TRUE(click(1, PointerEvent::kLeftDoubleClick));
  EXPECT_TRUE(browser.done());
  EXPECT_EQ(loaded, 'i');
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

// Each pane has a shaded header, a body shaded from light to mid grey inside a dark outline and a
// mid-grey inner border, and a footer bar shaded darker; the lists let the body show through.
TEST_F(FileBrowserTest, ThePanesAreShadedInsideTwoBorders) {
  FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", Callbacks());
  OpenSecondStick(browser, rig);
  constexpr int kTop = 188, kHeader = 32, kBottom = 188 + 32 + 380 + 7 - 1;
  for (const int left : {50, 694}) {
    SCOPED_TRACE(left);
    const auto at = [&](int x, int y) { return Pixel({left + x, y}) & kColorMask; };
    EXPECT_GT(at(5, kTop), at(5, kTop + kHeader - 1));
    EXPECT_EQ(at(0, kTop + 100), 0x464646u);
    EXPECT_EQ(at(1, kTop + 100), 0x8D8D8Du);
    EXPECT_EQ(at(5, kTop + kHeader + 2), 0xC0C0C0u);
    EXPECT_GT(at(5, kTop + 200), at(5, kTop + 300));
    EXPECT_EQ(at(5, kBottom - 8), 0x8D8D8Du);
    EXPECT_GT(at(5, kBottom - 7), at(5, kBottom - 1));
    EXPECT_EQ(at(5, kBottom), 0x464646u);
  }
}

// The browser's texts keep the sizes of its own table whatever size the rest of the screen has,
// and the rows take the pane's width unless the list needs its scroll bar.
TEST_F(FileBrowserTest, TextsAndRowsTakeTheBrowsersOwnMeasures) {
  Screen().font = {20, 20};
  FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", Callbacks());
  OpenSecondStick(browser, rig);
  for (const std::u16string_view text :
       {u"Files", u"File description", u"File Name", u"OLD.BIN", u"Name : SUB"}) {
    const Size size = RenderTextToImage(text, {16, 16}, kBlack).image.size();
    const std::vector<Rect> found = test::FindText(rig.display(), text);
    EXPECT_TRUE(std::ranges::any_of(found, [&](Rect rect) { return rect.size() == size; }))
        << std::string(text.begin(), text.end());
  }
  EXPECT_EQ(browser.file_list().geometry().first_row.width, 600);
  EXPECT_EQ(browser.description().geometry().first_row.width, 260);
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

struct BrowserScreen {
  host::Resolution resolution;
  Rect disk_button;
  int row_height;
  int icon_cell_width;
  int popup_top_margin;  // Also the bottom one.
  int popup_side_margin;
  int scroll_bar_x;  // Of the file list.
};

class FileBrowserLayoutTest : public FileBrowserTest,
                              public testing::WithParamInterface<BrowserScreen> {
 protected:
  FileBrowserLayoutTest() : FileBrowserTest({.modes = {GetParam().resolution}}) {}

  // Each channel laid over with the dimming colour 0x050505 at alpha 102.
  // The panel of the volumes, with that many rows.
  static Rect PopupRect(int rows) {
    const BrowserScreen& screen = GetParam();
    return {screen.disk_button.x, screen.disk_button.bottom(), screen.disk_button.width,
            rows * screen.row_height + 2 * screen.popup_top_margin};
  }

  static uint32_t Dimmed(uint32_t color) {
    uint32_t dimmed = 0;
    for (const int shift : {0, 8, 16}) {
      const uint32_t channel = (color >> shift) & 0xFF;
      dimmed |= ((channel * (255 - 102) + 5 * 102 + 127) / 255) << shift;
    }
    return dimmed;
  }
};

// The volumes drop down from the disk button on a panel shaded from 0xEFEFEF to 0xD2D2D2, with
// their icons centred in cells 8 pixels right of the button's edge, over the screen blurred and
// darkened; the screen comes back after.
TEST_P(FileBrowserLayoutTest, TheDiskPopupDropsOnAShadedPanelOverTheDimmedScreen) {
  const BrowserScreen& screen = GetParam();
  FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", Callbacks());
  DrawAndCompose(browser);
  const std::vector<uint32_t> before = Pixels();
  const Rect button = screen.disk_button;
  const Rect popup = PopupRect(2);
  const Point far{button.x + 40, popup.bottom() + 200};  // In the Files pane, away from it all.
  rig.Then([&] {
    rig.Screenshot("file_browser_disks_" + std::to_string(screen.resolution.width));
    const auto at = [&](Point point) { return Pixel(point) & kColorMask; };
    EXPECT_EQ(at({popup.x + 1, popup.y}), 0xEFEFEFu);
    EXPECT_EQ(at({popup.right() - 1, popup.bottom() - 1}), 0xD2D2D2u);
    const uint32_t behind = before[far.y * screen.resolution.width + far.x] & kColorMask;
    EXPECT_NEAR(static_cast<int>(at(far) & 0xFF), static_cast<int>(Dimmed(behind) & 0xFF), 2);

    // The second row is not highlighted: its icon is what differs from the panel there.
    const int top = popup.y + screen.popup_top_margin + screen.row_height;
    int left = popup.right();
    for (int y = top; y < top + screen.row_height; ++y) {
      for (int x = popup.x; x < popup.x + 8 + screen.icon_cell_width; ++x) {
        if (at({x, y}) != at({popup.x, y})) left = std::min(left, x);
      }
    }
    const Image& icon = CachedImage(screen.resolution.width == 1920 ? files::kFileIconUsbLarge
                                                                    : files::kFileIconUsbSmall);
    int drawn = icon.width();
    for (int y = 0; y < icon.height(); ++y) {
      for (int x = 0; x < icon.width(); ++x) {
        if (AlphaOf(icon.surface().Row(y)[x]) > 0) drawn = std::min(drawn, x);
      }
    }
    EXPECT_NEAR(left, button.x + 8 + (screen.icon_cell_width - icon.width()) / 2 + drawn, 1);
  });
  rig.ThenPress({keys::kEscape});
  ActionRecord enter = KeyAction(keys::kEnter);
  ASSERT_EQ(Dispatch(browser, enter), EFI_SUCCESS);
  EXPECT_TRUE(Pixels() == before);
}

// With more volumes than fit below the disk button, the panel stops above the canvas's bottom,
// and its scroll bar stands a side margin inside the panel's right edge, level with the rows.
TEST_P(FileBrowserLayoutTest, ManyVolumesScrollInAPanelThatStopsAboveTheBottom) {
  const BrowserScreen& screen = GetParam();
  std::vector<std::unique_ptr<host::Disk>> sticks;
  for (uint8_t port = 2; port < 24; ++port) {
    sticks.push_back(std::make_unique<host::Disk>(host::DiskKind::kUsb, port));
    sticks.back()->Attach();
  }
  FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", Callbacks());
  DrawAndCompose(browser);
  const int rows = (static_cast<int>(screen.resolution.height) - screen.disk_button.bottom() -
                    2 * screen.popup_top_margin) /
                   screen.row_height;
  ASSERT_LT(rows, 24);
  const Rect popup = PopupRect(rows);
  rig.Then([&] {
    rig.Screenshot("file_browser_many_disks_" + std::to_string(screen.resolution.width));
    const auto at = [&](Point point) { return Pixel(point) & kColorMask; };
    EXPECT_EQ(at({popup.x + 1, popup.bottom() - 1}), 0xD2D2D2u);
    EXPECT_NE(at({popup.x + 1, popup.bottom()}), 0xD2D2D2u);
    // The up arrow's picture, where it is opaque.
    const Image& arrow = CachedImage(files::kScrollUp);
    const Point bar{popup.right() - screen.popup_side_margin - arrow.width(),
                    popup.y + screen.popup_top_margin};
    int matched = 0;
    for (int y = 0; y < arrow.height(); ++y) {
      for (int x = 0; x < arrow.width(); ++x) {
        const Color pixel = arrow.surface().Row(y)[x];
        if (AlphaOf(pixel) != kOpaque) continue;
        EXPECT_EQ(at({bar.x + x, bar.y + y}), pixel & kColorMask) << x << ", " << y;
        ++matched;
      }
    }
    EXPECT_GT(matched, 0);
  });
  rig.ThenPress({keys::kEscape});
  ActionRecord enter = KeyAction(keys::kEnter);
  ASSERT_EQ(Dispatch(browser, enter), EFI_SUCCESS);
}

// A long list's scroll bar stands with its right edge a list margin inside the pane's.
TEST_P(FileBrowserLayoutTest, TheFileListsScrollBarStandsAMarginInsideThePane) {
  for (int i = 0; i < 20; ++i) stick_.AddFile(Numbered(u"\\PROFILE", i) + u".BIN", {});
  FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", Callbacks());
  OpenSecondStick(browser, rig);
  const SelectionList& list = browser.file_list();
  ASSERT_TRUE(list.model().scrolls());
  const Rect first = list.geometry().first_row;
  const int arrow_y = first.y + list.model().visible_rows() * first.height - 5;
  const auto click = [&](int x) {
    Offer(browser, PointerAction({x, arrow_y}, PointerEvent::kLeftClick));
    return list.model().selected();  // The arrows move the selection.
  };
  EXPECT_EQ(click(GetParam().scroll_bar_x - 3), 0);
  EXPECT_EQ(click(GetParam().scroll_bar_x + 22), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FileBrowserLayoutTest,
    testing::Values(BrowserScreen{{1024, 768}, {50, 140, 924, 36}, 28, 30, 8, 4, 637},
                    BrowserScreen{{1920, 1080}, {124, 195, 1672, 50}, 39, 34, 11, 6, 1205}));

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
  EXPECT_EQ(browser.file_list().geometry().first_row.width, 1120 - 2 * 16 - 40);
  EXPECT_TRUE(test::Shows(rig.display(), u"PROFILE0.BIN"));
  rig.Screenshot("file_browser_large");
}

}  // namespace
}  // namespace parlen
