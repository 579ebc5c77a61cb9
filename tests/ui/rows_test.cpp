/*
 * Checks single setup rows: texts, actions, reset buttons, option lists, ordered lists and
 * passwords. A test publishes a small form with Open, passes keys, ticks or clicks straight to the
 * row made of the first item, and looks at what is drawn, stored or sent to the driver. A starting
 * value goes into the driver's storage before Open; the boot order is put into the variable cache
 * after it. Opening another form replaces the row and the setup data, while the driver and its
 * storage live through the whole test.
 */
#include "boot/access.h"
#include "browser/variable_cache.h"
#include "browser/variable_storage.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "tests/ui/question_test.h"
#include "ui/controls/command_controls.h"
#include "ui/controls/language_selector.h"
#include "ui/controls/ordered_list_control.h"
#include "ui/controls/password_control.h"
#include "ui/controls/text_control.h"

namespace parlen {
namespace {

using namespace keys;
using RowsTest = QuestionTest;

TEST_F(RowsTest, ATextFollowsItsStringsAndIsDrawnWhenGrayed) {
  const EFI_STRING_ID value = text(u"41 degrees");
  Open<TextControl>(ifr::GrayOutIf(ifr::True(), ifr::Text(text(u"Heat"), 0, value)));
  // Open offers the focus to every row, and a grayed one must not keep it.
  EXPECT_FALSE(row->focused());
  EXPECT_TRUE(Shows(u"41 degrees"));
  EXPECT_FALSE(rig.BoundsOf(kGreyedTextColor).empty());

  constexpr std::u16string_view kLong = u"A reading that is far too long for its column";
  // The string changes after the row was made, so the row has to look it up again when it is
  // drawn.
  SetStringAllLanguages(text.handle(), value, kLong);
  EXPECT_TRUE(Shows(kLong));
  EXPECT_TRUE(Shows(u"Heat"));
}

TEST_F(RowsTest, AnActionRoutesItsStringAndCallsItsDriverUnlessItIsLocked) {
  // The locked round comes first, because it expects the session's reset flag to be still unset,
  // and the other round sets it.
  for (const uint8_t lock : {ifr::kReadOnly, uint8_t{0}}) {
    const uint8_t flags = ifr::kInteractive | ifr::kResetRequired | lock;
    Open<ActionControl>(ifr::Action({1, text(u"Run"), 0, {}, flags}));
    std::vector<EFI_BROWSER_ACTION> calls;
    driver.on_callback = [&](const auto& call) {
      return calls.push_back(call.action), EFI_SUCCESS;
    };
    EXPECT_EQ(Press({kEnter}), !lock);
    EXPECT_EQ(calls.size(), lock ? 0u : 2u);
    EXPECT_EQ(Session().reset_on_setup_exit, !lock);
    // The first callback refers to this round's list of calls, so it is replaced before that list
    // is gone.
    driver.on_callback = [](const auto&) { return EFI_UNSUPPORTED; };
  }
}

TEST_F(RowsTest, AnActionHandsItsConfigurationToItsDriver) {
  const EFI_STRING_ID configuration = text(u"(set below)");
  Open<ActionControl>(
      {ifr::Action({2, text(u"Run")}, configuration), ifr::Numeric(Ask(), {0, 255})});
  const auto header = GetConfigHeader(*GetVariableRecord(FindQuestion(page, 1)->variable));
  // The header can be built only when Open has loaded the question's variable, hence the
  // placeholder until now. The driver gets the string without its header.
  SetStringAllLanguages(text.handle(), configuration, *header + u"&OFFSET=3&WIDTH=1&VALUE=5A");
  Press({kEnter});
  EXPECT_EQ(driver.routed, std::vector<std::u16string>{u"&OFFSET=3&WIDTH=1&VALUE=5A"});
}

TEST_F(RowsTest, AMarkedActionIsPolledEveryTwentyTicks) {
  const ifr::Ifr action =
      ifr::Action({2, text(u"Poll"), 0, {}, ifr::kInteractive}, 0, ifr::Refresh(1));
  Open<ActionControl>({ifr::SuppressIf(ifr::Is(1, 11), action), ifr::Numeric(Ask(), {0, 20})});
  std::vector<int> polls;
  int tick = 0;
  driver.on_callback = [&](const auto&) { return polls.push_back(tick), EFI_SUCCESS; };
  while (++tick <= 50) Offer(*row, TickAction());
  // The first poll comes on tick 5 and the others 20 ticks apart; the next would be on 65, after
  // the loop has ended.
  EXPECT_EQ(polls, (std::vector{5, 25, 45}));
}

TEST_F(RowsTest, AResetButtonIsSeenAndResetsItsOwnPage) {
  const auto number = [](uint16_t id) {
    return ifr::Numeric({id, 1, 0, kStore.At(id)}, {0, 99}, ifr::Default(7));
  };
  driver.storage[1] = driver.storage[2] = 50;
  Open<ResetButtonControl>({ifr::ResetButton(text(u"Start over"), 0, 0), number(1)},
                           ifr::Form(2, 1, number(2)));
  EXPECT_TRUE(Shows(u"Start over"));
  EXPECT_TRUE(Press({kEnter}));
  EXPECT_EQ(GetQuestionNumber(*FindQuestion(page, 1)), 7u);
  // Both questions start at 50 with a default of 7. The one on the second form must keep its 50,
  // because the button resets its own page alone.
  EXPECT_EQ(GetQuestionNumber(*FindQuestion(page, 2)), 50u);
}

// A stored value that is no option gives way to the default's option, else to the option with the
// smallest value, or for the language to the first one.
TEST_F(RowsTest, AValueThatIsNoOptionIsReplacedByTheDefaultOrByAFallback) {
  // The storage holds 0, which is none of 5, 2 and 7. Without a default an ordinary question takes
  // 2, the smallest, and the language takes 5, which is listed first.
  const struct {
    bool language;
    std::optional<uint64_t> standard_default;
    uint8_t value;
    std::u16string_view shown;
  } cases[] = {
      {false, std::nullopt, 2, u"English"},
      {false, 7, 7, u"Suomi"},
      {true, std::nullopt, 5, u"Deutsch"},
      {true, 7, 7, u"Suomi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    ifr::Ifr options = {ifr::Option(text(u"Deutsch"), 5), ifr::Option(text(u"English"), 2),
                        ifr::Option(text(u"Suomi"), 7)};
    if (c.standard_default) options += ifr::Default(*c.standard_default);
    const ifr::Ifr question = ifr::OneOf(Ask(), options);
    c.language ? Open<LanguageSelector>(question) : Open<OptionControl>(question);
    EXPECT_TRUE(Shows(c.shown));
    EXPECT_EQ(Value(), Bytes{c.value});
  }
}

class OrderedListTest : public QuestionTest {
 protected:
  ifr::Ifr Fruit() {
    return {ifr::Option(text(u"Apple"), 1), ifr::Option(text(u"Banana"), 2),
            ifr::Option(text(u"Cherry"), 3)};
  }
};

TEST_F(OrderedListTest, MovesAndStores) {
  const struct {
    Bytes before;
    std::vector<host::Key> keys;
    Bytes after;
  } cases[] = {
      {{3, 1, 2, 9}, {kDown, u'+', kEnter}, {1, 3, 2, 0}},
      {{3, 1, 2, 0}, {u'+', u'-', u'-', u'-', kEscape}, {1, 2, 3, 0}},
      {{9, 2, 2, 0}, {kEnter}, {2, 1, 3, 0}},
      {{3, 2}, {u'-', kEnter}, {2, 3}},  // More options than places.
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    CopyBytes(driver.storage, each.before);
    Open<OrderedListControl>(ifr::OrderedList(Ask(), each.before.size(), Fruit()));
    EXPECT_TRUE(Shows(each.before[0] == 3 ? u"Cherry" : u"Banana"));
    Press({kEnter});
    EXPECT_TRUE(Shows(u"Apple"));
    Press(each.keys);
    EXPECT_FALSE(row->popup_open());
    EXPECT_EQ(Value(), each.after);
  }

  // What is shown is what a driver reads, even if the list is never opened.
  CopyBytes(driver.storage, Bytes{2, 0, 0, 0});
  Open<OrderedListControl>(ifr::OrderedList(Ask(), 4, Fruit()));
  EXPECT_TRUE(Shows(u"Banana"));
  EXPECT_EQ(Value(), (Bytes{2, 1, 3, 0}));

  Open<OrderedListControl>(ifr::OrderedList(Ask(), 4, {}));
  EXPECT_TRUE(Shows(u"Prompt"));
  Press({kEnter});
  EXPECT_FALSE(row->popup_open());
}

TEST_F(OrderedListTest, TheListOpensAgainOnTheEntryLastChosen) {
  CopyBytes(driver.storage, Bytes{1, 2, 3});
  Open<OrderedListControl>(ifr::OrderedList(Ask(), 3, Fruit()));
  Press({kEnter, kDown, kEnter});
  // "+" acts on Banana without another Down. Had the list opened on its first entry, the order
  // would have stayed 1, 2, 3.
  Press({kEnter, u'+', kEnter});
  EXPECT_EQ(Value(), (Bytes{2, 1, 3}));
}

TEST_F(OrderedListTest, TheBootOrderGetsAWordForEachEntryAndNoMore) {
  constexpr ifr::Store kOrder = ifr::StoreOf(setup_layout::kBootOrder);
  Open<OrderedListControl>(ifr::OrderedList({1, 1, 0, kOrder.At(0)}, 10, Fruit()),
                           ifr::VarStore(kOrder));
  // Three entries of two bytes each, 2, 3 and 1. Moving the first one down gives 3, 2, 1, still in
  // six bytes although the question has room for ten entries.
  ReplaceCachedVariable(variable_index::kBootOrder, Bytes{2, 0, 3, 0, 1, 0});
  Press({kEnter, u'-', kEnter});
  EXPECT_EQ(GetCachedVariable(variable_index::kBootOrder), (Bytes{3, 0, 2, 0, 1, 0}));
}

class PasswordRowTest : public QuestionTest {
 protected:
  // `~` stands for Esc. Fails unless the boxes take exactly these keys.
  void Change(std::u16string_view typed) {
    std::vector<host::Key> keys;
    for (const char16_t key : typed) keys.push_back(key == u'~' ? kEscape : host::Key(key));
    // The dialogs read the keyboard themselves before Press returns, so their keys have to be
    // waiting beforehand.
    rig.keyboard().Script(keys);
    EXPECT_TRUE(Press({kEnter}));
    EXPECT_EQ(rig.keyboard().unread(), 0u);
  }
};

TEST_F(PasswordRowTest, OnlyAFullAndCorrectDialogChangesThePassword) {
  Open<PasswordControl>(ifr::Password(Ask(), {3, 256}));
  // An error box takes one Enter more.
  const std::pair<std::u16string_view, std::u16string_view> steps[] = {
      {u"ab\r\r", u""},       {u"abc\rabd\r\r", u""},
      {u"abc\r~", u""},       {u"abc\rabc\r", u"abc"},
      {u"ABC\r\r", u"abc"},   {u"~", u"abc"},
      {u"abc\r~", u"abc"},    {u"abc\rlonger\rlonger\r", u"longer"},
      {u"longer\r\r\r", u""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    Change(step.first);
    EXPECT_EQ(TextValue(), step.second);
  }
  // The point lies within the row's rectangle, near its right end, and the click is still not
  // taken.
  EXPECT_FALSE(Offer(*row, PointerAction({600, 210}, PointerEvent::kLeftClick)));

  Open<PasswordControl>(ifr::Password(Ask(1, ifr::kReadOnly), {3, 8}));
  EXPECT_FALSE(Press({kEnter}));

  Open<PasswordControl>(ifr::Password(Ask(), {3, 8}));
  EXPECT_TRUE(Shows(u"Prompt"));
  EXPECT_TRUE(rig.BoundsOf(kGreyedTextColor).empty());
  Open<PasswordControl>(ifr::GrayOutIf(ifr::True(), ifr::Password(Ask(), {3, 8})));
  EXPECT_TRUE(Shows(u"Prompt"));
  EXPECT_FALSE(rig.BoundsOf(kGreyedTextColor).empty()) << "its prompt is drawn as grayed out";
}

TEST_F(PasswordRowTest, SetupsOwnPasswordsKnowNoCase) {
  constexpr ifr::Store kEngine = ifr::StoreOf(setup_layout::kVyxParlenSetup);
  Open<PasswordControl>(ifr::Password({1, 1, 0, kEngine.At(0)}, {3, kPasswordLength}),
                        ifr::VarStore(kEngine));
  Change(u"abcdefgh\rABCDefgh\r");
  EXPECT_EQ(TextValue(), u"ABCDEFGH");  // The rig has no encoder.
  // The old password is accepted in yet another mix of cases, and two empty entries then clear it.
  Change(u"abcdEFGH\r\r\r");
  // Two bytes for each character, all zero.
  EXPECT_EQ(Value(), Bytes(2 * kPasswordLength));
}

}  // namespace
}  // namespace parlen
