// The support-request form's models, without a screen: the editors, the issue list, the focus
// ring, the stored contact details and the mail's texts.
#include <gtest/gtest.h>

#include "graphics/text/font.h"
#include "tests/system/dice.h"
#include "tests/ui/toolkit_test.h"
#include "tools/support/contact_data.h"
#include "tools/support/description_editor.h"
#include "tools/support/field_editor.h"
#include "tools/support/form_focus.h"
#include "tools/support/issue_list.h"
#include "tools/support/mail_text.h"
#include "uefi/vendor/mail.h"

namespace parlen {
namespace {

constexpr FontSize kFont{16, 16};

// A key as the form's editors receive it.
struct Key {
  // A typed character comes with kNone and an editing key with character 0. Enter carries both,
  // kSelect and a carriage return.
  UiAction code;
  char16_t character = 0;
};
constexpr Key Type(char16_t character) { return {UiAction::kNone, character}; }

using ModelsTest = ToolkitTest;

TEST_F(ModelsTest, FieldsHoldOneCharacterLessThanTheirLength) {
  for (const size_t length : {size_t{50}, size_t{150}}) {
    FieldEditor field(length, kFont, 340);
    for (size_t i = 0; i < length + 5; ++i) field.HandleKey(UiAction::kNone, u'a' + i % 26);
    EXPECT_EQ(field.text().size(), length - 1);
    EXPECT_FALSE(field.HandleKey(UiAction::kNone, u'z')) << "a full field does not use the key";
    EXPECT_EQ(field.text().size(), length - 1);
  }
}

TEST_F(ModelsTest, FieldKeys) {
  // In the first case Left puts the caret at 1, between a and b, and c goes in there, giving acb
  // with the caret at 2. Enter and a line feed are refused, so a field stays on one line.
  const struct {
    std::vector<Key> keys;
    std::u16string_view text;
    size_t caret;
    // What HandleKey returned for the last key only. A key can be used without changing anything:
    // Delete at the end of the text is, Backspace at its start is not.
    bool last_used;
  } cases[] = {
      {{Type(u'a'), Type(u'b'), {UiAction::kLeft}, Type(u'c')}, u"acb", 2, true},
      {{{UiAction::kBackspace}}, u"", 0, false},
      {{{UiAction::kLeft}}, u"", 0, false},
      {{{UiAction::kRight}}, u"", 0, false},
      {{Type(u'a'), Type(u'b'), {UiAction::kHome}, {UiAction::kDelete}}, u"b", 0, true},
      {{Type(u'a'), {UiAction::kDelete}}, u"a", 1, true},
      {{Type(u'a'), Type(u'b'), {UiAction::kHome}, {UiAction::kEnd}, {UiAction::kBackspace}},
       u"a",
       1,
       true},
      {{Type(u'a'), {UiAction::kSelect, u'\r'}}, u"a", 1, false},
      {{Type(u'a'), Type(u'\n')}, u"a", 1, false},
      {{Type(u'a'), {UiAction::kUp}}, u"a", 1, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    FieldEditor field(50, kFont, 340);
    bool used = false;
    for (const Key& key : each.keys) used = field.HandleKey(key.code, key.character);
    EXPECT_EQ(field.text(), each.text);
    EXPECT_EQ(field.caret(), each.caret);
    EXPECT_EQ(used, each.last_used);
  }
}

TEST_F(ModelsTest, FieldWindowFollowsTheCaret) {
  FieldEditor field(50, kFont, 100);
  // SetText leaves the caret at the end, so a field of 100 pixels shows the tail of the forty
  // letters.
  field.SetText(std::u16string(40, u'W'));
  EXPECT_LE(GetTextWidth(field.VisibleText(), kFont), 100);
  EXPECT_TRUE(std::u16string_view(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")
                  .ends_with(field.VisibleText()));
  EXPECT_EQ(field.CaretX(), GetTextWidth(field.VisibleText(), kFont));
  field.HandleKey(UiAction::kHome, 0);
  field.ScrollToCaret();
  // CaretX is measured from the window's left edge, so it is 0 once the window has followed the
  // caret to the start.
  EXPECT_EQ(field.CaretX(), 0);
  field.SetText(u"abcdefghijklmnopqrstuvwxyz");
  field.HandleKey(UiAction::kHome, 0);
  field.ScrollToCaret();
  EXPECT_TRUE(field.VisibleText().starts_with(u"abc"));
  // One pixel past the width of "abc" still counts as the place before d. The 26 deletions then
  // start at 3: 23 erase the rest and the last three find nothing.
  field.PlaceCaretAt(GetTextWidth(u"abc", kFont) + 1);
  EXPECT_EQ(field.caret(), 3u);
  for (int i = 0; i < 26; ++i) field.HandleKey(UiAction::kDelete, 0);
  field.ScrollToCaret();
  EXPECT_EQ(field.VisibleText(), u"abc");
}

// Random keys give the text that a plain string gives, within the capacity; line breaks are CR LF
// and are stepped over and erased as one.
TEST_F(ModelsTest, DescriptionMatchesAPlainText) {
  constexpr size_t kCapacity = 1167;
  test::Dice dice(21);
  DescriptionEditor editor(kCapacity, kFont, 862, 838, 11);
  // text and caret are the plain model. Each step changes both sides, and the comparison at the
  // end of the step stops at the first key on which they differ.
  std::u16string text;
  size_t caret = 0;
  const auto at = [&](size_t index) { return std::u16string_view(text).substr(index); };
  for (int step = 0; step < 6000; ++step) {
    // The first 3000 steps leave out the moves of the last branch: six throws in ten type, one
    // adds a break of two characters and at most two erase, so the text grows until it is full.
    // The later steps mix those moves in.
    const int throw_ = dice.Below(step < 3000 ? 10 : 16);
    if (throw_ < 6) {
      const char16_t character = dice.Pick({u'a', u' ', u'x', u'\u4E00', u'Q'});
      ASSERT_TRUE(editor.HandleKey(UiAction::kNone, character));
      if (text.size() < kCapacity) text.insert(caret++, 1, character);
    } else if (throw_ == 6) {
      ASSERT_TRUE(editor.HandleKey(UiAction::kSelect, u'\r'));
      // A break goes in whole or not at all: at 1166 characters one more letter fits, but Enter
      // does not.
      if (text.size() + 2 <= kCapacity) {
        text.insert(caret, u"\r\n");
        caret += 2;
      }
    } else if (throw_ == 7) {
      const bool used = editor.HandleKey(UiAction::kBackspace, 0);
      ASSERT_EQ(used, caret > 0);
      if (caret > 0) {
        // The test for caret >= 2 must come first: with the caret at 1, caret - 2 would wrap and
        // substr would throw.
        const size_t width = caret >= 2 && at(caret - 2).starts_with(u"\r\n") ? 2 : 1;
        caret -= width;
        text.erase(caret, width);
      }
    } else if (throw_ == 8) {
      editor.HandleKey(UiAction::kDelete, 0);
      if (caret < text.size()) text.erase(caret, at(caret).starts_with(u"\r\n") ? 2 : 1);
    } else if (throw_ == 9) {
      editor.HandleKey(UiAction::kLeft, 0);
      if (caret > 0) caret -= caret >= 2 && at(caret - 2).starts_with(u"\r\n") ? 2 : 1;
    } else {
      editor.HandleKey(dice.Pick({UiAction::kUp, UiAction::kDown, UiAction::kHome, UiAction::kEnd,
                                  UiAction::kPageUp, UiAction::kPageDown}),
                       0);
      // Taking over the editor's caret keeps later edits on both sides at the same place.
      caret = editor.caret();  // Moves within lines: checked by the next test.
    }
    ASSERT_EQ(editor.text(), text) << "step " << step;
    ASSERT_EQ(editor.caret(), caret) << "step " << step;
    ASSERT_LE(editor.text().size(), kCapacity);
    ASSERT_FALSE(caret > 0 && at(caret - 1).starts_with(u"\r\n"))
        << "the caret never stands inside a line break";
    ASSERT_LT(editor.CaretRow(), static_cast<int>(editor.lines_per_box()));
    ASSERT_GE(editor.CaretRow(), 0);
  }
  EXPECT_GT(text.size(), kCapacity - 2) << "the text reached its capacity";
}

TEST_F(ModelsTest, DescriptionLinesAndMoves) {
  // Three lines: two words wrapped at the blank, then a paragraph of its own.
  const int width = GetTextWidth(u"alpha beta", kFont) - 1;
  DescriptionEditor editor(100, kFont, width, width, 2);
  for (const char16_t character : std::u16string_view(u"alpha beta")) {
    editor.HandleKey(UiAction::kNone, character);
  }
  // Offsets in the finished text: alpha 0 to 4, the blank 5, beta 6 to 9, CR LF 10 and 11, g 12.
  // The caret positions below follow from these.
  editor.HandleKey(UiAction::kSelect, u'\r');
  editor.HandleKey(UiAction::kNone, u'g');
  ASSERT_EQ(editor.line_count(), 3u);
  EXPECT_TRUE(editor.scrolls());
  EXPECT_EQ(editor.first_line(), 1u);
  EXPECT_EQ(editor.VisibleLines()[0], u"beta");
  // From 13, after g, the first Left goes to 12, the start of the last line, and the second jumps
  // over 11 to 10.
  editor.HandleKey(UiAction::kLeft, 0);
  editor.HandleKey(UiAction::kLeft, 0);
  EXPECT_EQ(editor.caret(), 10u) << "Left before a line's start skips the whole line break";
  editor.HandleKey(UiAction::kHome, 0);
  EXPECT_EQ(editor.caret(), 6u);
  editor.HandleKey(UiAction::kUp, 0);
  EXPECT_EQ(editor.caret(), 0u);
  EXPECT_EQ(editor.first_line(), 0u);
  // End stops at 5, before the blank at which the line wraps; 6 is already the start of the next
  // line.
  editor.HandleKey(UiAction::kEnd, 0);
  EXPECT_EQ(editor.caret(), 5u);
  editor.HandleKey(UiAction::kDown, 0);
  editor.HandleKey(UiAction::kEnd, 0);
  EXPECT_EQ(editor.caret(), 10u) << "End stops before the line break";
  editor.HandleKey(UiAction::kPageDown, 0);
  EXPECT_EQ(editor.first_line(), 1u);
  // Three lines in a box of two leave 3 - 2 = 1 as the furthest first line, however far the thumb
  // is dragged.
  editor.Scroll({ScrollCode::kThumbAtEnd, 1000, 100, 50});
  EXPECT_EQ(editor.first_line(), 1u) << "every scroll ends with the text";
  editor.Scroll({ScrollCode::kThumbTop, -50, 100, 50});
  EXPECT_EQ(editor.first_line(), 0u);
  editor.Scroll({ScrollCode::kThumbTop, 30, 0, 50});
  EXPECT_EQ(editor.first_line(), 0u) << "a bar without a track moves nothing";
  editor.PlaceCaretAt({GetTextWidth(u"be", kFont), kFont.line_height()});
  EXPECT_EQ(editor.caret(), 8u);
  editor.HandleKey(UiAction::kEnd, 0);
  editor.HandleKey(UiAction::kDelete, 0);
  EXPECT_EQ(editor.text(), u"alpha betag");
}

TEST_F(ModelsTest, EnterNeedsTwoPlaces) {
  DescriptionEditor editor(3, kFont, 500, 480, 4);
  editor.HandleKey(UiAction::kNone, u'a');
  editor.HandleKey(UiAction::kNone, u'b');
  // "ab" and a break would be four characters in a capacity of three, so Enter is used but adds
  // nothing. After the Backspace 1 + 2 = 3 fits.
  EXPECT_TRUE(editor.HandleKey(UiAction::kSelect, u'\r'));
  EXPECT_EQ(editor.text(), u"ab");
  editor.HandleKey(UiAction::kBackspace, 0);
  editor.HandleKey(UiAction::kSelect, u'\r');
  EXPECT_EQ(editor.text(), u"a\r\n");
  EXPECT_EQ(editor.line_count(), 2u) << "the caret has a line after a final break";
  EXPECT_EQ(editor.CaretRow(), 1);
  EXPECT_TRUE(editor.HandleKey(UiAction::kNone, u'c')) << "a full text uses and drops a key";
  EXPECT_EQ(editor.text(), u"a\r\n");
}

// Gives each row a height of one line, so a window of ten lines holds ten rows.
std::vector<int> OneLineEach() { return std::vector<int>(kIssueRowCount, 1); }

TEST_F(ModelsTest, ButtonStepsThroughItems) {
  IssueList list(OneLineEach(), 10);
  EXPECT_FALSE(list.chosen());
  list.StepChoice(UiAction::kDown);
  EXPECT_EQ(list.chosen(), 1u) << "the first item after the first heading";
  list.StepChoice(UiAction::kUp);
  EXPECT_EQ(list.chosen(), 1u) << "row 0 is a heading";
  list.StepChoice(UiAction::kDown);
  // From row 2 this step goes to 4, as row 3 is a heading. kIncrease steps as Down does.
  list.StepChoice(UiAction::kIncrease);
  EXPECT_EQ(list.chosen(), 4u) << "headings are passed over";
  for (int i = 0; i < 40; ++i) list.StepChoice(UiAction::kDown);
  EXPECT_EQ(list.chosen(), kIssueRowCount - 1);
  EXPECT_EQ(list.bottom(), kIssueRowCount - 1) << "the window stops at the last row";
  EXPECT_FALSE(list.StepChoice(UiAction::kSelect));
}

TEST_F(ModelsTest, OpenListKeys) {
  IssueList list(OneLineEach(), 10);
  list.Open();
  // The result tells whether the key was used, not whether the list closed: on the heading in row
  // 0 Select is used up and changes nothing.
  EXPECT_TRUE(list.HandleListKey(UiAction::kSelect));
  EXPECT_TRUE(list.open()) << "a heading chooses nothing";
  list.HandleListKey(UiAction::kDown);
  list.HandleListKey(UiAction::kDown);
  list.HandleListKey(UiAction::kSelect);
  EXPECT_FALSE(list.open());
  EXPECT_EQ(list.chosen(), 2u);
  list.StepChoice(UiAction::kDown);
  EXPECT_EQ(list.chosen(), 1u) << "after a choice from the list the button starts again";
  list.Open();
  EXPECT_TRUE(list.HandleListKey(UiAction::kEscape));
  EXPECT_FALSE(list.open());
  EXPECT_EQ(list.chosen(), 1u) << "Esc closes the list and keeps the choice";
  list.Open();
  // The list opens on the chosen row 1 and the highlight stops on headings too, so twenty steps
  // reach 21. With ten rows in the window the top is then 21 - 9 = 12.
  for (int i = 0; i < 20; ++i) list.HandleListKey(UiAction::kDown);
  EXPECT_EQ(list.highlighted(), 21u);
  EXPECT_EQ(list.bottom(), 21u);
  EXPECT_EQ(list.top(), 12u);
  list.HandleListKey(UiAction::kPageDown);
  list.HandleListKey(UiAction::kPageDown);
  list.HandleListKey(UiAction::kPageDown);
  EXPECT_EQ(list.bottom(), kIssueRowCount - 1);
  EXPECT_FALSE(list.more_below());
  EXPECT_FALSE(list.HandleListKey(UiAction::kLeft));
}

TEST_F(ModelsTest, ListScrollsWithinTheTable) {
  std::vector<int> lines = OneLineEach();
  // A last row three lines high leaves seven lines of the window for the rows above it, so the
  // furthest top lies two rows later than it would with a last row of one line.
  lines[kIssueRowCount - 1] = 3;
  IssueList list(lines, 10);
  // Halfway along the track, 200 of 400, gives row 19. Positions beyond the track are held to the
  // ends of the table, and a track of length 0 moves nothing.
  const struct {
    ScrollNotification notification;
    size_t top;
  } cases[] = {
      {{ScrollCode::kUpArrow}, 0},
      {{ScrollCode::kThumbAtEnd, 400, 400, 40}, 31},
      {{ScrollCode::kThumbBottom, 400, 400, 40}, 31},
      {{ScrollCode::kThumbTop, -10, 400, 40}, 0},
      {{ScrollCode::kThumbTop, 200, 0, 40}, 0},
      {{ScrollCode::kThumbTop, 200, 400, 40}, 19},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    list.Scroll({ScrollCode::kThumbTop, 0, 400, 40});
    list.Scroll(each.notification);
    EXPECT_EQ(list.top(), each.top);
    EXPECT_LT(list.bottom(), kIssueRowCount);
  }
}

TEST_F(ModelsTest, TabRing) {
  const auto ring = [](bool attached) {
    std::vector<FormFocus> seen;
    FormFocus focus{.element = FormElement::kIssueButton};
    // The body runs once before the test, as the walk starts on the very stop that ends it. The
    // limit of 20 ends the walk if the ring never comes back there.
    do {
      seen.push_back(focus);
      focus = NextFocus(focus, attached);
    } while (focus != FormFocus{.element = FormElement::kIssueButton} && seen.size() < 20);
    return seen;
  };
  const auto field = [](uint8_t index) {
    return FormFocus{.element = FormElement::kField, .field = index};
  };
  std::vector<FormFocus> expected = {{.element = FormElement::kIssueButton},
                                     {.element = FormElement::kDescription},
                                     {.element = FormElement::kSubmit},
                                     {.element = FormElement::kCancel},
                                     field(0),
                                     field(1),
                                     field(2),
                                     field(3),
                                     field(4),
                                     field(5),
                                     field(6),
                                     {.element = FormElement::kAttach}};
  EXPECT_EQ(ring(false), expected);
  // Delete stands between Attach and the issue button, so with a file attached it is the last stop
  // of this walk.
  expected.push_back({.element = FormElement::kDelete});
  EXPECT_EQ(ring(true), expected);
}

TEST(ContactDataTest, SlotsAreBounded) {
  // The name and the serial number are longer than their slots of 32 and must be cut to 31
  // characters and a terminator; the e-mail slot takes all 49.
  ContactDetails details{.name = std::u16string(49, u'n'),
                         .phone = u"+49 30 1234",
                         .country = u"",
                         .email = std::u16string(49, u'e'),
                         .serial = std::u16string(40, u's')};
  const RequestMailItemData data = PackContactData(details);
  EXPECT_EQ(std::u16string(data.name), std::u16string(31, u'n'));
  EXPECT_EQ(std::u16string(data.serial), std::u16string(31, u's'));
  EXPECT_EQ(std::u16string(data.email), details.email);
  EXPECT_EQ(std::u16string(data.phone), details.phone) << "a neighbour is left intact";

  // Slots filled to the last character hold no terminator, so reading must stop at the slot's
  // length. The phone slot is all zeros and comes back empty.
  RequestMailItemData full;
  std::fill(std::begin(full.email), std::end(full.email), u'e');
  std::fill(std::begin(full.name), std::end(full.name), u'n');
  std::fill(std::begin(full.phone), std::end(full.phone), u'\0');
  std::fill(std::begin(full.country), std::end(full.country), u'c');
  std::fill(std::begin(full.serial), std::end(full.serial), u's');
  const ContactDetails loaded = UnpackContactData(full, 49);
  EXPECT_EQ(loaded.email, std::u16string(49, u'e')) << "E-Mail is cut to its field";
  EXPECT_EQ(loaded.name, std::u16string(32, u'n')) << "an unterminated slot ends with the slot";
  EXPECT_EQ(loaded.phone, u"");
  EXPECT_EQ(loaded.serial, std::u16string(32, u's'));
}

TEST(MailTextTest, Utf8WithoutNul) {
  EXPECT_EQ(ToMailText(u"a\u4E00-\u2019-\u00E9"), "a\xE4\xB8\x80-\xE2\x80\x99-\xC3\xA9");
  // The length is passed because a string built from the bare literal would stop at the NUL. The
  // mail text carries U+FFFD in its place, three bytes, so the NUL cannot end the text early.
  EXPECT_EQ(ToMailText(std::u16string(u"x\0y", 3)), "x\xEF\xBF\xBDy");
}

TEST(MailTextTest, BodyLines) {
  FirmwareIdRecord firmware{};
  std::memcpy(firmware.identity.model, "Z-990 Vyx", 9);
  firmware.identity.version_prefix = 'P';
  firmware.identity.major = 1;
  firmware.identity.minor = 20;
  firmware.identity.suffix = 0;
  const SupportRequest request{.contact = {u"Ann", u"555", u"DE", u"ann@example.org", u"SN1"},
                               .os = u"Linux",
                               .subject = u"Fan \u4E00",
                               .issue = u"Others",
                               .description = u"one\r\ntwo"};
  EXPECT_EQ(MailSubject(firmware, request.subject), "$Z-990 Vyx$ Fan \xE4\xB8\x80");
  // The longest subject in letters of three bytes: as many whole ones as fit in 287 bytes.
  std::string cut = "$Z-990 Vyx$ ";
  // The prefix takes 12 of the 287 bytes, and (287 - 12) / 3 gives 91 whole letters, 285 bytes in
  // all. The two bytes left over are not filled with part of a letter.
  for (size_t count = (MailProtocol::kSubjectCapacity - 1 - cut.size()) / 3; count; --count) {
    cut += "\xE4\xB8\x80";
  }
  EXPECT_EQ(MailSubject(firmware, std::u16string(149, u'\u4E00')), cut);
  // Each report gets a newline after it, so one that ends in its own newline is followed by a
  // blank line. The CR LF inside the description passes unchanged.
  const std::string body = MailBody(request, firmware, {u"Config\n", u"Hardware Monitor:\n", u"R"});
  EXPECT_EQ(body,
            "Name:Ann\nPhone:555\nCountry:DE\nEmail:ann@example.org\nS/N:SN1\nOS:Linux\n"
            "Subject:Fan \xE4\xB8\x80\nIssue Item :Others\nProblem Description:\none\r\ntwo\n"
            "------------------------------\nModel Name:Z-990 Vyx\nBIOS Version:P1.20\n\n"
            "Config\n\nHardware Monitor:\n\nR\n");
}

}  // namespace
}  // namespace parlen
