// The form parser and the evaluator, on another driver's IFR.
#include <algorithm>

#include "browser/conditions.h"
#include "browser/form_set_parser.h"
#include "browser/form_sets.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "browser/reset_button.h"
#include "browser/setup_data.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "host/core.h"
#include "tests/support/test_form_set.h"

namespace parlen {
namespace {

namespace ifr = virtual_board::ifr;

constexpr EFI_GUID kGuid = Guid("11111111-0000-0000-0000-000000000001");

// Random bytes hardly ever balance, so the input's lengths and scopes are mended.
ifr::Ifr Mend(ByteView input) {
  ifr::Ifr code;
  // Counts the scopes still open. Each one left at the end of the input gets an END opcode, so
  // that it cannot swallow the opcodes placed after this code.
  size_t depth = 0;
  for (ByteReader in(input); auto header = in.Read<EFI_IFR_OP_HEADER>();) {
    // A length below the 2 bytes of the header counts as 2, so the subtraction cannot wrap. The
    // last opcode is cut to the bytes that remain: a length of 9 with 3 bytes left gives 3 bytes
    // of fields and a new length of 5.
    const size_t wanted = std::max<size_t>(header->Length, sizeof(*header)) - sizeof(*header);
    const ByteView fields = *in.Take(std::min(wanted, in.Rest().size()));
    header->Length = static_cast<uint8_t>(sizeof(*header) + fields.size());
    const bool is_end = header->OpCode == EFI_IFR_END_OP;
    // Without an open scope, this END would close one of the form set built around the code.
    if (is_end && depth == 0) continue;
    depth = is_end ? depth - 1 : depth + header->Scope;
    code += {ifr::Ifr::FromBytes(BytesOf(*header)), ifr::Ifr::FromBytes(fields)};
  }
  while (depth-- > 0) code += ifr::Op(EFI_IFR_END_OP);
  return code;
}

// The same opcodes stand as forms, as statements, as a condition and as a question's scope.
ifr::Ifr FormSetAround(const ifr::Ifr& code, TestFormSet& text) {
  using namespace ifr;
  constexpr ifr::Store kStore{1, kGuid, "Values", 16, 7};
  const Expression expression{code};
  return FormSet(kGuid, text(u"0x1F"), text(u"a,b true"),
                 {EfiVarStore(kStore), NameValueStore({2, kGuid}),
                  FormMap(1, 0,
                          {Rule(0, expression), SuppressIf(expression, Text(0)),
                           Numeric({1, 0, 0, kStore.At(0, 2)}, {}, {Read(expression), code}),
                           String({2, 0, 0, kStore.At(2)}, {0, 4},
                                  {DefaultText(2), InconsistentIf(expression, 0)})}),
                  code});
}

void UseControl(const ControlRecord& control) {
  EvaluateControlCondition(control);
  GetQuestionValue(control);
  FindConditionOpcode(control);
  (void)EvaluateDefaultExpression(control);
  // Expansion may give nothing; where it gives a copy, the copy's condition goes through the
  // evaluator too.
  if (const auto copy = ExpandControlOpcodes(control, GetQuestionOptions(control).options)) {
    EvaluateControlCondition(*copy);
  }
}

void CheckTables() {
  const SetupTables& tables = Tables();
  for (const PageRecord& page : tables.pages) {
    size_t depth = 0;
    // Climbs to the main page. More steps than there are pages mean a cycle: with 4 pages the
    // fifth step traps. A parent outside the table stops the run in `at`.
    for (uint16_t above = page.parent; above != kMainPage; above = tables.pages.at(above).parent) {
      if (++depth > tables.pages.size()) __builtin_trap();
    }
    for (const ControlRecord& control : page.controls) {
      // An index into `tables.variables`, checked before the control is used.
      if (control.variable >= tables.variables.size()) __builtin_trap();
      UseControl(control);
    }
    if (!page.controls.empty()) ResetPageToDefaults(page.controls.front(), 0);
  }
}

}  // namespace
}  // namespace parlen

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace parlen;
  // Starting a core takes far longer than a run, so one serves them all.
  static const EFI_STATUS loaded = LoadSetupData((new host::Core)->image_handle());
  if (Failed(loaded)) __builtin_trap();
  // The bytes go to the package reader unmended first, so that wrong lengths and unbalanced scopes
  // are tried as well.
  ReadFormPackage(nullptr, ifr::FormPackage(ifr::Ifr::FromBytes({data, size})));

  TestFormSet text;
  text.Publish(FormSetAround(Mend({data, size}), text));
  if (Failed(InitSetupData())) __builtin_trap();
  CheckTables();
  // Half of the input makes a different form set under the same GUID. The notify queue has to be
  // processed before the second check, which is meant for the updated tables.
  text.Update(FormSetAround(Mend({data, size / 2}), text));
  ProcessHiiNotifyQueue();
  CheckTables();
  // The core serves the next input too, so the tables and the published form set are taken down
  // again.
  TeardownSetupData();
  text.Remove();
  return 0;
}
