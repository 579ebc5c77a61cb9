/*
 * Builds small form sets, mostly with the IFR builder calls, and checks the pages, controls and
 * variable records that the parser makes of them. A test publishes its forms through the fixture's
 * text object, by Parse, ParseForm or Publish with InitSetupData, and then looks records up by
 * form id with Page and by question id with Control. These lookups read shared tables, so they
 * belong after the parse. Some tests go on from the parsed records to defaults, conditions,
 * options and cloned controls.
 */
#include "browser/browser_view.h"
#include "browser/conditions.h"
#include "browser/question_access.h"
#include "browser/reset_button.h"
#include "browser/setup_session.h"
#include "browser/variable_cache.h"
#include "tests/browser/tables_fixture.h"

namespace parlen {
namespace {

using namespace virtual_board::ifr;
using Kind = ControlKind;
using FormParser = TablesFixture;

std::vector<Kind> KindsOf(const std::vector<ControlRecord>& controls) {
  std::vector<Kind> kinds;
  for (const ControlRecord& control : controls) kinds.push_back(control.kind);
  return kinds;
}

const VariableRecord& VariableOf(const ControlInfo& control) {
  return Tables().variables.at(control.variable);
}

// Statements nested in a subtitle get records of their own, and so do the two checks inside
// question 3. The refresh and the Locked() inside that question get none; they show up as facts of
// the question instead.
TEST_F(FormParser, MakesOneRecordForEachStatement) {
  const auto& controls = ParseForm({
      Subtitle(10, {Text(11, 12), Checkbox({1, 13, 14, kStore.At(0), kInteractive})}),
      OneOf({2, 0, 0, kStore.At(2, 2), kResetRequired}, {Option(0, 1), Refresh(2)}),
      Numeric({3, 0, 0, kStore.At(4, 4)}, {5, 70000, 3},
              {InconsistentIf(True(), 1), Locked(), NoSubmitIf(True(), 1), Refresh(60)}),
      Password({4, 0, 0, kStore.At(8)}, {2, 20}),
      String({5, 0, 0, kStore.At(48), kReadOnly}, {1, 3}),
      OrderedList({6, 0, 0, kStore.At(54, 2)}, 3, Option(0, 1)),
      Time({7}, {}, 0x10),
      Date({8}),
      Action({9}),
      Checkbox({10}, Extension(Guid("7FDE1BF0-D936-4E50-AEF6-56A16D461CB6"))),
      Rule(3, True()),
      Modal(),
      Locked(),
      ResetButton(0, 0, 2),
  });
  ASSERT_EQ(KindsOf(controls),
            (std::vector{Kind::kSubtitle, Kind::kText, Kind::kCheckbox, Kind::kOneOf,
                         Kind::kNumeric, Kind::kInconsistentIf, Kind::kNoSubmitIf, Kind::kPassword,
                         Kind::kString, Kind::kOrderedList, Kind::kTime, Kind::kDate, Kind::kAction,
                         Kind::kCustomCheckbox, Kind::kRule, Kind::kPlaceholder, Kind::kPlaceholder,
                         Kind::kResetButton}));
  EXPECT_TRUE(Page(1).modal);
  EXPECT_EQ(std::pair(controls[1].prompt, controls[1].help), std::pair(uint16_t{11}, uint16_t{12}));
  EXPECT_EQ(controls[5].check.Parent(), Control(3).opcode);
  EXPECT_TRUE(controls.back().read_only);
  EXPECT_EQ(FindRule(Page(1).number, 3), &controls[14]);

  // Offset, width, refresh ticks, interactive, reset required, read-only.
  using Facts = std::tuple<int, int, int, bool, bool, bool>;
  // A refresh of 2 gives 10 ticks, five for each unit, and 60 would give 300 but stops at 255.
  // Widths come from the limits: 20 password characters take 40 bytes, 3 string characters 6, and
  // 3 list entries of 2 bytes also 6. The time question has 5 ticks without a refresh statement.
  const Facts expected[] = {{0, 1, 0, true, false, false},   {2, 2, 10, false, true, false},
                            {4, 4, 255, false, false, true}, {8, 40, 0, false, false, false},
                            {48, 6, 0, false, false, true},  {54, 6, 0, false, false, false},
                            {0, 3, 5, false, false, false},  {0, 4, 0, false, false, false}};
  for (uint16_t id = 1; id <= std::size(expected); ++id) {
    const ControlRecord& question = Control(id);
    EXPECT_EQ(
        Facts(GetQuestionOffset(question), GetValueWidth(question.opcode), question.refresh_ticks,
              question.interactive, question.reset_required, question.read_only),
        expected[id - 1])
        << id;
  }
  // A maximum of 70000 needs more than 16 bits; limits read two bytes wide would give 4464
  // instead.
  const Opcode& number = Control(3).opcode;
  EXPECT_EQ((std::vector{GetQuestionMinimum(number), GetQuestionMaximum(number),
                         GetQuestionStep(number)}),
            (std::vector<uint64_t>{5, 70000, 3}));
}

// Written by hand from the UEFI standard, so that the builder and the parser cannot err alike.
TEST_F(FormParser, ReadsTheStandardsEncoding) {
  const Bytes numeric = {0x07, 0x94, 5, 0, 6, 0,    9, 0, 1, 0, 0x20, 0, 0x04, 0x01, 1,
                         0,    0,    2, 0, 0, 0x5B, 7, 0, 0, 1, 0x34, 1, 0x29, 2};
  // The builder must yield the same bytes as the list above. The parser is then fed the list
  // itself, so its result does not rest on the builder.
  const Ifr built =
      Numeric({9, 5, 6, kStore.At(0x20, 2), kInteractive}, {1, 0x200, 0, 0}, DefaultOf(0, 0x134));
  EXPECT_TRUE(SameBytes(built.bytes(), numeric));
  const ControlRecord& question = ParseForm(Ifr::FromBytes(numeric)).at(0);
  EXPECT_EQ(VariableOf(question).name, u"Values");
  EXPECT_EQ(GetQuestionOffset(question), 0x20);
  EXPECT_EQ(question.standard_default, (Bytes{0x34, 1}));
}

// Classes 0 and 0x20 land in the standard and the manufacturing set, class 2 in neither. A
// four-byte default for a one-byte question keeps its first byte, while the text "ab" is padded to
// the 6 bytes of three characters. A lone constant such as 9 is stored as a value at once, but the
// sum of 5 and 7 stays an expression and is just flagged.
TEST_F(FormParser, FindsBothDefaultsAtTheQuestionsWidth) {
  const Question word{1, 0, 0, kStore.At(0, 2)};
  const Question byte{1, 0, 0, kStore.At(0)};
  const Expression sum = Apply(EFI_IFR_ADD_OP, {Number(5), Number(7)});
  // Expected bytes are in little-endian order and as wide as the question's value. Empty means
  // that no default is stored; if one of the two sets has a default, the other is filled with
  // zeros of the same width.
  const struct {
    Ifr question;
    Bytes standard, manufacturing;
    bool expression = false;
  } cases[] = {
      {OneOf(word, {Option(0, 1), Option(0, 2)}), {}, {}},
      {OneOf(word, {Option(0, 0x102, 0x10), Option(0, 3, 0x20)}), {2, 1}, {3, 0}},
      {Checkbox(byte), {}, {}},
      {Checkbox(byte, {}, EFI_IFR_CHECKBOX_DEFAULT_MFG), {0}, {1}},
      {Numeric(word, {}, {DefaultOf(0, 4), DefaultOf(0x20, 5), DefaultOf(2, 6)}), {4, 0}, {5, 0}},
      {Numeric(byte, {}, DefaultOf(0, EFI_IFR_TYPE_NUM_SIZE_32, Bytes{1, 2, 3, 4})), {1}, {0}},
      {Numeric(byte, {.display = 0x0C}, Default(7)), {7}, {7}},
      {Numeric(word, {}, DefaultExpression(Number(9))), {9, 0}, {0, 0}},
      {Numeric(word, {}, DefaultExpression(sum)), {}, {}, true},
      {String(byte, {0, 3}, DefaultText(text(u"ab"))), {'a', 0, 'b', 0, 0, 0}, Bytes(6)},
      {OrderedList(word, 2, {Option(0, 1), DefaultOf(0, EFI_IFR_TYPE_BUFFER, Bytes{2, 0, 1, 0})}),
       {2, 0, 1, 0},
       Bytes(4)},
  };
  // The rows share one form and reuse question id 1, so they are told apart by position: record i
  // belongs to row i.
  Ifr body;
  for (const auto& row : cases) body += row.question;
  const auto& controls = ParseForm(body);
  ASSERT_EQ(controls.size(), std::size(cases));
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(controls[i].default_width, cases[i].standard.size());
    EXPECT_EQ(controls[i].standard_default, cases[i].standard);
    EXPECT_EQ(controls[i].manufacturing_default, cases[i].manufacturing);
    EXPECT_EQ(controls[i].has_default_expression, cases[i].expression);
  }
}

// Class 2 is reset, starting from cached bytes 1, 1, 1. Question 1 has a class 2 default and
// becomes 6, question 2 has none and keeps 1, and question 3 takes the value of question 1, which
// is already 6 by then.
TEST_F(FormParser, AResetButtonWritesItsOwnStore) {
  const auto& controls = ParseForm({
      Numeric({1, 0, 0, kStore.At(0)}, {0, 99}, {Default(4), DefaultOf(2, 6)}),
      Numeric({2, 0, 0, kStore.At(1)}, {0, 99}, Default(8)),
      Numeric({3, 0, 0, kStore.At(2)}, {0, 99}, DefaultExpression(ValueOf(1))),
      ResetButton(0, 0, 2),
  });
  ASSERT_EQ(ReplaceCachedVariable(controls[0].variable, Bytes{1, 1, 1}), EFI_SUCCESS);
  // A reset button keeps its default class in question_id, so the builder's third argument, 2,
  // arrives here as the class to load.
  EXPECT_EQ(ResetPageToDefaults(controls[3], controls[3].question_id), EFI_SUCCESS);
  EXPECT_EQ(GetCachedVariable(controls[0].variable), (Bytes{6, 1, 6}));
}

// Question 1 names no store, 2 names a store id that this form set does not declare, and 3 lies in
// a GUID extension that makes it read-only. The first two still hold a value, but neither that
// value nor the link's default may reach a stored variable.
TEST_F(FormParser, AQuestionWithoutUsableStorageTouchesNoStoredVariable) {
  const Bytes link_value(sizeof(EFI_HII_REF), 0xEE);
  text.Publish(
      MakeFormSet(Form(1, 0,
                       {
                           Numeric({1}, {0, 99}, Default(11)),
                           Numeric({2, 0, 0, {.store = 77}}, {0, 99}, Default(12)),
                           Extension(Guid("82DDD68B-9163-4187-9B27-20A8FD60A71D"),
                                     Numeric({3, 0, 0, kStore.At(9)}, {0, 99}, Default(13))),
                           Ref({4}, {}, DefaultOf(0, EFI_IFR_TYPE_REF, link_value)),
                           Checkbox({5, 0, 0, kStore.At(0)}),
                       })));
  ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
  EXPECT_EQ(CommitQuestionNumber(Control(1), 50), EFI_SUCCESS);
  EXPECT_EQ(GetQuestionNumber(Control(1)), 50u);
  EXPECT_EQ(GetQuestionNumber(Control(2)), 12u);
  EXPECT_TRUE(Control(3).read_only);
  EXPECT_FALSE(Control(5).read_only);
  EXPECT_EQ(GetCachedVariable(variable_index::kSetup), Bytes());
  EXPECT_EQ(GetCachedVariable(Control(5).variable), Bytes());
}

TEST_F(FormParser, ABitFieldShowsItsStoredBitsAndNeverWritesThem) {
  // Ten bits from bit 7 on, shown in hexadecimal; the limits are 32 bits wide.
  const uint8_t number[] = {0, 0, 0, 0, 1, 0, 1, 0, 7, 0, 0, 0x8A, 2, 0, 0, 0, 0xFF, 3, 0, 0};
  // Read as one little-endian number the bytes are 0x030182. Shifted right by 7 that is 0x603, and
  // its low ten bits are 0x203. Inside the extension a position counts bits, so the checkbox at 0
  // shows bit 0, which is clear despite its default of 1, and the one at 1 shows bit 1, which is
  // set.
  core.variables().Set(u"Values", kGuid, Bytes{0x82, 0x01, 0x03});
  text.Publish(MakeFormSet(
      Form(1, 0,
           Extension(Guid("82DDD68B-9163-4187-9B27-20A8FD60A71D"),
                     {Op(EFI_IFR_NUMERIC_OP, number), Checkbox({2, 0, 0, kStore.At(0)}, Default(1)),
                      Checkbox({3, 0, 0, kStore.At(1)})}))));
  ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
  EXPECT_EQ(GetQuestionNumber(Control(1)), 0x203u);
  EXPECT_EQ(GetQuestionNumber(Control(2)), 0u);
  EXPECT_EQ(GetQuestionNumber(Control(3)), 1u);
  const Opcode& numeric = Control(1).opcode;
  EXPECT_EQ(std::tuple(GetQuestionMinimum(numeric), GetQuestionMaximum(numeric),
                       numeric.Read<EFI_IFR_NUMERIC>().Flags & EFI_IFR_DISPLAY),
            std::tuple(2u, 0x3FFu, EFI_IFR_DISPLAY_UINT_HEX));
  EXPECT_EQ(SetVariableRegion(Control(2).variable, 0, Bytes{1}), EFI_WRITE_PROTECTED);
  EXPECT_FALSE(Session().setup_changes_pending);
}

// A store that matches a fixed variable, such as the boot timeout, takes over that variable's
// record. A name/value store has no single record: each name becomes a variable of its own, sized
// by its question and read from offset 0.
TEST_F(FormParser, StoresTakeOverOnlyTheirOwnRecords) {
  constexpr auto kTimeout = StoreOf(setup_layout::kTimeout);
  constexpr virtual_board::ifr::Store kNames{2, kGuid};
  // In a name/value store a question is placed by the string id of its name, where the other
  // stores take an offset.
  const auto named = [&](uint16_t id, const char16_t* name, size_t width) {
    return Numeric({id, 0, 0, kNames.At(text(name), width)}, {});
  };
  Parse({NameValueStore(kNames), VarStore(kTimeout),
         Form(1, 0,
              {Checkbox({1, 0, 0, kStore.At(3)}), named(2, u"Left", 2), named(3, u"Right", 4),
               Numeric({4, 0, 0, kTimeout.At(0, 2)}, {})})});
  EXPECT_EQ(VariableOf(Control(1)).name, u"Values");
  EXPECT_TRUE(VariableOf(Control(1)).efi_varstore);
  EXPECT_EQ(VariableOf(Control(2)).name, u"Left");
  EXPECT_EQ(VariableOf(Control(3)).name, u"Right");
  EXPECT_EQ(VariableOf(Control(3)).size, 4);
  EXPECT_EQ(GetQuestionOffset(Control(3)), 0);
  EXPECT_EQ(Control(4).variable, variable_index::kBootTimeout);
  EXPECT_EQ(FindVariableByVarStoreId(kTimeout.id, text.handle()), variable_index::kBootTimeout);
}

// Form 3 is linked from forms 1 and 2 and hangs under 2, the later one; its link to itself is
// ignored. Form 5 hangs under 4, so the link back from 5 cannot also put 4 under 5. Form 4
// therefore stays under form 1, as does form 6, to which nothing links.
TEST_F(FormParser, AFormHangsUnderTheLastThatRefersToItButNeverInACycle) {
  const auto link = [](EFI_FORM_ID form) { return Ref({}, {form}); };
  Parse({Form(1, 0, {link(3), link(99), Ref({}, {2, 7})}), Form(2, 0, {link(3), link(1)}),
         Form(3, 0, link(3)), Form(4, 0, link(5)), Form(5, 0, link(4)), FormMap(6, 40, {})});
  const std::pair<EFI_FORM_ID, EFI_FORM_ID> parents[] = {{2, 1}, {3, 2}, {4, 1}, {5, 4}, {6, 1}};
  for (const auto& [form, parent] : parents) EXPECT_EQ(Page(form).parent, Page(parent).number);
  EXPECT_EQ(Page(1).parent, kMainPage);
  EXPECT_EQ(Page(1).controls[0].destination_page, Page(3).number);
  // Form 99 does not exist, and such a link ends at the main page.
  EXPECT_EQ(Page(1).controls[1].destination_page, kMainPage);
  EXPECT_EQ(Page(1).controls[2].destination_question, 7);
  EXPECT_TRUE(Page(6).standard_map);
  EXPECT_EQ(Page(6).title, 40);
}

// The list runs from the outermost scope inwards and does not depend on whether a condition holds:
// the False() around form 1 is listed too. The suppression around the text closes before the
// subtitle begins, so question 1 does not get it.
TEST_F(FormParser, ConditionsAreThoseWhoseScopesHoldTheControl) {
  Parse({SuppressIf(False(), Form(1, 0,
                                  {GrayOutIf(True(), {SuppressIf(True(), Text(0)),
                                                      Subtitle(0, Checkbox({1}))}),
                                   Checkbox({2})})),
         Form(2, 0, Text(0))});
  const auto codes = [](const ControlInfo& control) {
    Bytes found;
    for (const Opcode& condition : GetEnclosingConditions(control)) {
      found.push_back(condition.code());
    }
    return found;
  };
  EXPECT_EQ(codes(Control(1)), (Bytes{EFI_IFR_SUPPRESS_IF_OP, EFI_IFR_GRAY_OUT_IF_OP}));
  EXPECT_EQ(codes(Control(2)), Bytes{EFI_IFR_SUPPRESS_IF_OP});
  EXPECT_FALSE(Page(2).controls[0].condition);
}

TEST_F(FormParser, AQuestionIdMeansTheFirstQuestionOnThePageThenInTheFormSet) {
  TestFormSet other;
  other.Publish(MakeFormSet(Form(1, 0, {Checkbox({2}), Checkbox({3})}), kOtherGuid));
  // The button's 1 is a default class and not a question id, so question 1 on this page must be
  // the checkbox with prompt 10.
  Parse({Form(1, 0, {ResetButton(0, 0, 1), Checkbox({1, 10}), Checkbox({2, 20})}),
         Form(2, 0, {Checkbox({1, 30}), Checkbox({1, 40})})});
  EXPECT_EQ(FindQuestion(Page(1).number, 1)->prompt, 10);
  EXPECT_EQ(FindQuestion(Page(2).number, 1)->prompt, 30);
  // Page 2 has no question 2, so the search goes on to page 1 of the same form set. Question 3
  // exists just in the other form set and is therefore not found.
  EXPECT_EQ(FindQuestion(Page(2).number, 2)->prompt, 20);
  EXPECT_EQ(FindQuestion(Page(2).number, 3), nullptr);
  EXPECT_EQ(FindQuestion(Tables().pages.size(), 1), nullptr);
  EXPECT_EQ(FindControlIndexByQuestionId(Page(2).number, 2), std::nullopt);
}

// Option 10 is suppressed, which leaves 11 and 12. The value 0x10002 needs all four bytes; at two
// it would read as 2. Question 2 loses its only option and so has no value size either.
TEST_F(FormParser, OffersOnlyTheOptionsThatAreNotSuppressed) {
  ParseForm(
      {OneOf({1, 0, 0, kStore.At(0, 4)}, {SuppressIf(True(), Option(10, 1)),
                                          SuppressIf(False(), Option(11, 0x10002)), Option(12, 3)}),
       OneOf({2}, SuppressIf(True(), Option(10, 1)))});
  const QuestionOptions offered = GetQuestionOptions(Control(1));
  ASSERT_EQ(offered.options.size(), 2u);
  EXPECT_EQ(offered.options[0].text, 11);
  EXPECT_EQ(offered.options[0].value, 0x10002u);
  EXPECT_EQ(GetOptionValueSize(Control(1))->width, 4u);
  EXPECT_TRUE(GetQuestionOptions(Control(2)).options.empty());
  EXPECT_FALSE(GetOptionValueSize(Control(2)));
}

// An item is recognised by a condition on question 1, which is stored in the exit selector.
// Question 3 is compared with 5, question 4 with 7 and 8, of which the first is reported, and
// question 5 has just the outer condition on question 2, which gives no value.
TEST_F(FormParser, ASpecialItemIsToldByItsOwnConditionAndClonedWithIt) {
  constexpr auto kSelector = StoreOf(setup_layout::kExitSelector);
  Parse({EfiVarStore(kSelector),
         Form(1, 0,
              {Numeric({1, 0, 0, kSelector.At(0, 2)}, {}), Checkbox({2, 0, 0, kStore.At(0)}),
               GrayOutIf(
                   Is(2, 0) || False(),
                   {SuppressIf(Is(1, 5), Ref({3}, {1})),
                    SuppressIf(IsAnyOf(1, {7, 8}), OneOf({4, 0, 0, kStore.At(2, 2)}, Option(0, 0))),
                    OneOf({5}, Option(0, 0))})})});
  EXPECT_EQ(GetConditionCompareValue(Control(3)), 5);
  EXPECT_EQ(GetConditionCompareValue(Control(4)), 7);
  EXPECT_EQ(GetConditionCompareValue(Control(5)), std::nullopt);
  EXPECT_EQ(FindConditionOpcode(Control(4))->item->kind, SpecialKind::kExitAction);

  // Zero bytes make question 2 equal 0, so the outer gray-out holds for question 4 and for its
  // clone.
  ASSERT_EQ(ReplaceCachedVariable(Control(2).variable, Bytes(4)), EFI_SUCCESS);
  const QuestionOption options[] = {{20, 0x1234}, {21, 1}};
  const ControlInfo copy = ExpandControlOpcodes(Control(4), options).value();
  // The clone has opcodes of its own: the 9 and the offset 6 must stay out of question 4, which
  // still compares with 7 at offset 2.
  SetConditionCompareValue(*FindConditionOpcode(copy), 9);
  SetQuestionOffset(copy.opcode, 6);
  EXPECT_EQ(GetConditionCompareValue(copy), 9);
  EXPECT_EQ(GetQuestionOffset(copy), 6);
  EXPECT_EQ(GetQuestionOptions(copy).options.at(0).value, 0x1234u);
  EXPECT_EQ(EvaluateControlCondition(copy), ControlState::kGrayed);
  EXPECT_EQ(GetConditionCompareValue(Control(4)), 7);
  EXPECT_EQ(GetQuestionOffset(Control(4)), 2);

  // The language question has no condition at all.
  ControlInfo plain = Control(5);
  plain.condition = {};
  EXPECT_EQ(GetQuestionOptions(ExpandControlOpcodes(plain, options).value()).options.size(), 2u);
}

}  // namespace
}  // namespace parlen
