/*
 * Checks the message boxes from keyboard, pointer and timer input to the answer and the restored
 * screen. Blocking calls run their own loop, so each test first queues steps with Then and
 * ThenPress, which play in order while the box is open. Tests that need single steps build a
 * MessageBox, draw it and offer it actions by hand. A common pattern is to save the pixels before
 * a box and compare them after it, since a closed box must leave no trace.
 */
#include "ui/dialogs/message_box.h"

#include "tests/support/screen_text.h"
#include "tests/ui/toolkit_test.h"
#include "ui/decorations.h"
#include "ui/dialogs/post_boxes.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;
using MessageBoxTest = ToolkitTest;

// Looking for this colour on the display tells whether a box is showing and where its panel lies.
constexpr uint32_t kPanelColor = 0x3D3103;
constexpr char16_t kQuestion[] = u"Save configuration changes and exit setup?";

TEST_F(MessageBoxTest, KeysGiveTheAnswerAndTheScreenComesBack) {
  // Answers count buttons from 0. Type 7 starts on button 1, so Enter gives 1, and two Lefts stop
  // at 0 instead of wrapping round to 1. Likewise two Rights in type 2 stay on 1. Escape gives 1
  // in the types tried here, and type 0 ignores Enter and waits for Escape.
  const struct {
    uint8_t type;
    std::vector<host::Key> keys;
    uint8_t answer;
  } cases[] = {
      {7, {keys::kEnter}, 1},
      {7, {keys::kLeft, keys::kLeft, keys::kEnter}, 0},
      {3, {keys::kEnter}, 0},
      {3, {keys::kEscape}, 1},
      {2, {keys::kRight, keys::kRight, keys::kEnter}, 1},
      {0x11, {keys::kRight, keys::kEnter}, 0},
      {12, {keys::kEscape}, 1},
      {0, {keys::kEnter, keys::kEscape}, 1},
  };
  const auto before = Pixels();
  const size_t layers = Screen().layers.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    rig.Then([&] { rig.Screenshot("box_" + std::to_string(c.type)); });
    rig.ThenPress(c.keys);
    // No case expects 9, so an answer that was not written fails the check.
    uint8_t answer = 9;
    EXPECT_EQ(ShowTextMessageBox(u"Save & Exit Setup", kQuestion, c.type, &answer), EFI_SUCCESS);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(Pixels() == before);
    EXPECT_EQ(Screen().layers.size(), layers);
  }
}

TEST_F(MessageBoxTest, ThePointerAnswersButARestingOneDoesNot) {
  // Opens a box, plays the user's actions and returns its result, or kNoChoice while it is still
  // open. The user function receives two points computed from the box: one on the first button, a
  // quarter of the way across near the bottom, and one on the close mark at the top right.
  const auto answer_to = [&](const std::function<std::vector<ActionRecord>(Point, Point)>& user) {
    MessageBox box(u"Question", kQuestion, MessageBoxType::kYesNoDefaultNo);
    DrawAndCompose(box);
    const Rect at = box.rect();
    for (const auto& action :
         user({at.x + at.width / 4, at.bottom() - 44}, {at.right() - 20, at.y + 18})) {
      Offer(box, action);
      // Drawing after every action lets a resting pointer affect the next frame, as it would in
      // the real loop.
      DrawAndCompose(box);
    }
    return box.result().value_or(kNoChoice);
  };
  constexpr auto kClick = PointerEvent::kLeftClick;
  using Actions = std::vector<ActionRecord>;
  EXPECT_EQ(answer_to([](Point yes, Point) { return Actions{PointerAction(yes, kClick)}; }), 0);
  // Closing with the mouse gives the same answer as Escape, 1.
  EXPECT_EQ(answer_to([](Point, Point close) { return Actions{PointerAction(close, kClick)}; }), 1);
  // The point (0, 0) lies outside the box, so the click leaves the question open.
  EXPECT_EQ(answer_to([](Point, Point) { return Actions{PointerAction({}, kClick)}; }), kNoChoice);
  // Moving onto a button selects it without answering; the Enter that follows gives 0 although
  // this box starts on 1.
  EXPECT_EQ(answer_to([](Point yes, Point) {
              return Actions{PointerAction(yes), KeyAction(keys::kEnter)};
            }),
            0);
  // The pointer still rests on the first button when Right moves the selection to 1, and it must
  // not pull the selection back before Enter.
  EXPECT_EQ(answer_to([](Point yes, Point) {
              return Actions{PointerAction(yes), KeyAction(keys::kRight), KeyAction(keys::kEnter)};
            }),
            1);
}

TEST_F(MessageBoxTest, TheCaptureBoxDoesNotAnswerTheQuestionBeneathIt) {
  FakeUiHost host;
  host.on_capture = [] { ShowTextMessageBox(u"Screen Capture Status", u"Saved", 1, nullptr); };
  std::vector<uint32_t> question;
  rig.Then([&] { question = Pixels(); });
  // F12 runs on_capture, which opens a second box inside the first one's loop.
  rig.ThenPress({keys::F(12)});
  rig.Then([&] {
    EXPECT_EQ(PopupNestingCount(), 2);
    rig.Screenshot("box_nested");
  });
  // This Enter must end just the upper box. If it reached the question too, the answer would be 0
  // instead of the 1 that Escape gives.
  rig.ThenPress({keys::kEnter});
  rig.Then([&] { EXPECT_TRUE(Pixels() == question); });
  rig.ThenPress({keys::kEscape});
  EXPECT_EQ(*ShowTextMessageBox(u"Save & Exit Setup", kQuestion, MessageBoxType::kYesNo), 1);
  EXPECT_EQ(PopupNestingCount(), 0);
}

TEST_F(MessageBoxTest, AnIdleBoxIsNotDrawnAgain) {
  size_t allocations = 0;
  rig.Then([&] { allocations = rig.pool().fallible_allocations(); });
  // No input comes between the two steps, so an unchanged allocation count serves as the sign that
  // nothing was drawn again.
  rig.Then([&] { EXPECT_EQ(rig.pool().fallible_allocations(), allocations); });
  rig.ThenPress({keys::kEnter});
  ShowTextMessageBox(u"Title", kQuestion, 1, nullptr);
}

TEST_F(MessageBoxTest, HugeTextsStayOnTheCanvas) {
  std::u16string tall;
  for (int line = 0; line < 200; ++line) tall += u"line\n";
  const std::u16string wide(500, u'W');
  MessageBox wrapped(wide, wide, MessageBoxType::kOk);
  // 984 is the canvas width of 1024 less a margin of 20 on each side.
  EXPECT_EQ(wrapped.rect().width, 984);
  EXPECT_GT(wrapped.rect().height, 7 * 22);
  DrawAndCompose(wrapped);
  rig.Screenshot("box_wide");
  wrapped.Close();
  MessageBox cut(u"Tall", tall + u"Go on?", MessageBoxType::kOk);
  // The box is cut to 768 - 2 * 20 = 728 high and centred across: (1024 - 320) / 2 = 352.
  EXPECT_EQ(cut.rect(), (Rect{352, 20, 320, 728}));
  DrawAndCompose(cut);
  rig.Screenshot("box_tall");
  EXPECT_FALSE(test::Shows(rig.display(), u"Go on?"));
  // As many steps as there are lines are more than enough to scroll to the end, where the last
  // line must stay in view.
  for (int line = 0; line < 200; ++line) Offer(cut, KeyAction(keys::kDown));
  DrawAndCompose(cut);
  EXPECT_TRUE(test::Shows(rig.display(), u"Go on?"));
}

TEST_F(MessageBoxTest, NoFailedAllocationGivesAYesOrLeavesATrace) {
  const auto before = Pixels();
  // Round n makes the nth allocation fail. The loop ends once a failure is still pending after the
  // call, which means the box needed fewer than n allocations and every one of them has had its
  // turn.
  for (size_t n = 1; n == 1 || !rig.pool().failure_pending(); ++n) {
    SCOPED_TRACE(n);
    rig.pool().FailAllocation(n);
    rig.keyboard().Press(keys::kEnter);
    // 0 would mean Yes, so the call has to overwrite it even when it fails.
    uint8_t answer = 0;
    const EFI_STATUS status = ShowTextMessageBox(u"Erase?", u"All of it", 7, &answer);
    // Type 7 starts on button 1, so Enter gives 1 when the box could be shown.
    EXPECT_EQ(answer, Failed(status) ? kNoChoice : 1);
    EXPECT_EQ(PopupNestingCount(), 0);
    ASSERT_TRUE(Pixels() == before);
  }
}

TEST_F(MessageBoxTest, ExtendedBoxesEndByButtonOrByKey) {
  constexpr EFI_STRING_ID kLabels[5] = {};
  constexpr PostKey kKeys[] = {{{SCAN_F2, 0}, 0}, {{SCAN_ESC, 0}, 0}};
  constexpr uint8_t kUntouched = 9;
  // A box ends by a button, which sets the choice and leaves the scan code 0, or by a listed key,
  // which sets the scan code and leaves the choice untouched. F3 is not listed and is passed over
  // until F2 comes. Without buttons and keys, any key such as x ends the box. Three Rights over
  // three labels stop at 2, while five labels or none are refused before a box opens.
  const struct {
    uint8_t type;
    uint16_t labels, key_count;
    std::vector<host::Key> keys;
    EFI_STATUS status;
    uint8_t choice;
    uint16_t scan_code;
  } cases[] = {
      {3, 0, 2, {keys::F(3), keys::F(2)}, EFI_SUCCESS, kUntouched, SCAN_F2},
      {3, 0, 2, {keys::kEscape}, EFI_SUCCESS, kUntouched, SCAN_ESC},
      {3, 0, 2, {keys::kRight, keys::kEnter}, EFI_SUCCESS, 1, 0},
      {0, 0, 0, {u'x'}, EFI_SUCCESS, kUntouched, 0},
      {4, 3, 0, {keys::kRight, keys::kRight, keys::kRight, keys::kEnter}, EFI_SUCCESS, 2, 0},
      {4, 5, 0, {}, EFI_UNSUPPORTED, kUntouched, 0},
      {4, 0, 0, {}, EFI_INVALID_PARAMETER, kUntouched, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    rig.ThenPress(c.keys);
    uint8_t choice = kUntouched;
    PostKey key{};
    EXPECT_EQ(
        ShowMessageBoxEx(u"Title", u"Text", u"Legend", 0, c.type, c.labels ? kLabels : nullptr,
                         c.labels, kKeys, c.key_count, &choice, &key),
        c.status);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(key.Key.ScanCode, c.scan_code);
  }
}

TEST_F(MessageBoxTest, ABoxThatAnyKeyEndsShowsItsLegend) {
  for (const uint8_t type : {0, 1}) {
    bool shown = false;
    rig.Then([&] { shown = test::Shows(rig.display(), u"Press any key to go on"); });
    rig.ThenPress({keys::kEnter});
    ShowMessageBoxEx(u"Title", u"Text", u"Press any key to go on", 0, type, nullptr, 0, nullptr, 0,
                     nullptr, nullptr);
    EXPECT_EQ(shown, type == 0) << "only a box without buttons has a legend";
  }
}

// With the UI running, the clear flag must not wipe the display: the box beneath has to look the
// same afterwards.
TEST_F(MessageBoxTest, ClearingTheTextScreenLeavesARunningUiWhole) {
  constexpr uint32_t kClearScreen = 0x1000;
  MessageBox beneath(u"Question", kQuestion, MessageBoxType::kYesNo);
  DrawAndCompose(beneath);
  const auto before = Pixels();
  rig.ThenPress({keys::kEnter});
  ShowMessageBoxEx(u"Title", u"Text", nullptr, kClearScreen, 1, nullptr, 0, nullptr, 0, nullptr,
                   nullptr);
  EXPECT_TRUE(Pixels() == before);
}

TEST_F(MessageBoxTest, AnInfoBoxGoesByItselfAndGivesWayToTheNext) {
  FakeUiHost host;
  const auto before = Pixels();
  EFI_EVENT timer = nullptr;
  ASSERT_EQ(ShowInfoBox(u"First", u"One second", 1, &timer), EFI_SUCCESS);
  ASSERT_EQ(ShowInfoBox(u"Second", u"Three seconds", 3, &timer), EFI_SUCCESS);
  // At 2.9 seconds the first box's one second is long over, but the second box replaced it and has
  // its own three seconds, so closing expired boxes must leave it up.
  rig.events().Advance(2900ms);
  CloseExpiredInfoBox();
  EXPECT_FALSE(rig.BoundsOf(kPanelColor).empty());
  // The timer may interrupt any edit of the layers, so the box goes at the loop's next turn.
  rig.events().Advance(200ms);
  EXPECT_FALSE(rig.BoundsOf(kPanelColor).empty());
  CloseExpiredInfoBox();
  EXPECT_TRUE(Pixels() == before);
  EXPECT_EQ(PopupNestingCount(), 0);
  EXPECT_EQ(host.repaints, 2);

  // It waits for a box that opened over it, and does not outlive the UI.
  ShowInfoBox(u"Third", u"One second", 1, &timer);
  {
    MessageBox above(u"Question", kQuestion, MessageBoxType::kYesNo);
    DrawAndCompose(above);
    const auto covered = Pixels();
    // The third box's second runs out here while another box covers it, so the screen must stay as
    // it is until the upper box is gone.
    rig.events().Advance(2s);
    CloseExpiredInfoBox();
    EXPECT_TRUE(Pixels() == covered);
  }
  CloseExpiredInfoBox();
  EXPECT_TRUE(Pixels() == before);
  ShowInfoBox(u"Fourth", u"One second", 1, &timer);
  StopGraphicalUi();
  // The fourth box had time left, yet stopping the UI closes its timer event.
  EXPECT_FALSE(rig.events().IsOpen(timer));
  EXPECT_EQ(ShowInfoBox(u"Fifth", u"No screen", 1, &timer), EFI_NOT_READY);
}

TEST(PostBoxTest, BoxesBringTheirOwnScreenAndPutTheOldOneBack) {
  for (const host::Resolution mode : {host::Resolution{1920, 1080}, {800, 600}}) {
    UiRig rig({.modes = {mode}});
    rig.display().Clear(0x123456);
    const auto post_screen = rig.display().Pixels();
    const auto expect_box = [&](const char* name) {
      const Rect panel = rig.BoundsOf(kPanelColor);
      EXPECT_FALSE(panel.empty());
      // The left margin must equal the right one; one pixel is allowed for an odd remainder.
      EXPECT_NEAR(panel.x, static_cast<int>(mode.width) - panel.right(), 1);
      rig.Screenshot(name + std::to_string(mode.width));
    };

    rig.Then([&] { expect_box("post_box_"); });
    // Type 7 starts on button 1, so one Left is needed to answer 0.
    rig.ThenPress({keys::kLeft, keys::kEnter});
    uint8_t choice = 9;
    EXPECT_EQ(ShowTextMessageBox(u"Save & Exit Setup", kQuestion, 7, &choice), EFI_SUCCESS);
    EXPECT_EQ(choice, 0);
    EXPECT_TRUE(rig.display().Pixels() == post_screen);

    using enum PostProgressOperation;
    void* box = nullptr;
    PostKey key{};
    ASSERT_EQ(ShowProgressBox(kCreate, u"Update", u"Erasing", u"Legend", 0, &box, &key),
              EFI_SUCCESS);
    // A progress box does not wait for input. A key pressed between two calls is handed back by
    // the next update.
    rig.keyboard().Press(keys::kEscape);
    EXPECT_EQ(ShowProgressBox(kUpdate, nullptr, u"Writing", nullptr, 60, &box, &key), EFI_SUCCESS);
    EXPECT_EQ(key.Key.ScanCode, SCAN_ESC);
    expect_box("progress_");
    EXPECT_FALSE(rig.BoundsOf(0x927E37).empty());
    // Closing sets box to null, so a copy is kept to show that an update with an old handle is
    // refused.
    void* stale = box;
    EXPECT_EQ(ShowProgressBox(kClose, nullptr, nullptr, nullptr, 0, &box, nullptr), EFI_SUCCESS);
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(ShowProgressBox(kUpdate, nullptr, nullptr, nullptr, 1, &stale, &key),
              EFI_UNSUPPORTED);
    EXPECT_TRUE(rig.display().Pixels() == post_screen);
    EXPECT_FALSE(IsGraphicalUiRunning());
  }
}

TEST(PostBoxTest, WithoutADisplayThereIsAnErrorAndNoAnswer) {
  UiRig rig({.modes = {}});
  // Starts at the value for Yes, so the check proves that a failed call writes kNoChoice.
  uint8_t choice = 0;
  EXPECT_TRUE(Failed(ShowTextMessageBox(nullptr, nullptr, 3, &choice)));
  EXPECT_EQ(choice, kNoChoice);
}

}  // namespace
}  // namespace parlen
