// Pages, frames, links and options, on the forms of another driver.
#include "ui/page.h"

#include <algorithm>
#include <set>

#include "browser/form_browser.h"
#include "browser/page_visibility.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "platform/print.h"
#include "resources/setup_layout.h"
#include "tests/support/setup_machine.h"
#include "tests/support/test_form_driver.h"
#include "ui/decorations.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/post_boxes.h"

namespace parlen::test {
namespace {

using namespace ifr;
using namespace std::chrono_literals;

// Two digits keep one name from being the start of another: 1 gives "Row 01", whereas "Row 1"
// would also begin "Row 10". This holds up to 99.
std::u16string RowName(int number) { return UnicodeSPrint(u"Row %02d", number); }

class PageTest : public SetupMachine {
 protected:
  // The id is also the offset of the question's byte, so a test finds the value of switch 3 in
  // driver_->storage[3]. What is passed as more lands inside the question's scope, after the
  // options.
  Ifr Switch(uint16_t id, std::u16string_view prompt, uint8_t flags = 0, const Ifr& more = {}) {
    return OneOf({id, text_(prompt), 0, kTestStore.At(id), flags},
                 {Option(text_(u"Off"), 0), Option(text_(u"On"), 1), more});
  }
  Ifr Link(uint16_t id, std::u16string_view prompt, Target target, uint8_t flags = 0) {
    return Ref({id, text_(prompt), 0, {}, flags}, target);
  }
  // Both ends are included, and each number becomes a question id. Other questions of the form set
  // need ids outside the range, which is why forms with links 1 and 2 start their rows at 3.
  Ifr Rows(int first, int last) {
    Ifr rows;
    for (int number = first; number <= last; ++number) rows += Switch(number, RowName(number));
    return rows;
  }
  Ifr SubForm(uint16_t id, std::u16string_view title, const Ifr& items) {
    return Form(id, text_(title), items);
  }

  // Whatever has to be there at power-on, such as screen modes or further drivers, must be set up
  // before this call.
  void Start(const Ifr& items, const Ifr& more = {}) {
    AddForm(items, more);
    EnterSetup();
    OpenTestForm();
  }
  void OnChanging(std::function<EFI_STATUS()> act) {
    // The function is captured by value, since the parameter is gone long before the driver is
    // called. Actions other than CHANGING are answered with EFI_UNSUPPORTED.
    driver_->on_callback = [act](const TestFormDriver::Call& call) {
      return call.action == EFI_BROWSER_ACTION_CHANGING ? act() : EFI_UNSUPPORTED;
    };
  }
  // Before the power-on: another form set under the main one's GUID, whose Main form shows "Copy".
  // Power off before the test ends, while its driver is there.
  void AddMainFormSetCopy() {
    machine_.AddDriver([this](host::Core&) {
      copy_ = std::make_unique<TestFormDriver>(kMainFormSet);
      // The copy has a driver handle of its own, but its package list is published through text_.
      // So text_.handle() names the copy afterwards.
      text_.Publish(FormSet(kMainFormSet, text_(u"Copy"), 0,
                            Form(setup_layout::kMainForm, text_(u"Main"), Text(text_(u"Copy")))),
                    copy_->handle());
    });
  }
  // Checks both ends of the view and the neighbour beyond each: for 2 to 17, rows 2 and 17 are
  // shown and rows 1 and 18 are not. At the top the neighbour is "Row 00", which no form has.
  void ExpectRowsInView(int first, int last) {
    EXPECT_TRUE(Shows(RowName(first)) && Shows(RowName(last))) << first << " to " << last;
    EXPECT_FALSE(Shows(RowName(first - 1)) || Shows(RowName(last + 1))) << first << " to " << last;
  }

  static constexpr EFI_GUID kMainFormSet = Guid("7B59104A-C00D-4158-87FF-F04D6396A915");
  std::unique_ptr<TestFormDriver> copy_;
};

TEST_F(PageTest, KeysScrollSixteenRowsAndNeverWrap) {
  // The hidden rows between 8 and 9 must take up no room, or row 16 would not be in the first
  // view.
  Start({Rows(1, 8), Hidden(Rows(50, 60)), Rows(9, 40)});
  machine_.Press(keys::kUp);
  machine_.Press(keys::kDown, 15);
  ExpectRowsInView(1, 16);
  machine_.Press(keys::kDown);
  ExpectRowsInView(2, 17);

  // Each move starts where the one before ended. PageDown from 17, the last row in view, goes
  // sixteen on to 33, and the next stops at 40. PageUp counts from the top of the view instead:
  // with 25 to 40 in view it lands on 9.
  const std::pair<host::Key, int> moves[] = {
      {keys::kPageDown, 33}, {keys::kPageDown, 40}, {keys::kDown, 40}, {keys::kPageUp, 9},
      {keys::kUp, 8},        {keys::kHome, 1},      {keys::kEnd, 40}};
  for (const auto& [key, row] : moves) {
    machine_.Press(key);
    EXPECT_EQ(FocusedPrompt(), RowName(row)) << row;
  }
  ExpectRowsInView(25, 40);
}

// Five rows cannot scroll, so here the two keys have to move the focus by themselves.
TEST_F(PageTest, HomeAndEndReachTheEndsOfAPageThatFits) {
  Start(Rows(1, 5));
  machine_.Press(keys::kEnd);
  EXPECT_EQ(FocusedPrompt(), RowName(5));
  machine_.Press(keys::kHome);
  EXPECT_EQ(FocusedPrompt(), RowName(1));
}

TEST_F(PageTest, TheWheelAndTheScrollBarScroll) {
  Start(Rows(1, 40));
  machine_.MoveMouse(400, 300);
  // Three notches take the focus from row 1 to row 4.
  machine_.Scroll(-3);
  EXPECT_EQ(FocusedPrompt(), RowName(4));
  // The arrows move the view; the focus stays while it is in view.
  machine_.Click(684, 712);
  ExpectRowsInView(2, 17);
  EXPECT_EQ(FocusedPrompt(), RowName(4));
  machine_.Click(684, 174);
  ExpectRowsInView(1, 16);
  // Four steps make row 5 the first in view. Row 4, which had the focus, is now above it, so the
  // focus is drawn along to row 5.
  for (int click = 0; click < 4; ++click) machine_.Click(684, 712);
  EXPECT_EQ(FocusedPrompt(), RowName(5));
  machine_.Drag(684, 220, 684, 760);
  ExpectRowsInView(25, 40);
  machine_.Drag(684, 680, 684, 100);
  ExpectRowsInView(1, 16);
}

// However little lies beyond the view, a thumb dragged to the end of its track shows the last row.
TEST_F(PageTest, AThumbAtTheEndOfItsTrackShowsTheLastRow) {
  // The mode has to be chosen before Start turns the machine on.
  machine_.options().modes = {{1920, 1080}};
  Start({Subtitle(text_(u"Keys")), Rows(1, 3), Subtitle(text_(u"Devices")), Rows(4, 19)});
  // Two subtitles and 19 rows make 21 lines, little more than the view holds, so the thumb has a
  // short way to go. The drag ends far down to be sure of reaching the end of the track.
  machine_.Drag(1309, 300, 1309, 1000);
  ExpectRowsInView(5, 19);
}

// Goes line by line, with the right and bottom edges excluded. Two results can be compared with
// each other if their areas have the same size.
std::vector<uint32_t> PixelsIn(const host::Display& display, Rect area) {
  std::vector<uint32_t> pixels;
  for (int y = area.y; y < area.bottom(); ++y) {
    for (int x = area.x; x < area.right(); ++x) pixels.push_back(display.Pixel(x, y));
  }
  return pixels;
}

// Between the darkest and the brightest red in the area.
int Contrast(const host::Display& display, Rect area) {
  std::vector<uint32_t> reds = PixelsIn(display, area);
  // Leaves red alone, as the pixels are 0x00RRGGBB: 0xFFD000 becomes 0xFF. The area must not be
  // empty, because both iterators are dereferenced below.
  for (uint32_t& pixel : reds) pixel >>= 16;
  const auto [darkest, brightest] = std::minmax_element(reds.begin(), reds.end());
  return static_cast<int>(*brightest - *darkest);
}

// The help texts stay sharp beside a box, but its glass is made of the blurred screen under them;
// and what lay over them, such as a toast over the code's picture, stays over them.
TEST_F(PageTest, NothingUnderABoxShowsThroughItOrRisesAboveWhatCoveredIt) {
  constexpr Point kToastOverQrCode{930, 690};
  constexpr Rect kTitleBarOverHelpTitle{716, 222, 26, 26};
  AddForm(Rows(1, 3));
  EnterSetup();
  machine_.Press(keys::kUp);
  machine_.Press({keys::F(5), keys::F(1)});
  ASSERT_TRUE(Shows(u"General Help"));
  EXPECT_EQ(machine_.display().Pixel(kToastOverQrCode.x, kToastOverQrCode.y), 0xFFD000u);
  machine_.Press({keys::kEscape, keys::kTab, keys::kTab, keys::kEnter});
  ASSERT_TRUE(Shows(u"System date/time setting"));
  // A spread of at most 6 out of 255 means that no edge of a letter is left in the glass. Sharp
  // text gives a wide spread, and at least 60 is asked of it below.
  EXPECT_LE(Contrast(machine_.display(), kTitleBarOverHelpTitle), 6) << "the help's title";

  // The shadow of this list falls on the last line of the help, "come back when...".
  constexpr Rect kShadowOverHelpText{706, 313, 24, 6};
  machine_.Press(keys::kEscape);
  GoToTab(u"Security");
  GoToItem(u"Clear Passwords");
  machine_.Press(keys::kEnter);
  ASSERT_TRUE(Shows(u"Enabled"));
  EXPECT_GE(Contrast(machine_.display(), kShadowOverHelpText), 60)
      << "the help text under the shadow";
}

// Each popup frosts the screen as it is when the popup opens, also where an earlier one frosted
// another screen.
TEST_F(PageTest, APopupFrostsTheScreenAsItIsWhenItOpens) {
  Start(Rows(1, 4));
  machine_.Press(keys::kUp);
  // Copies the screen before the popup opens, blurs the copy and compares it with the popup's own
  // backdrop. It leaves the popup open, so the caller has to close it before the next round.
  const auto expect_frosted = [&](const char* when) {
    Image expected;
    machine_.Run([&] { expected = Screen().shown.Clone(); });
    ASSERT_EQ(BoxBlur(expected, {5, 5}), EFI_SUCCESS);
    machine_.Press(keys::kEnter);
    machine_.Run([&] {
      const Image* backdrop = FrostedBackdrop();
      ASSERT_NE(backdrop, nullptr) << when;
      // Away from the help panel, which the backdrop has empty.
      const Rect rows = Layout().frame_rect(FrameType::kMain).Inset(4);
      const ConstSurface frosted = backdrop->surface().Crop(rows);
      const ConstSurface wanted = expected.surface().Crop(rows);
      int wrong = 0;
      for (int y = 0; y < frosted.height(); ++y) {
        // Counts the pixel rows that differ, so that a failure gives one number and not a message
        // for each row.
        wrong += !std::ranges::equal(frosted.Row(y), wanted.Row(y));
      }
      EXPECT_EQ(wrong, 0) << "rows wrong " << when;
    });
  };
  expect_frosted("at first");
  machine_.Press({keys::kDown, keys::kEnter, keys::kDown});  // Row 1 is on; the focus on row 2.
  ASSERT_EQ(FocusedPrompt(), RowName(2));
  expect_frosted("after a change");
  machine_.Press(keys::kEscape);
  // The screen is the same as in the round before, so a backdrop kept from then and one made anew
  // must both pass.
  expect_frosted("over the same screen");
}

// The clock runs on beside a box, and under it.
TEST_F(PageTest, TheClockStaysUnderABoxThatCoversIt) {
  constexpr Rect kBoxOverClock{700, 735, 110, 10};
  constexpr Rect kClockBesideBox{880, 740, 100, 20};
  Start(Rows(1, 3));
  std::u16string text;
  // Forty long lines make a box large enough to lie over part of the clock, while the clock's
  // other end stays free.
  for (int line = 0; line < 40; ++line) {
    text += u"A line of a message that goes on and on, and further on, and on again, and far\n";
  }
  machine_.Run([&] { (void)ShowTextMessageBox(u"Long", text, MessageBoxType::kOk); });
  const auto pixels = [&](Rect area) { return PixelsIn(machine_.display(), area); };
  const std::vector<uint32_t> box = pixels(kBoxOverClock);
  const std::vector<uint32_t> clock = pixels(kClockBesideBox);
  // In two and a half seconds the clock must change at least twice. The part beside the box has to
  // show it, and the part under the box must not.
  machine_.RunFor(2500ms);
  EXPECT_EQ(pixels(kBoxOverClock), box);
  EXPECT_NE(pixels(kClockBesideBox), clock);
}

TEST_F(PageTest, TheFocusSkipsWhatCannotBeUsedAndPassesARowTallerThanTheFrame) {
  std::u16string tall;
  while (tall.size() < 4000) tall += u"a long subtitle ";
  Start({GrayOutIf(Is(3, 0), Switch(1, u"Grayed")), Hidden(Switch(2, u"Hidden")),
         Switch(3, u"Master"), Link(4, u"Nothing", {2}), Subtitle(text_(tall)), Switch(5, u"Last")},
        SubForm(2, u"All Grayed", GrayOutIf(True(), Rows(10, 12))));
  // Question 3 is 0 at first, which grays the first row, and the second is hidden. That leaves
  // Master as the highest row to focus. Once "+" sets Master to 1, Up reaches Grayed.
  machine_.Press(keys::kUp);
  EXPECT_EQ(FocusedPrompt(), u"Master");
  machine_.Press({u'+', keys::kUp});
  EXPECT_EQ(FocusedPrompt(), u"Grayed");
  machine_.Press(keys::kEnd);
  EXPECT_EQ(FocusedPrompt(), u"Last");
  // The subtitle has 4000 characters and fills more than the frame, with nothing in it to focus.
  // Two pages up must still carry the focus past it to the first row.
  machine_.Press(keys::kPageUp, 2);
  EXPECT_EQ(FocusedPrompt(), u"Grayed");

  Open(u"Nothing");
  // No row of this form can take the focus, so there is none, and the keys must leave the view as
  // it is.
  machine_.Press({keys::kDown, keys::kUp, keys::kEnter, u'+'});
  EXPECT_EQ(FocusedPrompt(), u"");
  ExpectRowsInView(10, 12);
}

TEST_F(PageTest, LinksLeadDownAndEscapeOrTheBackButtonUp) {
  Start(Link(1, u"Fans", {2}),
        {SubForm(2, u"Second", Link(2, u"Curve", {3, 40})), SubForm(3, u"Third", Rows(3, 40))});
  // The second link names a question as well as a form, so the focus lands on row 40 and not on
  // the first row.
  machine_.Press(keys::kEnter, 2);
  EXPECT_EQ(FocusedPrompt(), RowName(40));
  // The path is made of the links' prompts, Fans and Curve, while PageTitle gives the title of the
  // form, such as Second.
  EXPECT_TRUE(Shows(u"Advanced\\Test Form\\Fans\\Curve"));
  machine_.Press(keys::kEscape);
  EXPECT_EQ(PageTitle(), u"Second");
  machine_.Click(30, 130);
  EXPECT_EQ(PageTitle(), u"Test Form");
  machine_.Press(keys::kRight);
  EXPECT_EQ(PageTitle(), u"Tools");
  EXPECT_FALSE(Shows(u"Test Form"));
}

// Each form is reached from the other, so a walk from parent to parent that does not notice the
// loop would never end.
TEST_F(PageTest, FormsThatAreEachOthersParentsDoNotHangThePathBar) {
  Start(Link(1, u"Down", {2}), {SubForm(2, u"Ping", Link(2, u"To Pong", {3})),
                                SubForm(3, u"Pong", Link(3, u"To Ping", {2}))});
  machine_.Press(keys::kEnter, 2);
  EXPECT_EQ(PageTitle(), u"Pong");
}

TEST_F(PageTest, AModalOrInconsistentPageHoldsTheUser) {
  Start({Switch(1, u"Turbo", 0, InconsistentIf(Is(1, 1), text_(u"Too hot"))), Link(2, u"Ask", {2})},
        SubForm(2, u"Question", {Modal(), Rows(3, 3)}));
  machine_.Press(u'+');
  // Leaving the form, changing the tab and saving are all held up by the same message, and the
  // page stays where it was.
  for (const host::Key key : {keys::kEscape, keys::kRight, keys::F(10)}) {
    machine_.Press(key);
    EXPECT_TRUE(Shows(u"Too hot"));
    machine_.Press(keys::kEnter);
    EXPECT_EQ(PageTitle(), u"Test Form");
    EXPECT_EQ(PopupNestingCount(), 0);
  }
  // The switch has two options, so a second "+" wraps it from On to Off. That makes the page
  // consistent again, and the link can be followed.
  machine_.Press(u'+');
  Open(u"Ask");
  // Unlike the inconsistent page, the modal one ignores these keys without a message.
  machine_.Press({keys::kRight, keys::kEscape, keys::F(10)});
  EXPECT_EQ(PageTitle(), u"Question");
  EXPECT_EQ(PopupNestingCount(), 0);
}

TEST_F(PageTest, OptionsStepAroundEmptyTextsAndOnlyAnAcceptedChangeIsStored) {
  const EFI_STRING_ID empty = text_(u"");
  Start({OneOf({1, text_(u"Mode"), 0, kTestStore.At(1)},
               {Option(text_(u"Low"), 0), Option(empty, 1), Option(text_(u"High"), 2)}),
         Switch(2, u"Wraps"), Switch(3, u"Locked", kReadOnly),
         OneOf({4, text_(u"No Texts"), 0, kTestStore.At(4)}, {Option(empty, 0), Option(empty, 1)}),
         OneOf({5, text_(u"No Options"), 0, kTestStore.At(5)}, Hidden(Option(empty, 1)))});
  // The first list is left by Esc, the second accepts the value that was already set. Neither may
  // count as a change, which the check of the pending flag confirms.
  machine_.Press({keys::kEnter, keys::kDown, keys::kEscape, keys::kEnter, keys::kEnter});
  for (const auto* prompt : {u"Locked", u"No Texts", u"No Options"}) {
    Open(prompt);
    machine_.Press({u'+', u'-'});
    EXPECT_EQ(PopupNestingCount(), 0);
  }
  EXPECT_FALSE(Session().setup_changes_pending);

  GoToItem(u"Mode");
  // Mode steps from 0 over the empty text of 1 to 2. Then Wraps goes back from 0 to 1, on to 0 and
  // on to 1 again. So bytes 1 and 2 end as 2 and 1, and the three questions that cannot be changed
  // keep 0.
  machine_.Press({u'+', keys::kDown, u'-', u'+', u'+'});
  SaveAndReset();
  EXPECT_EQ(Bytes(&driver_->storage[1], &driver_->storage[6]), (Bytes{2, 1, 0, 0, 0}));
}

TEST_F(PageTest, DefaultsAndDiscardCloseAnOpenList) {
  Start({Switch(1, u"First"), Switch(2, u"Second")});
  for (const host::Key key : {keys::F(9), keys::F(7)}) {
    // Down moves the highlight to On without accepting it. The keys must drop the list together
    // with that choice, so no On is shown afterwards.
    machine_.Press({keys::kEnter, keys::kDown});
    Confirm(key);
    EXPECT_EQ(PopupNestingCount(), 0);
    EXPECT_FALSE(Shows(u"On"));
  }
  // The next list is a new one, and is answered as usual.
  Choose(u"First", u"On");
  EXPECT_EQ(PopupNestingCount(), 0);
  SaveAndReset();
  EXPECT_EQ(driver_->storage[1], 1);
}

// Another form set under the main one's GUID adds a ninth tab, to the row of the first.
TEST_F(PageTest, EightTabsAreShownAroundTheCurrentOneAndKeepTheIconsOfTheirRow) {
  AddMainFormSetCopy();
  const auto first_tab = [this] {
    std::vector<uint32_t> pixels;
    for (int y = 65; y < 110; ++y) {
      for (int x = 22; x < 144; ++x) pixels.push_back(machine_.display().Pixel(x, y));
    }
    return pixels;
  };
  EnterSetup();
  machine_.Press(keys::kRight);
  ASSERT_TRUE(Shows(u"Copy"));
  const std::vector<uint32_t> main_tab = first_tab();
  machine_.Press({keys::kLeft, keys::kLeft});
  EXPECT_EQ(PageTitle(), u"Exit");
  // The copy's form is titled Main too, so two of the nine tabs bear that word. Finding it once
  // shows that one of them has left the eight places.
  EXPECT_EQ(test::FindText(machine_.display(), u"Main").size(), 1u);
  EXPECT_TRUE(first_tab() == main_tab);
  machine_.PowerOff();  // Before the driver goes.
}

// A row of the tab order that names a handle gives the tab to that form set alone.
TEST_F(PageTest, ATabOrderRowWithAHandleTakesOnlyThatFormSet) {
  AddMainFormSetCopy();
  EnterSetup();
  for (const bool copy_tab : {true, false}) {
    SCOPED_TRACE(copy_tab);
    machine_.Run([&] {
      EFI_HII_HANDLE board = nullptr;  // The main form set itself, which also has the Exit form.
      // The copy has no Exit form, so the handle found with that form is the machine's own.
      for (const PageRecord& page : Tables().pages) {
        if (page.form_id == setup_layout::kExitForm) board = page.handle;
      }
      const TabOrderRow rows[] = {
          {kMainFormSet, setup_layout::kMainForm, copy_tab ? text_.handle() : board},
          {kMainFormSet, setup_layout::kExitForm, nullptr},
      };
      SetTabOrderTable(rows);
    });
    GoToTab(u"Exit");
    machine_.Press(keys::kRight);
    EXPECT_EQ(PageTitle(), u"Main");
    EXPECT_EQ(Shows(u"Copy"), copy_tab);
    // The table has two rows, so the next step to the right must come back to Exit. A further tab
    // for the form set that was left out would show up here.
    machine_.Press(keys::kRight);
    EXPECT_EQ(PageTitle(), u"Exit");
  }
  machine_.PowerOff();  // Before the driver goes.
}

// Each of the Exit tab's actions shows an icon of its own, where all had one ticked box.
TEST_F(PageTest, TheExitActionsShowWhatEachOneDoes) {
  // Those after the first, which has the focus.
  constexpr std::u16string_view kActions[] = {
      u"Discard Changes and Exit", u"Save Changes",          u"Discard Changes",
      u"Load UEFI Defaults",       u"Save as User Defaults", u"Restore User Defaults"};
  EnterSetup();
  GoToTab(u"Exit");
  ASSERT_EQ(FocusedPrompt(), u"Save Changes and Exit");
  std::set<std::vector<uint32_t>> icons;
  for (const std::u16string_view& action : kActions) {
    const std::vector<Rect> places = test::FindText(machine_.display(), action);
    ASSERT_FALSE(places.empty()) << &action - kActions;
    // The icon stands in the room before the prompt, which the longer prompts share.
    const Rect prompt = places.back();
    std::vector<uint32_t> icon;
    for (int y = prompt.y - 6; y < prompt.bottom() + 6; ++y) {
      for (int x = prompt.x - 36; x < prompt.x - 4; ++x) {
        icon.push_back(machine_.display().Pixel(x, y));
      }
    }
    icons.insert(icon);
  }
  // Equal pictures fall together in the set, so six entries mean six different icons.
  EXPECT_EQ(icons.size(), std::size(kActions));
}

TEST_F(PageTest, AValueThatIsNoOptionIsReplacedAtItsFullWidth) {
  // The larger value comes first, so that the fallback to Small can only come from its being the
  // smallest and not from its place.
  const Ifr options = {Option(text_(u"Large"), 0x30000), Option(text_(u"Small"), 0x20000)};
  AddForm({OneOf({1, text_(u"With Default"), 0, kTestStore.At(0, 4)}, {options, Default(0x30000)}),
           OneOf({2, text_(u"Without"), 0, kTestStore.At(4, 4)}, options)});
  machine_.AddDriver([this](host::Core&) { driver_->storage.assign(kTestStore.size, 0xEE); });
  EnterSetup();
  OpenTestForm();
  SaveAndReset();
  // The stored 0xEEEEEEEE is no option. The default 0x30000 is written as 0, 0, 3, 0 and the
  // fallback 0x20000 as 0, 0, 2, 0, lowest byte first. The ninth byte keeps 0xEE, so nothing is
  // written beyond the two questions.
  EXPECT_EQ(Bytes(&driver_->storage[0], &driver_->storage[9]),
            (Bytes{0, 0, 3, 0, 0, 0, 2, 0, 0xEE}));
}

TEST_F(PageTest, ACallbackMayRebuildOrRemoveItsOwnForm) {
  const Ifr kept = {Switch(1, u"First"), Switch(2, u"Rebuilds", kInteractive),
                    Link(3, u"Removes", {1}, kInteractive)};
  // The new row is placed above the others, so the focus stays on "Rebuilds" only if it follows
  // the question and not the position.
  const Ifr grown = TestForms({Switch(4, u"Newcomer"), kept});
  Start(kept);
  OnChanging([&] { return text_.Update(grown), EFI_SUCCESS; });
  Choose(u"Rebuilds", u"On");
  EXPECT_TRUE(Shows(u"Newcomer"));
  EXPECT_EQ(FocusedPrompt(), u"Rebuilds");
  // A list opened on the rebuilt form is cancelled, and so is the discarding of changes. The value
  // chosen before the rebuild must survive both.
  machine_.Press({keys::kEnter, keys::kUp, keys::kEscape, keys::F(7), keys::kEscape});
  EXPECT_TRUE(Shows(u"On"));

  // Here the form disappears during the call that asks about following one of its links. The setup
  // must fall back to the tab above.
  OnChanging([&] { return text_.Remove(), EFI_SUCCESS; });
  ASSERT_TRUE(ClickText(machine_, u"Removes"));
  EXPECT_EQ(PageTitle(), u"Advanced");
  EXPECT_FALSE(Shows(u"Test Form"));
}

TEST_F(PageTest, AFormThatChangesByItselfWaitsForTheOpenList) {
  const Ifr grown = TestForms({Switch(1, u"First"), Switch(2, u"Newcomer")});
  Start(Switch(1, u"First"));
  machine_.Press(keys::kEnter);
  machine_.Run([&] { text_.Update(grown); });
  machine_.RunFor(1s);
  // The form has changed, but the open list belongs to the old one and must stay. The choice made
  // in it then has to appear on the new form.
  EXPECT_EQ(PopupNestingCount(), 1);
  machine_.Press({keys::kDown, keys::kEnter});
  EXPECT_TRUE(Shows(u"Newcomer"));
  EXPECT_TRUE(Shows(u"On"));
}

TEST_F(PageTest, ALinkThatItsDriverRefusesStaysOnThePage) {
  Start(Link(1, u"Guarded", {2}, kInteractive), SubForm(2, u"Inside", {}));
  OnChanging([] { return EFI_ACCESS_DENIED; });
  machine_.Press(keys::kEnter);
  EXPECT_EQ(PageTitle(), u"Test Form");
  // EFI_UNSUPPORTED says that the driver does not handle the call, which is no refusal, so the
  // link is followed.
  OnChanging([] { return EFI_UNSUPPORTED; });
  machine_.Press(keys::kEnter);
  EXPECT_EQ(PageTitle(), u"Inside");
}

TEST_F(PageTest, ARefreshedQuestionFollowsItsStorage) {
  Start(Switch(1, u"Sensor", 0, Refresh(1)));
  EXPECT_FALSE(Shows(u"On"));
  // Written behind the back of the setup screen, so nothing but the question's own refresh can
  // bring it into view.
  driver_->storage[1] = 1;
  EXPECT_TRUE(WaitForText(machine_, u"On"));
}

TEST_F(PageTest, TabReachesAHelpTextThatScrolls) {
  std::u16string help;
  // The lines are named like rows so that ExpectRowsInView can tell which part of the help is
  // visible. The page itself has no such rows.
  for (int line = 1; line <= 20; ++line) help += RowName(line) + u"\n";
  Start(Checkbox({1, text_(u"Explained"), text_(help), kTestStore.At(1)}));
  ExpectRowsInView(1, 13);
  machine_.Press({keys::kTab, keys::kDown});
  ExpectRowsInView(2, 14);
}

TEST_F(PageTest, WhatEndsAnEditGoesOnToThePage) {
  Start({String({1, text_(u"Name"), 0, kTestStore.At(8, 16)}, {0, 8}),
         Numeric({2, text_(u"Speed"), 0, kTestStore.At(2)}, {0, 9},
                 InconsistentIf(Is(2, 7), text_(u"Unlucky")))});
  machine_.Press({u'a', keys::kDown});
  EXPECT_EQ(FocusedPrompt(), u"Speed");
  // F10 first ends the edit with 7 and then tries to save, which the inconsistent value prevents.
  // The 5 that replaces it is stored by the click on another row.
  machine_.Press({u'7', keys::F(10)});
  EXPECT_TRUE(Shows(u"Unlucky"));
  machine_.Press({keys::kEnter, u'5'});
  ASSERT_TRUE(ClickText(machine_, u"Name"));
  EXPECT_EQ(FocusedPrompt(), u"Name");
  SaveAndReset();
  EXPECT_EQ(driver_->storage[2], 5);
  // The text is UTF-16, so byte 8 holds the low half of its first character.
  EXPECT_EQ(driver_->storage[8], 'a');
}

TEST_F(PageTest, ADoubleClickFollowsOneLinkButScrollsTwoRows) {
  Start(Link(1, u"Fans", {2}),
        {SubForm(2, u"Second", {Link(2, u"Curve", {3}), Rows(3, 40)}), SubForm(3, u"Third", {})});
  // The first click opens the second form. If the other click were followed as well, it could lead
  // on through Curve to the third.
  machine_.DoubleClick(100, 175);
  EXPECT_EQ(PageTitle(), u"Second");
  machine_.DoubleClick(684, 712);  // The lower arrow.
  // Curve is the first line and row 3 the second. Two steps down make row 4 the first in view, and
  // it gets the focus.
  EXPECT_EQ(FocusedPrompt(), RowName(4));
}

TEST_F(PageTest, AnInfoBoxOutlastsRedrawsOnlyWhileItsTimerRuns) {
  Start(Rows(1, 40));
  machine_.Run([] { ShowInfoBox(u"Notice", u"Three seconds", 3, nullptr); });
  machine_.Press(keys::kDown);
  machine_.RunFor(1500ms);
  EXPECT_TRUE(Shows(u"Three seconds"));
  machine_.RunFor(2s);
  EXPECT_FALSE(Shows(u"Three seconds"));

  // With a time of 0 there is no timer to hold the box, so the next key's redraw takes it away.
  machine_.Run([] { ShowInfoBox(u"Notice", u"Please wait", 0, nullptr); });
  machine_.Press(keys::kDown);
  EXPECT_EQ(PopupNestingCount(), 0);
  ExpectRowsInView(1, 16);
}

TEST_F(PageTest, TheKeyboardAloneSeesEverythingOnASmallScreen) {
  machine_.options().modes = {{800, 600}};
  Ifr options, texts;
  for (int number = 1; number <= 15; ++number) {
    // Adding 50 sets the options, 51 to 65, apart from the texts on the page, 1 to 15.
    options += Option(text_(RowName(number + 50)), number);
    texts += Text(text_(RowName(number)));
  }
  Start({OneOf({1, text_(u"Long List"), text_(u"Its help"), kTestStore.At(1)}, options), texts});
  machine_.Press(keys::kEnter);
  EXPECT_TRUE(Shows(RowName(51)) && Shows(RowName(65)));
  machine_.Press({keys::kEscape, keys::kTab});
  EXPECT_TRUE(Shows(u"Its help") && Shows(u"Exit"));
  // The texts cannot take the focus, so Down has to scroll the page for the last of them to be
  // seen.
  machine_.Press({keys::kHome, keys::kDown});
  EXPECT_TRUE(Shows(RowName(15)));
  machine_.Press(keys::F(1));
  EXPECT_TRUE(Shows(u"General Help") && Shows(u"Ok"));
}

// A form set sent alone has no tabs, and no language question for the top bar's selector.
TEST_F(PageTest, AFormSetSentAloneHasNoTabsAndNoLanguageToFocus) {
  AddForm(Switch(1, u"Only Item"));
  machine_.PowerOn();
  machine_.Run([&] {
    const EFI_HII_HANDLE handle = text_.handle();
    FormBrowserProtocol()->SendForm(FormBrowserProtocol(), &handle, 1, nullptr, 0, nullptr,
                                    nullptr);
  });
  // One Tab leads to the date and time, since there is no language selector to stop at.
  machine_.Press({keys::kTab, keys::kEnter});
  EXPECT_TRUE(Shows(u"System date/time setting"));
  machine_.Press({keys::kEscape, keys::kTab, keys::kLeft, keys::kRight, keys::kDown});
  EXPECT_EQ(FocusedPrompt(), u"Only Item");
}

TEST_F(PageTest, SendFormEndsWithEscapeOnceNothingIsPending) {
  AddForm(Switch(1, u"Only Item"));
  machine_.PowerOn();
  // Stays empty until SendForm returns, which must not happen before the last Esc.
  std::optional<EFI_STATUS> result;
  machine_.Run([&] {
    const EFI_HII_HANDLE handle = text_.handle();
    result = FormBrowserProtocol()->SendForm(FormBrowserProtocol(), &handle, 1, nullptr, 0, nullptr,
                                             nullptr);
  });
  EXPECT_EQ(FocusedPrompt(), u"Only Item");
  machine_.Press({u'+', keys::kEscape});
  EXPECT_TRUE(Shows(u"Warning!!!"));
  machine_.Press(keys::kEnter);
  // Discarding the change leaves nothing pending, so the next Esc closes the form without a
  // warning.
  Confirm(keys::F(7));
  machine_.Press(keys::kEscape);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_TRUE(machine_.running());
}

}  // namespace
}  // namespace parlen::test
