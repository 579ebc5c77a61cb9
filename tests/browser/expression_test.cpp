/*
 * Evaluates form expressions and checks what they do to questions, options and saving. The
 * expression cases are each planted as the condition of a question, opened through the real form
 * parser and evaluated from the parsed record, so encoding and parsing are covered as well. Later
 * tests go one level up, to expressions that move data between storage and questions, to the
 * visible state of a question, and to the checks that stop a page or a save. Driver storage is
 * filled before Open, since that is where the questions' first values come from.
 */
#include "browser/expression.h"

#include "browser/conditions.h"
#include "browser/question.h"
#include "tests/browser/engine_fixture.h"

namespace parlen::engine_test {
namespace {

using Outcome = std::pair<EFI_STATUS, std::u16string>;

// The # keeps numbers apart from text: Gives(255) is "#255" while GivesText(u"255") is "255".
// Booleans are compared as numbers, so Gives(true) is "#1".
Outcome Gives(uint64_t number) {
  const std::string digits = std::to_string(number);
  return {EFI_SUCCESS, u"#" + std::u16string(digits.begin(), digits.end())};
}
Outcome GivesText(std::u16string text) { return {EFI_SUCCESS, std::move(text)}; }
// The text stays empty, so a failure compares by status alone.
Outcome FailsWith(EFI_STATUS status) { return {status, {}}; }

// The mode byte is the opcode's own field after its header, not a value on the stack.
Expression WithMode(uint8_t code, uint8_t mode, std::initializer_list<Expression> operands) {
  return Apply(code, operands, BytesOf(mode));
}

Expression Of(uint8_t code, uint64_t left, uint64_t right) {
  return Apply(code, {Number(left), Number(right)});
}

class ExpressionTest : public EngineTest {
 protected:
  struct Case {
    Expression expression;
    Outcome expected;
  };

  Expression S(std::u16string_view text) { return StringOf(text_(text)); }

  // Questions 1 and 2 hold 7 and 0x10007; each case is the condition of a further question.
  void Check(const std::vector<Case>& cases, const Ifr& rules = {}) {
    // Case questions count up from 100, clear of the low ids that the cases refer to.
    constexpr uint16_t kFirst = 100;
    // Bytes 4 to 7 become 07 00 01 00, which is 0x10007 in little-endian order. The two questions
    // agree in their low 16 bits and differ as whole numbers, which the comparison cases depend
    // on.
    driver_.storage[0] = driver_.storage[4] = 7;
    driver_.storage[6] = 1;
    Ifr items = {rules, NumberAt(1, kBuffer.At(0)), NumberAt(2, kBuffer.At(4, 4))};
    for (size_t i = 0; i < cases.size(); ++i) {
      // Every case question sits at offset 0, so a case that reads its own question gets 7.
      items += SuppressIf(cases[i].expression, NumberAt(kFirst + i, kBuffer.At(0)));
    }
    Open(items);
    for (size_t i = 0; i < cases.size(); ++i) {
      const ControlInfo control = Item(kFirst + i);
      // Calls the evaluator directly: a control state would hide the failure status and the
      // resulting text.
      const Result<HiiValue> value = EvaluateExpression(control, control.condition);
      const Outcome outcome = !value        ? FailsWith(value.status())
                              : value->text ? GivesText(*value->text)
                                            : Gives(value->number);
      EXPECT_EQ(outcome, cases[i].expected) << "case " << i;
    }
  }
};

// Subtraction wraps at 64 bits, but multiplication and division take 32-bit operands: 3 *
// 0x100000002 gives 6, and a divisor of 0x100000000 counts as zero. Shift counts wrap at 64, so 65
// shifts by 1. Comparison is signed, which makes 0 greater than 2^63 + 1.
TEST_F(ExpressionTest, Numbers) {
  // The last cases fix the stack rules. A number is no boolean, so it cannot be negated. TRUE with
  // an operand leaves two values behind, which is an invalid parameter, while ADD with one operand
  // finds the stack empty and reports access denied.
  Check({
      {Of(EFI_IFR_SUBTRACT_OP, 1, 2), Gives(UINT64_MAX)},
      {Of(EFI_IFR_MULTIPLY_OP, 3, 0x100000002), Gives(6)},
      {Of(EFI_IFR_DIVIDE_OP, 17, 5), Gives(3)},
      {Of(EFI_IFR_MODULO_OP, 17, 5), Gives(2)},
      {Of(EFI_IFR_DIVIDE_OP, 1, 0x100000000), FailsWith(EFI_INVALID_PARAMETER)},
      {Of(EFI_IFR_MODULO_OP, 1, 0), FailsWith(EFI_INVALID_PARAMETER)},
      {Of(EFI_IFR_SHIFT_LEFT_OP, 3, 65), Gives(6)},
      {Of(EFI_IFR_SHIFT_RIGHT_OP, UINT64_MAX, 60), Gives(15)},
      {Of(EFI_IFR_BITWISE_AND_OP, 6, 3), Gives(2)},
      {Apply(EFI_IFR_BITWISE_NOT_OP, {Of(EFI_IFR_BITWISE_OR_OP, 6, 3)}), Gives(~uint64_t{7})},
      {Of(EFI_IFR_GREATER_THAN_OP, 0, (uint64_t{1} << 63) + 1), Gives(true)},
      {Of(EFI_IFR_LESS_EQUAL_OP, 3, 2), Gives(false)},
      {Apply(EFI_IFR_CONDITIONAL_OP, {True(), Number(1), Number(2)}), Gives(2)},
      {Apply(EFI_IFR_ADD_OP, {Apply(EFI_IFR_DUP_OP, {Number(21)})}), Gives(42)},
      {(True() && !False()) || False(), Gives(true)},
      {!Number(1), FailsWith(EFI_INVALID_PARAMETER)},
      {Apply(EFI_IFR_TRUE_OP, {True()}), FailsWith(EFI_INVALID_PARAMETER)},
      {Apply(EFI_IFR_ADD_OP, {Number(1)}), FailsWith(EFI_ACCESS_DENIED)},
  });
}

// Positions past the end are no failure: Find returns UINT64_MAX, Mid returns what is left, and
// Token returns empty text. Text to number needs the 0x prefix, so "12" gives 0.
TEST_F(ExpressionTest, Strings) {
  // Span reads its set as pairs of first and last character, so two spaces mean just the space.
  // Over "   x", mode 0 stops at the first character in the set, index 0, and mode 1 at the first
  // one outside it, index 3. Comparing a string with a number fails, and so does a string id that
  // does not exist.
  Check({
      {WithMode(EFI_IFR_TO_STRING_OP, 2, {Number(255)}), GivesText(u"ff")},
      {WithMode(EFI_IFR_TO_STRING_OP, 0, {Number(255)}), GivesText(u"255")},
      {WithMode(EFI_IFR_TO_STRING_OP, 0, {True()}), GivesText(u"True")},
      {WithMode(EFI_IFR_TO_STRING_OP, 4, {Number(1)}), FailsWith(EFI_UNSUPPORTED)},
      {Apply(EFI_IFR_TO_UINT_OP, {S(u"0x1f")}), Gives(31)},
      {Apply(EFI_IFR_TO_UINT_OP, {S(u"12")}), Gives(0)},
      {Apply(EFI_IFR_TO_BOOLEAN_OP, {S(u"true")}), Gives(true)},
      {!Apply(EFI_IFR_TO_BOOLEAN_OP, {S(u"TRUE")}), FailsWith(EFI_INVALID_PARAMETER)},
      {WithMode(EFI_IFR_FIND_OP, 1, {S(u"abc"), S(u"B"), Number(0)}), Gives(1)},
      {WithMode(EFI_IFR_FIND_OP, 0, {S(u"abc"), S(u"b"), Number(5)}), Gives(UINT64_MAX)},
      {Apply(EFI_IFR_MID_OP, {S(u"abcdef"), Number(2), Number(10)}), GivesText(u"cdef")},
      {Apply(EFI_IFR_TOKEN_OP, {S(u"a,b,c"), S(u","), Number(1)}), GivesText(u"b")},
      {Apply(EFI_IFR_TOKEN_OP, {S(u"a,b,c"), S(u","), Number(UINT64_MAX)}), GivesText(u"")},
      {WithMode(EFI_IFR_SPAN_OP, 0, {S(u"   x"), S(u"  "), Number(0)}), Gives(0)},
      {WithMode(EFI_IFR_SPAN_OP, 1, {S(u"   x"), S(u"  "), Number(0)}), Gives(3)},
      {Apply(EFI_IFR_CATENATE_OP, {S(u"a"), Apply(EFI_IFR_TO_UPPER_OP, {S(u"b")})}),
       GivesText(u"aB")},
      {Apply(EFI_IFR_MATCH_OP, {S(u"a*"), S(u"Abc")}), Gives(true)},
      {Apply(EFI_IFR_LENGTH_OP, {S(u"abc")}), Gives(3)},
      {S(u"abc") < S(u"abd"), Gives(true)},
      {S(u"abc") == Number(1), FailsWith(EFI_INVALID_PARAMETER)},
      {Apply(EFI_IFR_TO_LOWER_OP, {StringOf(999)}), FailsWith(EFI_NOT_FOUND)},
  });
}

// An unknown question and one without storage both read as 0, whereas an unknown rule is an error.
// A rule leaves its result on the caller's stack: with question 1 at 7, rule 1 gives 8, and adding
// 1 gives 9.
TEST_F(ExpressionTest, QuestionsAndRules) {
  Check(
      {
          {Is(1, 7), Gives(true)},
          {Is(2, 7), Gives(false)},
          {IsAnyOf(2, {3, 7}), Gives(true)},  // Only the low 16 bits count.
          {AreEqual(1, 2), Gives(false)},
          {This(), Gives(7)},
          {Apply(EFI_IFR_QUESTION_REF2_OP, {Number(2)}), Gives(0x10007)},
          {Apply(EFI_IFR_QUESTION_REF3_OP, {Number(1)},
                 Slice(BytesOf(EFI_IFR_QUESTION_REF3{{}, 0, kGuid}), sizeof(EFI_IFR_OP_HEADER))),
           Gives(7)},
          {ValueOf(999), Gives(0)},
          {Is(3, 0), Gives(true)},  // It has no storage.
          {Apply(EFI_IFR_ADD_OP, {Number(1), RuleRef(1)}), Gives(9)},
          {RuleRef(2), FailsWith(EFI_NOT_FOUND)},  // It refers to itself.
          {RuleRef(3), FailsWith(EFI_NOT_FOUND)},
      },
      {NumberAt(3, {}), Rule(1, Apply(EFI_IFR_ADD_OP, {ValueOf(1), Number(1)})),
       Rule(2, RuleRef(2))});
}

TEST_F(ExpressionTest, StorageExpressionsOfAMappedForm) {
  const auto access = [](uint8_t code, uint16_t offset, std::initializer_list<Expression> value) {
    const EFI_IFR_GET fields = {{}, kBuffer.id, offset, EFI_IFR_TYPE_NUM_SIZE_8};
    // Apply writes the opcode header itself, so only the fields after it are passed on.
    return Apply(code, value, Slice(BytesOf(fields), sizeof(EFI_IFR_OP_HEADER)));
  };
  // Flat pairs of key and result: 1 gives 10 and 3 gives 30.
  const Ifr pairs = {Number(1).code, Number(10).code, Number(3).code, Number(30).code};
  const auto mapped = [&](uint64_t from) {
    return Scope(EFI_IFR_READ_OP, {}, {Number(from).code, Scope(EFI_IFR_MAP_OP, {}, pairs)});
  };
  // Each question starts with 9 in storage, so an expected 9 from a read means that it gave no
  // value and the stored one stayed: a division by zero, or key 2, which is not in the map. The
  // last case writes instead, copying its own 9 to offset 41.
  const std::pair<Ifr, uint8_t> cases[] = {
      {Read(Of(EFI_IFR_ADD_OP, 5, 7)), 12},
      {Read(Apply(EFI_IFR_CONDITIONAL_OP, {This(), Number(1), Number(2)})), 2},
      {Read(access(EFI_IFR_GET_OP, 40, {})), 44},
      {Read(Of(EFI_IFR_DIVIDE_OP, 5, 0)), 9},
      {mapped(3), 30},
      {mapped(2), 9},
      {Write(access(EFI_IFR_SET_OP, 41, {This()})), 9},
  };
  Ifr items;
  for (size_t i = 0; i < std::size(cases); ++i) {
    driver_.storage[i] = 9;
    items += NumberAt(i + 1, kBuffer.At(i), cases[i].first);
  }
  driver_.storage[40] = 44;
  // Question 50 watches offset 41 from form 1, while the mapped questions are on form 2.
  Open(NumberAt(50, kBuffer.At(41)), FormMap(2, 1, items));

  for (size_t i = 0; i < std::size(cases); ++i) {
    EvaluateControlCondition(Item(i + 1));
    EXPECT_EQ(Get(i + 1), cases[i].second) << "case " << i;
  }
  // Offset 41 started at 0, so the 9 can only come from the write expression.
  EXPECT_EQ(Get(50), 9u);

  // Evaluating runs the storage expressions again. Unchanged values must not mark setup as edited,
  // or merely showing a page would leave something to save.
  Session().setup_changes_pending = false;
  for (size_t i = 0; i < std::size(cases); ++i) EvaluateControlCondition(Item(i + 1));
  EXPECT_FALSE(Session().setup_changes_pending) << "a redraw is no edit";
}

using ConditionTest = EngineTest;

// Hidden wins over grayed whichever scope is the outer one, as questions 1 and 2 show. A scope's
// effect ends with it: question 3 follows the inner suppress and is only grayed. Conditions also
// reach through subtitles and extensions, and one that fails to evaluate, as for question 8, hides
// nothing.
TEST_F(ConditionTest, NestedScopes) {
  const auto item = [](uint16_t id) { return NumberAt(id, kBuffer.At(0)); };
  Open({
      SuppressIf(True(), GrayOutIf(True(), item(1))),
      GrayOutIf(True(), {SuppressIf(True(), item(2)), item(3)}),
      SuppressIf(False(), {GrayOutIf(True(), item(4)), item(5)}),
      DisableIf(True(), Subtitle(1, item(6))),
      GrayOutIf(True(), Extension(kGuid, item(7))),
      SuppressIf(Of(EFI_IFR_DIVIDE_OP, 1, 0) == Number(0), item(8)),
  });
  using enum ControlState;
  const ControlState expected[] = {kHidden, kHidden, kGrayed, kGrayed,
                                   kShown,  kHidden, kGrayed, kShown};
  for (uint16_t id = 1; id <= std::size(expected); ++id) {
    EXPECT_EQ(EvaluateControlCondition(Item(id)), expected[id - 1]) << "question " << id;
  }

  ControlInfo restricted = Item(1);
  // The access level decides in place of the conditions here: question 1 was hidden, yet its
  // altered copy is shown, and it is grayed once the user level is set.
  restricted.access = ControlAccess::kReadOnlyForUser;
  EXPECT_EQ(EvaluateControlCondition(restricted), kShown);
  SetSystemAccess(AccessLevel::kUser);
  EXPECT_EQ(EvaluateControlCondition(restricted), kGrayed);
}

TEST_F(ConditionTest, OptionsFollowOnlyTheirOwnConditions) {
  Open({NumberAt(1, kBuffer.At(0)),
        Hidden(
            OneOf({2, 1, 0, kBuffer.At(1)}, {Option(1, 0), SuppressIf(Is(1, 5), Option(1, 1))}))});
  // Both options count although the question itself is hidden; only a condition around an option
  // removes that option.
  EXPECT_EQ(GetQuestionOptions(Item(2)).options.size(), 2u);
  Set(1, 5);
  EXPECT_EQ(GetQuestionOptions(Item(2)).options.size(), 1u);
}

// Leaving a page checks the questions of that page, while saving also checks form 2, even though
// its question is hidden.
TEST_F(ConditionTest, ChecksBlockLeavingAndSaving) {
  Open(
      {NumberAt(1, kBuffer.At(0), InconsistentIf(This() > Number(9), text_(u"Too big"))),
       String({2, 1, 0, kBuffer.At(8)}, {0, 8},
              InconsistentIf(Apply(EFI_IFR_LENGTH_OP, {This()}) < Number(3), text_(u"Too short")))},
      Form(2, 1, Hidden(NumberAt(3, kBuffer.At(1), NoSubmitIf(Is(3, 1), text_(u"Not now"))))));
  // The string is still empty and raises no complaint here, although the same condition rejects
  // "ab" below.
  EXPECT_FALSE(CheckInconsistentControls(*view_.page));

  Set(1, 10);
  EXPECT_FALSE(Save());
  // The limit itself is accepted, since the condition asks for more than 9.
  Set(1, 9);
  CommitQuestionText(Item(2), u"ab");
  EXPECT_TRUE(CheckInconsistentControls(*view_.page));
  CommitQuestionText(Item(2), u"abc");
  Set(3, 1);
  EXPECT_FALSE(Save());

  // One message for each refusal, in order; the first check added none.
  EXPECT_EQ(view_.messages, (std::vector<std::u16string>{u"Inconsistency error: Too big",
                                                         u"Inconsistency error: Too short",
                                                         u"Submit error: Not now"}));
  // None of the refused saves may have sent anything to the driver, not even the valid values.
  EXPECT_TRUE(driver_.routed.empty());
}

}  // namespace
}  // namespace parlen::engine_test
