// Whether the work of entering setup grows in step with the number of questions.
#include <cstdlib>

#include "benchmarks/benchmark.h"
#include "browser/conditions.h"
#include "browser/defaults.h"
#include "browser/form_sets.h"
#include "browser/setup_data.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "host/core.h"
#include "tests/support/test_form_set.h"

namespace parlen {
namespace {

using namespace virtual_board::ifr;

// Times the same walk through setup's data for a small and a large generated form set. MakeFormSet
// builds pages of questions that depend on each other crosswise, and EnterSetupWith parses them,
// loads their values and evaluates every condition. Both form sets are published once, before the
// timing.
constexpr uint16_t kQuestionsOnAPage = 100;

// Every question depends on one that lies far away, on another page, and half of them are hidden.
Ifr MakeFormSet(const EFI_GUID& guid, uint16_t questions) {
  const virtual_board::ifr::Store store{1, guid, "Values", questions, 7};
  Ifr forms = EfiVarStore(store);
  // The division drops a remainder, so the number of questions must be a multiple of 100.
  for (uint16_t form = 0; form < questions / kQuestionsOnAPage; ++form) {
    Ifr body;
    for (uint16_t row = 0; row < kQuestionsOnAPage; ++row) {
      const uint16_t id = form * kQuestionsOnAPage + row + 1;
      // Questions pair up from both ends: of 1,000, question 2 looks at 999. Odd ids default to 1
      // and the total is even, so an even id has an odd partner and is hidden.
      body += SuppressIf(
          Is(questions + 1 - id, 1),
          OneOf({id, 0, 0, store.At(id - 1)}, {Option(0, 0), Option(0, 1), Default(id % 2)}));
    }
    forms += Form(form + 1, 0, GrayOutIf(False(), body));
  }
  return FormSet(guid, 0, 0, forms);
}

void EnterSetupWith(EFI_HII_HANDLE form_set, size_t questions) {
  CurrentSendForm() = SendFormRequest{{form_set}};
  // Drops the values of the previous call, so that each call loads its own.
  FreeVariableCache();
  ParseAllFormSets();
  BuildDefaultCaches();
  LoadVariableCache();
  size_t hidden = 0;
  for (const PageRecord& page : Tables().pages) {
    for (const ControlInfo& control : page.controls) {
      hidden += EvaluateControlCondition(control) == ControlState::kHidden;
    }
  }
  // Checks the result, and also gives the evaluated states a use.
  if (hidden != questions / 2) std::abort();
}

}  // namespace
}  // namespace parlen

int main() {
  using namespace parlen;
  constexpr uint16_t kFew = 1'000, kMany = 10'000;
  host::Core core;
  if (Failed(LoadSetupData(core.image_handle()))) return EXIT_FAILURE;
  const EFI_HII_HANDLE few =
      TestFormSet().Publish(MakeFormSet(Guid("11111111-0000-0000-0000-000000000001"), kFew));
  const EFI_HII_HANDLE many =
      TestFormSet().Publish(MakeFormSet(Guid("22222222-0000-0000-0000-000000000002"), kMany));
  const double growth =
      benchmark::Ratio([&] { EnterSetupWith(many, kMany); }, [&] { EnterSetupWith(few, kFew); });
  // Ten times the questions should take about ten times as long. Quadratic work would come near
  // 100.
  benchmark::Report("forms_growth", growth, 12, "10,000 questions against 1,000");
}
