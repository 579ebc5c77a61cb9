// The support request: a key in a full problem description over one copy of the canvas, and how
// the report of the setup options grows with the number of questions.
#include <cstdlib>

#include "benchmarks/benchmark.h"
#include "browser/defaults.h"
#include "browser/form_sets.h"
#include "browser/setup_data.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "host/core.h"
#include "platform/display.h"
#include "tests/support/test_form_set.h"
#include "tools/support/description_editor.h"
#include "tools/support/setup_report.h"
#include "ui/application.h"
#include "ui/graphical_ui.h"
#include "virtual_board/chipset.h"

namespace parlen {
namespace {

using namespace virtual_board::ifr;

// Takes two figures in one process: a keystroke in a nearly full text editor, and the setup report
// for a large form set over that for a small one. DescriptionKey needs the graphical UI that main
// starts before it. The report needs the form sets published, parsed and their values loaded, in
// that order, which main does once outside the timing.
constexpr uint16_t kQuestionsOnAPage = 100;

// Half of the questions are choices and half numbers, and every third one differs from its default.
Ifr MakeFormSet(const EFI_GUID& guid, uint16_t questions) {
  const virtual_board::ifr::Store store{1, guid, "Values", questions, 7};
  Ifr forms = EfiVarStore(store);
  // Only whole pages are made, so the number of questions must be a multiple of 100.
  for (uint16_t form = 0; form < questions / kQuestionsOnAPage; ++form) {
    Ifr body;
    for (uint16_t row = 0; row < kQuestionsOnAPage; ++row) {
      const uint16_t id = form * kQuestionsOnAPage + row + 1;
      const Question question{id, 1, 0, store.At(id - 1)};
      // The kinds alternate by row: id 1 on row 0 is a number, id 2 on row 1 a choice.
      body += row % 2 ? OneOf(question, {Option(2, 0), Option(3, 1), Default(id % 3 != 0)})
                      : Numeric(question, {0, 200}, Default(id % 3 ? 0 : 7));
    }
    forms += Form(form + 1, 0, body);
  }
  return FormSet(guid, 0, 0, forms);
}

double DescriptionKey() {
  const FontSize font{16, 16};
  DescriptionEditor editor(1167, font, 862, 838, 11);
  // Types 1,166 characters, one short of the 1,167 given to the editor, so that the timed
  // character still fits. Every seventh is a space, which leaves words of six letters to wrap.
  for (int i = 0; i < 1166; ++i) editor.HandleKey(UiAction::kNone, i % 7 ? u'a' + i % 26 : u' ');
  // Moves the caret back into the text, so that the timed key inserts before existing characters
  // and doesn't just append.
  for (int i = 0; i < 300; ++i) editor.HandleKey(UiAction::kLeft, 0);
  Image canvas = *Image::Allocate({1024, 768}, 0x123456);
  Image copy = *Image::Allocate({1024, 768}, 0);
  return benchmark::Ratio(
      [&] {
        editor.HandleKey(UiAction::kNone, u'x');
        // Takes the character back, so that every call starts from the same text and caret and the
        // editor never fills up.
        editor.HandleKey(UiAction::kBackspace, 0);
        benchmark::Keep(editor.CaretX());
      },
      [&] { CopyRectToBuffer(copy, {}, canvas); });
}

}  // namespace
}  // namespace parlen

int main() {
  using namespace parlen;
  constexpr uint16_t kFew = 1'000, kMany = 10'000;
  host::Core core;
  virtual_board::InstallChipset();
  LocateGop();
  if (Failed(StartGraphicalUi())) return EXIT_FAILURE;
  // Two keys: a character and the Backspace that takes it back.
  benchmark::Report("description_key", DescriptionKey() / 2, 0.5,
                    "one key in a description of 1,167 characters, against a copy of the canvas");

  if (Failed(LoadSetupData(core.image_handle()))) return EXIT_FAILURE;
  const EFI_HII_HANDLE few =
      TestFormSet().Publish(MakeFormSet(Guid("11111111-0000-0000-0000-000000000011"), kFew));
  const EFI_HII_HANDLE many =
      TestFormSet().Publish(MakeFormSet(Guid("22222222-0000-0000-0000-000000000022"), kMany));
  // Names both form sets, so one parse serves both reports, and each report picks its pages by
  // handle.
  CurrentSendForm() = SendFormRequest{{few, many}};
  ParseAllFormSets();
  BuildDefaultCaches();
  LoadVariableCache();
  const Application setup;
  const auto report_of = [](EFI_HII_HANDLE form_set) {
    // The handle is captured by value because this closure outlives the call that makes it.
    return [form_set] {
      benchmark::Keep(
          BuildSetupItemReport([form_set](const Page& page) { return page.handle() == form_set; }));
    };
  };
  // Report time that grows in step with the questions gives a ratio near 10, which leaves some
  // room below 12.
  benchmark::Report("setup_report", benchmark::Ratio(report_of(many), report_of(few)), 12,
                    "10,000 questions against 1,000");
}
