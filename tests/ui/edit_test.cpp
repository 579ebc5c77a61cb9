/*
 * Types, clicks and moves the focus on the text and number rows of a form and on the popup edit
 * box, then compares what is stored, what is shown and whether the input was consumed. Each
 * fixture's OpenOn opens one row on a given value; Type and Press then send it keys. Interactive
 * questions also go through the driver's callback, which the tests use to count, refuse or
 * interrupt a change.
 */
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "tests/ui/question_test.h"
#include "ui/controls/numeric_control.h"
#include "ui/controls/string_control.h"
#include "ui/controls/tooltip.h"
#include "ui/dialogs/popup_edit_box.h"

namespace parlen {
namespace {

using namespace keys;

constexpr Rect kField{490, 203, 176, 28};

class StringTest : public QuestionTest {
 protected:
  using QuestionTest::QuestionTest;

  // The value must be in the driver's storage before Open builds the row. The maximum counts the
  // terminator, so the default of 8 leaves room for seven characters.
  void OpenOn(std::u16string_view stored, size_t maximum = 8, uint8_t flags = 0,
              std::u16string_view prompt = u"Prompt") {
    CopyBytes(driver.storage, TerminatedBytes(stored));
    Open<StringControl>(ifr::String(Ask(1, flags, prompt), {0, maximum}));
  }
};

// The first typed character replaces the stored text, while Left starts an edit of it: from abc,
// Left and Backspace leave ac, Home and Delete leave c, and End, - and k give c-k. Up stores the
// edit and Tab drops it, and both are left unconsumed. Escape is consumed when there is an edit to
// drop, but not when it comes first.
TEST_F(StringTest, Keys) {
  const struct {
    std::vector<host::Key> keys;
    std::u16string_view stored;
    bool consumed;
  } cases[] = {
      {{u'x', u'y', kLeft, u'z', kEnter}, u"xzy", true},
      {{u'x', u'y', kEscape}, u"abc", true},
      {{u'x', kEscape, kEnter}, u"abc", true},
      {{kEscape}, u"abc", false},
      {{kLeft, kBackspace, kHome, kDelete, kEnd, u'-', u'k', kEnter}, u"c-k", true},
      {{kBackspace}, u"abc", false},
      {{kDelete, kEnter}, u"", true},
      {{u'x', kUp}, u"x", false},
      {{u'x', kTab}, u"abc", false},
      {{u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', kEnter}, u"1234567", true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    OpenOn(u"abc");
    EXPECT_EQ(Press(each.keys), each.consumed);
    EXPECT_EQ(TextValue(), each.stored);
  }
}

TEST_F(StringTest, LosingTheFocusDropsTheEditAndAClickElsewhereStoresIt) {
  OpenOn(u"before");
  Type(u"after");
  EXPECT_TRUE(row->popup_open());
  row->SetFocus(false);
  EXPECT_FALSE(row->popup_open());
  EXPECT_TRUE(Shows(u"before"));

  row->SetFocus(true);
  Type(u"after");
  EXPECT_FALSE(Offer(*row, PointerAction({100, 400}, PointerEvent::kLeftClick)));
  EXPECT_EQ(TextValue(), u"after");
  EXPECT_FALSE(row->popup_open());
}

TEST_F(StringTest, ALongTextScrollsInsideItsFieldAndAClickFindsTheCharacterUnderIt) {
  OpenOn(u"", 100);
  // Called for its drawing, not its answer: the pixel read next must already show the empty row.
  Shows(u"");
  const auto right_of_field = [&] { return Pixel({kField.right() + 4, Middle(kField).y}); };
  const uint32_t background = right_of_field();
  Type(std::u16string(60, u'W') + u"tail");
  EXPECT_TRUE(Shows(u"Wtail"));
  EXPECT_EQ(right_of_field(), background);

  // The left edge of the t is where the caret must land, so the underscore goes between the last W
  // and tail.
  const Rect tail = test::FindText(rig.display(), u"tail").at(0);
  EXPECT_TRUE(Offer(*row, PointerAction({tail.x, Middle(kField).y}, PointerEvent::kLeftClick)));
  Type(u"_\r");
  EXPECT_EQ(TextValue(), std::u16string(60, u'W') + u"_tail");
  row->SetFocus(false);
  EXPECT_TRUE(Shows(u"WWW..."));
}

// A short value stands in the middle of its field, edited or not, and a click there still finds
// the character under the pointer.
TEST_F(StringTest, AClickFindsTheCharacterUnderAShortValueInTheMiddleOfItsField) {
  OpenOn(u"abcd");
  ASSERT_TRUE(Shows(u"abcd"));
  const Rect shown = test::FindText(rig.display(), u"abcd").at(0);
  EXPECT_LE(std::abs(Middle(shown).x - Middle(kField).x), 2);
  const Rect c = test::FindText(rig.display(), u"cd").at(0);
  EXPECT_TRUE(Offer(*row, PointerAction({c.x, Middle(kField).y}, PointerEvent::kLeftClick)));
  ASSERT_TRUE(Shows(u"abcd"));
  EXPECT_EQ(test::FindText(rig.display(), u"abcd").at(0).x, shown.x);
  Type(u"_\r");
  EXPECT_EQ(TextValue(), u"ab_cd");
}

// The large layout has its own font and widths, and no field of it may be written past.
class LargeLayoutTest : public StringTest {
 protected:
  LargeLayoutTest() : StringTest({.modes = {{1920, 1080}}}) {}
};

TEST_F(LargeLayoutTest, AFieldFullOfWideLettersStaysInsideItsFieldAndItsBox) {
  const std::u16string full(250, u'W');
  OpenOn(u"", 255);
  Shows(u"");
  const int field_right =
      24 + Layout().submenu_item_width + Layout().value_button_gap + Layout().value_column_width;
  const auto right_of_field = [&] {
    return Pixel({field_right + 4, 200 + Screen().line_height() / 2});
  };
  const uint32_t background = right_of_field();
  Type(full + u"tail");
  EXPECT_TRUE(Shows(u"Wtail"));
  EXPECT_EQ(right_of_field(), background);
  Type(u"\r");
  EXPECT_EQ(TextValue(), full + u"tail");
  row->SetFocus(false);
  EXPECT_TRUE(Shows(u"WWW..."));

  // Here the limit counts characters without a terminator: 250 less the one deleted plus xyz makes
  // 252, exactly full.size() + 2.
  PopupEditBox box(u"Name", full.size() + 2, EntryMode::kPlain, full);
  for (const host::Key key :
       {kEnd, kBackspace, host::Key(u'x'), host::Key(u'y'), host::Key(u'z')}) {
    Offer(box, KeyAction(key));
  }
  DrawAndCompose(box);
  EXPECT_TRUE(test::Shows(rig.display(), u"WWWxyz"));
  EXPECT_EQ(box.text(), full.substr(0, full.size() - 1) + u"xyz");
}

TEST_F(StringTest, SecretAndReadOnly) {
  // The s1 in the prompt masks the value with one star for each character, even in a read-only
  // row.
  OpenOn(u"hidden", 8, ifr::kReadOnly, u"\033{s1#Secret");
  EXPECT_FALSE(Shows(u"hidden"));
  EXPECT_TRUE(Shows(u"******"));
  EXPECT_FALSE(Type(u"x"));
  EXPECT_FALSE(Offer(*row, PointerAction(Middle(kField), PointerEvent::kLeftClick)));
  EXPECT_FALSE(row->popup_open());
}

TEST_F(StringTest, TheDriverSeesTheTextAndMayRefuseItOrDestroyTheRow) {
  OpenOn(u"old", 8, ifr::kInteractive);
  std::vector<std::pair<EFI_BROWSER_ACTION, std::u16string>> calls;
  driver.on_callback = [&](const TestFormDriver::Call& call) {
    calls.emplace_back(call.action, GetHiiString(text.handle(), call.value->string));
    // Destroys the control in the middle of its own key handling, so it must touch none of its
    // members once this callback returns.
    if (calls.back().second == u"go") row.reset();
    const bool late = call.action == EFI_BROWSER_ACTION_CHANGED;
    // Refuses bad before it is stored and late only after, when the stored text has to go back to
    // good.
    return calls.back().second == (late ? u"late" : u"bad") ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
  };
  Type(u"bad\r");
  EXPECT_TRUE(Shows(u"old"));
  Type(u"good\r");
  EXPECT_EQ(TextValue(), u"good");
  EXPECT_EQ(calls, (decltype(calls){{EFI_BROWSER_ACTION_CHANGING, u"bad"},
                                    {EFI_BROWSER_ACTION_CHANGING, u"good"},
                                    {EFI_BROWSER_ACTION_CHANGED, u"good"}}));
  Type(u"late\r");
  EXPECT_EQ(TextValue(), u"good");
  EXPECT_TRUE(Type(u"go\r"));
  EXPECT_FALSE(row);
}

constexpr uint8_t kSigned = EFI_IFR_DISPLAY_INT_DEC;
constexpr uint8_t kHex = EFI_IFR_DISPLAY_UINT_HEX;
// Negates in unsigned arithmetic, which is well defined: Minus(100) is 2^64 - 100, whose low byte
// is 0x9C, the value a one-byte question stores for -100.
constexpr uint64_t Minus(uint64_t value) { return -value; }

class NumericTest : public QuestionTest {
 protected:
  // The default is 7.
  void OpenOn(size_t size, const ifr::Limits& limits, uint64_t stored,
              std::u16string_view prompt = u"Prompt", uint8_t flags = 0) {
    Open<NumericControl>(ifr::Numeric(Ask(size, flags, prompt), limits, ifr::Default(7)));
    // Stored after opening and past the limits if the case wants it, as with 200 in a range that
    // ends at 99.
    CommitQuestionNumber(row->info(), stored);
  }
};

TEST_F(NumericTest, WhatIsTypedAndWhatIsStored) {
  // Steps count from the minimum, so with 2, 99 and 5 a typed 13 falls to 12, and with -100, 100
  // and 3 a typed 100 falls to 98. A + that would pass the maximum does nothing: 85 goes to 95 and
  // stays there, since 105 is over 99, and near UINT64_MAX the sum must not wrap. A typed 300 is
  // cut to a maximum of 255, and Enter on a stored 200 outside its range gives the default 7. With
  // f2 in the prompt two digits follow the point, so 5.6 stores 560.
  const struct {
    size_t size;
    ifr::Limits limits;
    uint64_t before;
    std::u16string_view keys;
    // Raw bits of the question's width, without sign extension: -1 in one byte is 0xFF.
    uint64_t after;
    std::u16string_view shown;
    std::u16string_view prompt = u"Prompt";
  } cases[] = {
      {1, {0, 255}, 1, u"300\r", 255, u"255"},
      {1, {0, 255}, 1, u"12x34\r", 123, u"123"},
      {1, {2, 99, 5}, 2, u"13\r", 12, u"12"},
      {1, {20, 99}, 50, u"\b\r", 20, u"20"},
      {1, {0, 99}, 50, u"42\t", 42, u"42"},
      {1, {0, 99}, 200, u"\r", 7, u"7"},
      {1, {0, 99, 10}, 85, u"++", 95, u"95"},
      {1, {0, 99, 0}, 85, u"+", 85, u"85"},
      {2, {0, 0xFFFF, 1, kHex}, 0, u"BeeF\r", 0xBEEF, u"beef"},
      {1, {Minus(100), 100, 1, kSigned}, 0, u"-", 0xFF, u"-1"},
      {1, {Minus(100), 100, 1, kSigned}, 0, u"300\r", 100, u"100"},
      {1, {Minus(100), 100, 1, kSigned}, 0, u"\b-300\r", 0x9C, u"-100"},
      {1, {Minus(100), 100, 1, kSigned}, 0, u"\b-1-\r", 0x9C, u"-100"},
      {1, {Minus(100), 100, 3, kSigned}, 0, u"100\r", 98, u"98"},
      {1, {Minus(128), 127, 5, kSigned}, 126, u"+", 126, u"126"},
      {8, {0, UINT64_MAX, 5}, UINT64_MAX - 1, u"+", UINT64_MAX - 1, u"551614"},
      {8, {0, UINT64_MAX, 5}, 3, u"-", 3, u"3"},
      {8, {0, UINT64_MAX}, 0, u"18446744073709551617\r", UINT64_MAX, u"551615"},
      {8, {0, INT64_MAX, 0, kSigned}, 0, u"3000000000\r", 3000000000, u"3000000000"},
      {2, {0, 9999}, 0, u"5.6\r", 560, u"5.60", u"\033{f2#Volts"},
      {2, {0, 9999}, 0, u"7\r", 700, u"7.00", u"\033{f2#Volts"},
      {1, {0, 255}, 255, u"\r", 255, u"0.255", u"\033{f3#Volts"},
      {1, {Minus(99), 99, 1, kSigned}, Minus(4), u"-", 0xFB, u"-0.05", u"\033{f2#Volts"},
      {2, {0, 9999, 1, kHex}, 0, u"1.5\r", 15, u"1.5", u"\033{f1#Volts"},
      {1, {0, 255}, 9, u"1\r", 255, u"000255", u"\033{f4000000000#Volts"},
      {1, {0, 255, 1}, 9, u"auto\r", 7, u"Auto", u"\033{a1#Ratio"},
      {1, {0, 255, 1}, 7, u"+", 8, u"8", u"\033{a1#Ratio"},
      {1, {0, 255, 1, kHex}, 9, u"ab\r", 0xAB, u"ab", u"\033{a1#Ratio"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    OpenOn(each.size, each.limits, each.before, each.prompt);
    Type(each.keys);
    EXPECT_EQ(GetQuestionNumber(row->info()), each.after);
    EXPECT_TRUE(Shows(each.shown));
  }
}

TEST_F(NumericTest, WarnsOfAdjustedInputAndOfHighValues) {
  OpenOn(2, {0, 2000, 1}, 0, u"\033{w1500#Volts");
  const auto is_red = [&] {
    Shows(u"");
    return !rig.BoundsOf(kTextPalette[EFI_LIGHTRED]).empty();
  };
  Type(u"1499\r");
  EXPECT_FALSE(is_red());
  Type(u"+");
  EXPECT_TRUE(is_red());
  EXPECT_EQ(DrawAndCompose(SharedTooltip()), EFI_UNSUPPORTED);
  // Above the maximum of 2000, so the value is adjusted and the tooltip, which had nothing to draw
  // until now, appears.
  Type(u"2001\r");
  DrawAndCompose(SharedTooltip());
  EXPECT_TRUE(test::Shows(rig.display(), u"Invalid input"));
}

TEST_F(NumericTest, ARefusedValueLeavesTheOldOneAndTheTopOfTheRangeCallsNobody) {
  OpenOn(1, {0, 50, 1}, 50, u"Prompt", ifr::kInteractive);
  int calls = 0;
  driver.on_callback = [&](const auto&) { return ++calls, EFI_DEVICE_ERROR; };
  EXPECT_TRUE(Type(u"+"));
  EXPECT_EQ(calls, 0);
  Type(u"-12\r");
  // The minus steps down to 49 and the typed 12 ends with Enter, so the driver is asked twice and
  // refuses both.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(Shows(u"50"));
  // Left and Right are the tabs' until an edit begins.
  EXPECT_FALSE(Press({kLeft}));
}

using PopupEditBoxTest = ToolkitTest;

TEST_F(PopupEditBoxTest, MasksAndLimitsWhatIsTyped) {
  PopupEditBox box(u"Password", 8, EntryMode::kMasked, u"");
  // Tab and é are dropped without using up room, and i comes after the eighth letter, so a to h
  // remain.
  for (const char16_t key : std::u16string_view(u"a\tb\u00E9cdefghi")) Offer(box, KeyAction(key));
  EXPECT_EQ(box.text(), u"abcdefgh");
  DrawAndCompose(box);
  EXPECT_TRUE(test::Shows(rig.display(), u"********"));
  EXPECT_FALSE(test::Shows(rig.display(), u"*********"));
}

TEST_F(PopupEditBoxTest, GivesTheTextOrNothingAndPutsTheScreenBack) {
  ComposeScreen();
  const auto before = Pixels();
  const auto entry = [&](const std::vector<host::Key>& keys) {
    rig.ThenPress(keys);
    return PopupTextEntry(strings::kCreateNewPassword, 16, EntryMode::kPlain, u"Disk 1");
  };
  EXPECT_EQ(entry({kEnter}), u"Disk 1");
  EXPECT_EQ(entry({kHome, u'A', kEnd, kBackspace, kEnter}), u"ADisk ");
  EXPECT_EQ(entry({u'x', kEscape}), std::nullopt);
  EXPECT_EQ(Pixels(), before);
}

TEST_F(PopupEditBoxTest, KeepsEveryKeyOfABurstTypedWhileItDrew) {
  // Puts all eleven keys in the keyboard in one step, with the Enter that ends the entry last; a
  // key lost on the way would shorten the text.
  rig.Then([&] {
    for (const char16_t key : std::u16string_view(u"The second\r")) rig.keyboard().Press(key);
  });
  EXPECT_EQ(PopupTextEntry(strings::kCreateNewPassword, 16, EntryMode::kPlain, u""), u"The second");
}

}  // namespace
}  // namespace parlen
