// The support-request form on the screen, and the report of the setup options that it mails.
#include "tools/support/support_form.h"

#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "resources/string_ids.h"
#include "tests/support/screen_text.h"
#include "tests/ui/question_test.h"
#include "tools/support/monitor_report.h"
#include "tools/support/setup_report.h"
#include "ui/application.h"
#include "ui/controls/option_control.h"

namespace parlen {
namespace {

using namespace keys;

// The form is a member, so it is built after the toolkit base has set up the screen, and the
// constructor body then draws it once. Each test starts with a fresh form whose rectangles can be
// asked for at once.
class SupportFormTest : public ToolkitTest {
 protected:
  explicit SupportFormTest(const host::CoreOptions& options = {}) : ToolkitTest(options) {
    EXPECT_EQ(form.Draw(), EFI_SUCCESS);
  }

  // Returns the status of the dispatch, not that of the redraw, so a test can tell EFI_ABORTED,
  // the form closing, from a key that was handled.
  EFI_STATUS Press(host::Key key) {
    ActionRecord action = KeyAction(key);
    const EFI_STATUS status = Dispatch(form, action);
    form.Draw();
    return status;
  }
  void Type(std::u16string_view text) {
    for (const char16_t character : text) Press(character);
  }

  SupportRequestForm form{nullptr};
};

TEST_F(SupportFormTest, SitsInTheMiddleOfTheDialog) {
  // 35 free pixels on either side of 954 make 1024. The field boxes are placed from the panel's
  // corner: the first stands 114 to the right and 20 down.
  EXPECT_EQ(form.PanelRect(), (Rect{35, 115, 954, 564}));
  EXPECT_EQ(form.FieldRect(0), (Rect{35 + 114, 115 + 20, 352, 28}));
  // The subject box ends flush with the right-hand column, so it spans both columns.
  EXPECT_EQ(form.FieldRect(kSubjectField).right(), form.FieldRect(1).right());
  EXPECT_EQ(form.description().capacity(), 1167u);
  EXPECT_EQ(form.field(0).capacity(), 49u);
  EXPECT_EQ(form.field(kSubjectField).capacity(), 149u);
}

TEST_F(SupportFormTest, TabWalksTheRing) {
  const auto element = [&] { return form.focus().element; };
  ASSERT_EQ(form.focus(), (FormFocus{.element = FormElement::kField, .field = 0}));
  for (int field = 1; field < kFieldCount; ++field) {
    Press(kTab);
    EXPECT_EQ(form.focus(), (FormFocus{.element = FormElement::kField, .field = uint8_t(field)}));
  }
  // One press for each stop after the last field. The closing kField shows that Cancel leads back
  // to the fields; only the element is compared, not which field.
  for (const FormElement next :
       {FormElement::kAttach, FormElement::kIssueButton, FormElement::kDescription,
        FormElement::kSubmit, FormElement::kCancel, FormElement::kField}) {
    EXPECT_EQ(Press(kTab), EFI_SUCCESS);
    EXPECT_EQ(element(), next) << "no file is attached, so Delete is left out";
  }
}

TEST_F(SupportFormTest, FieldsTakeTypedTextUpToTheirLimit) {
  Type(std::u16string(60, u'n'));
  EXPECT_EQ(form.field(0).text(), std::u16string(49, u'n'));
  Press(kTab);
  Type(u"+49 (30) 555");
  // Home moves the caret before the plus sign and Delete erases the character after the caret, so
  // only the plus goes.
  Press(kHome);
  Press(kDelete);
  EXPECT_EQ(form.field(1).text(), u"49 (30) 555");
}

TEST_F(SupportFormTest, EscInTheOpenListClosesOnlyTheList) {
  // With seven fields this is eight presses: six to the last field, one to Attach and one to the
  // issue button. The count starts from field 0, so it holds only while the focus has not moved.
  for (int i = 0; i < kFieldCount + 1; ++i) Press(kTab);
  ASSERT_EQ(form.focus().element, FormElement::kIssueButton);
  // On the closed button Down changes the choice itself. Row 0 is a heading, so the first press
  // lands on row 1.
  Press(kDown);
  EXPECT_EQ(form.issues().chosen(), 1u);
  EXPECT_EQ(form.IssueInEnglish(), u"MAC address invalid in both CMOS and Flash.");
  Press(kEnter);
  ASSERT_TRUE(form.issues().open());
  // The open list takes the first Esc and the form reports success. With the list closed, the next
  // Esc reaches the form and ends it with EFI_ABORTED.
  EXPECT_EQ(Press(kEscape), EFI_SUCCESS);
  EXPECT_FALSE(form.issues().open());
  EXPECT_FALSE(form.closed());
  EXPECT_EQ(Press(kEscape), EFI_ABORTED) << "Esc elsewhere closes the form";
}

TEST_F(SupportFormTest, ThePointerPlacesTheCaret) {
  Type(u"abcdef");
  const Rect box = form.FieldRect(0);
  // The point lies the width of "abc" beyond an inset of 6 pixels, between c and d, so the caret
  // goes to offset 3. The font measured here must be the field's own, or the point would fall on
  // another letter.
  ActionRecord click = PointerAction({box.x + 6 + GetTextWidth(u"abc", {16, 16}), box.y + 5},
                                     PointerEvent::kLeftClick);
  EXPECT_EQ(Dispatch(form, click), EFI_SUCCESS);
  EXPECT_EQ(form.field(0).caret(), 3u);
  // A click moves the focus as Tab does, so the keys that follow go to the description. There
  // Enter is text, a CR LF pair.
  click = PointerAction(Middle(form.DescriptionRect()), PointerEvent::kLeftClick);
  EXPECT_EQ(Dispatch(form, click), EFI_SUCCESS);
  EXPECT_EQ(form.focus().element, FormElement::kDescription);
  Type(u"hi");
  Press(kEnter);
  Type(u"there");
  EXPECT_EQ(form.description().text(), u"hi\r\nthere");
}

class SupportFormSizesTest : public SupportFormTest,
                             public testing::WithParamInterface<host::Resolution> {
 protected:
  // gtest sets the parameter before it constructs the fixture, so GetParam() can already choose
  // the one screen mode.
  SupportFormSizesTest() : SupportFormTest({.modes = {GetParam()}}) {}
};

// The list opens on its first row, a heading: the marker stands before its text, and the items
// stand further in.
TEST_P(SupportFormSizesTest, TheListsMarkerLeavesTheTextOfItsRowWhole) {
  for (int i = 0; i < kFieldCount + 1; ++i) Press(kTab);
  Press(kEnter);
  ASSERT_TRUE(form.issues().open());
  ASSERT_EQ(form.issues().highlighted(), 0u);
  DrawAndCompose(form);
  rig.Screenshot("support_issue_list_" + std::to_string(GetParam().width));
  // Gives -1 for text that is not found. Both comparisons below then fail, as the heading must lie
  // right of 0 and the item right of the heading.
  const auto left_of = [&](std::u16string_view text) {
    const std::vector<Rect> found = test::FindText(rig.display(), text);
    return found.empty() ? -1 : found.front().x;
  };
  constexpr uint32_t kMarkerColor = 0xFFFF00;
  const int heading = left_of(u"POST Issues.");
  EXPECT_GT(heading, 0) << "the heading is covered";
  EXPECT_LT(rig.BoundsOf(kMarkerColor).right(), heading);
  Press(kDown);
  DrawAndCompose(form);
  const int item = left_of(u"MAC address invalid in both CMOS and Flash.");
  EXPECT_GT(item, heading);
}

// Each redraw paints the form anew: the footer's hint and the disabled buttons under the open list
// show the same pixels however often the form is drawn.
TEST_P(SupportFormSizesTest, RedrawsUnderTheOpenListLeaveThePixelsAlone) {
  for (int i = 0; i < kFieldCount + 1; ++i) Press(kTab);
  Press(kEnter);
  ASSERT_TRUE(form.issues().open());
  // As the modal loop does: every draw is composed before the next.
  ComposeScreen();
  ASSERT_EQ(DrawAndCompose(form), EFI_SUCCESS);
  // The reference is taken after one composed draw. Anything blended onto the old pixels instead
  // of being painted anew would drift further with each of the four draws that follow.
  const std::vector<uint32_t> once = Pixels();
  for (int i = 0; i < 4; ++i) DrawAndCompose(form);
  EXPECT_TRUE(Pixels() == once);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SupportFormSizesTest,
                         testing::Values(host::Resolution{1024, 768},
                                         host::Resolution{1920, 1080}));

struct LabelCase {
  const char* language;
  host::Resolution mode;
};

class SupportFormFieldLabelsTest : public ToolkitTest,
                                   public testing::WithParamInterface<LabelCase> {
 protected:
  // The language is cached, so setting the variable has to be followed by a refresh. The test body
  // builds the form itself: as a member it would be constructed before this body runs, and so
  // before the language is set.
  SupportFormFieldLabelsTest() : ToolkitTest({.modes = {GetParam().mode}}) {
    rig.variables().Set(u"PlatformLang", EFI_GLOBAL_VARIABLE,
                        ElementBytes(std::string(GetParam().language)));
    RefreshPlatformLangCache();
  }
};

// Every translation of a label ends a clear gap before its box, and English keeps the layout's
// font. The labels are dark on a light panel, so their ink is what is darker than the panel.
TEST_P(SupportFormFieldLabelsTest, EachLabelEndsAGapBeforeItsBox) {
  SupportRequestForm form{nullptr};
  ASSERT_EQ(DrawAndCompose(form), EFI_SUCCESS);
  rig.Screenshot(std::string("support_labels_") + GetParam().language + "_" +
                 std::to_string(GetParam().mode.width));
  const bool large = GetParam().mode.width == 1920;
  const int margin = large ? 60 : 40;
  const int column_gap = large ? 36 : 20;
  const FontSize layout_font = large ? FontSize{26, 26} : FontSize{16, 16};
  const int least_gap = layout_font.width / 2;
  constexpr int kBearings = 4;
  constexpr uint32_t kInkBelow = 0xA0;
  const Rect panel = form.PanelRect();
  const EFI_STRING_ID labels[] = {strings::kContactName,    strings::kContactPhone,
                                  strings::kContactCountry, strings::kContactEmail,
                                  strings::kContactSerial,  strings::kContactOs,
                                  strings::kContactSubject};
  for (int i = 0; i < kFieldCount; ++i) {
    SCOPED_TRACE(i);
    const Rect box = form.FieldRect(i);
    // Even fields stand in the left column and odd ones in the right, which begins half the column
    // gap past the panel's middle. In a panel at 35, 954 wide, with a margin of 40 and a gap of
    // 20, the labels start at 75 and at 522.
    const int left = i % 2 == 0 ? panel.x + margin : panel.x + (panel.width + column_gap) / 2;
    int first = -1, last = -1;
    for (int y = box.y; y < box.bottom(); ++y) {
      // Starts 2 pixels early so that a label drawn too far left gives a first below left and
      // fails, instead of being cut off by the scan.
      for (int x = left - 2; x < box.x; ++x) {
        if ((Pixel({x, y}) >> 8 & 0xFF) >= kInkBelow) continue;
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
    // Also fails when no ink was found, as first is then still -1.
    ASSERT_GE(first, left) << "the label is drawn";
    EXPECT_LT(last, box.x - least_gap);
    // A translation may use a smaller font to fit, so only English has its width checked. last is
    // inclusive, hence the 1 added.
    if (std::string_view(GetParam().language) == "en-US") {
      // The ink lies within the advance, short of it by the side bearings.
      const int advance = GetTextWidth(GetOwnString(labels[i]), layout_font);
      EXPECT_LE(last + 1 - first, advance);
      EXPECT_GE(last + 1 - first, advance - kBearings);
    }
  }
}

std::vector<LabelCase> EveryLanguageAtBothSizes() {
  std::vector<LabelCase> cases;
  for (const host::Resolution mode : {host::Resolution{1024, 768}, host::Resolution{1920, 1080}}) {
    for (const char* language :
         {"en-US", "de-DE", "es-ES", "ru-RU", "ko-KR", "ja-JP", "zh-chs", "zh-cht"}) {
      cases.push_back({language, mode});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Languages, SupportFormFieldLabelsTest,
                         testing::ValuesIn(EveryLanguageAtBothSizes()),
                         [](const testing::TestParamInfo<LabelCase>& info) {
                           std::string name = std::string(info.param.language) + "_" +
                                              std::to_string(info.param.mode.width);
                           // gtest allows only letters, digits and underscores in test names, so
                           // zh-chs at 1024 becomes zhchs_1024.
                           std::erase(name, '-');
                           return name;
                         });

class SetupReportTest : public QuestionTest {};

TEST_F(SetupReportTest, ListsChoicesAndNumbersMarkingChanges) {
  using namespace ifr;
  // The value of a question starts at byte id * 8 of the storage, which leaves room for the
  // two-byte Level and lets the lines below find a value by its question's id.
  const auto ask = [&](EFI_QUESTION_ID id, std::u16string_view prompt, size_t width = 1) {
    return Question{id, text(prompt), 0, kStore.At(id * 8, width)};
  };
  driver.storage[1 * 8] = 2;    // Mode: Fast, the default.
  driver.storage[2 * 8] = 1;    // Fan: Quiet, not the default.
  driver.storage[3 * 8] = 250;  // Delay: out of range, so its default.
  driver.storage[4 * 8] = 12;   // Level: 12, the default being 10.
  driver.storage[5 * 8] = 9;    // Hidden: not one of its options.
  // The report cuts the second prompt at its escape sequence, leaving Fan. Odd holds 9, which
  // matches no option, and shows the first one, A, unmarked although its default is B. The N/A
  // prompt, the empty prompt and the checkbox give no line.
  Open<OptionControl>(
      {OneOf(ask(1, u"Mode"), {Option(text(u"Slow"), 1), Option(text(u"Fast"), 2), Default(2)}),
       OneOf(ask(2, u"Fan \033[0;33;40mspeed"),
             {Option(text(u"Quiet"), 1), Option(text(u"Loud"), 2), Default(2)}),
       Numeric(ask(3, u"Delay"), {0, 100}, Default(5)),
       Numeric(ask(4, u"Level", 2), {0, 0xFFFF}, Default(10)),
       OneOf(ask(5, u"Odd"), {Option(text(u"A"), 1), Option(text(u"B"), 2), Default(2)}),
       OneOf(ask(6, u"N/A"), {Option(text(u"A"), 0)}), Numeric(ask(7, u""), {0, 9}),
       Checkbox(ask(8, u"Switch"))});
  FakeUiHost host;
  const Application setup;
  const std::u16string report =
      BuildSetupItemReport([&](const Page& shown) { return shown.handle() == text.handle(); });
  EXPECT_EQ(report,
            u"========================================\nBIOS Setup Item:\n"
            u"========================================\n"
            u"Mode >>> [Fast]\n"
            u"***Fan >>> [Quiet]\n"
            u"Delay >>> [5]\n"
            u"***Level >>> [12]\n"
            u"Odd >>> [A]\n");
}

TEST_F(SetupReportTest, ReportsAreInTheUsersLanguage) {
  using namespace ifr;
  text.Translate("de-DE", {{u"Mode", u"Modus"}, {u"Fast", u"Schnell"}});
  TestFormSet monitor;
  monitor.Translate("de-DE", {{u"CPU Fan 1 Speed", u"CPU-Lüfter 1"}});
  // A label's reading is the string after it.
  monitor(u"CPU Fan 1 Speed");
  // This string has no German text and appears in the report as it is. The form holds no question,
  // so the readings have to come from the strings and their order.
  monitor(u": 1275 RPM");
  monitor.Publish(FormSet(Guid("3C5E2A71-0B9D-4F62-8E14-6A7B9C0D1E2F"), monitor(u"Board"), 0,
                          Form(1, monitor(u"Board"))));
  rig.variables().Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, ElementBytes(std::string("de-DE")));
  RefreshPlatformLangCache();
  driver.storage[8] = 2;
  Open<OptionControl>({OneOf(Question{1, text(u"Mode"), 0, kStore.At(8, 1)},
                             {Option(text(u"Slow"), 1), Option(text(u"Fast"), 2), Default(2)})});
  FakeUiHost host;
  const Application setup;
  EXPECT_TRUE(BuildSetupItemReport([&](const Page& shown) {
                return shown.handle() == text.handle();
              }).ends_with(u"\nModus >>> [Schnell]\n"));
  EXPECT_EQ(BuildHardwareMonitorReport(monitor.handle()),
            u"Hardware Monitor:\nCPU-Lüfter 1: 1275 RPM\n");
}

}  // namespace
}  // namespace parlen
