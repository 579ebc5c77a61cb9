// The support-request form's Submit and Cancel in the languages whose labels are long.
#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

class SupportFormLabelsTest : public SetupMachine {};

// The buttons keep a clear band inside their borders: there the German or Japanese form shows
// what the English one shows.
TEST_F(SupportFormLabelsTest, TranslatedButtonLabelsStayInsideTheirPictures) {
  const struct {
    host::Resolution mode;
    Rect submit;  // Cancel follows after the gap.
    int gap;
    int band;
  } sizes[] = {{{1024, 768}, {800, 680, 90, 45}, 30, 10},
               {{1920, 1080}, {1440, 945, 180, 55}, 55, 28}};
  for (const auto& size : sizes) {
    const Rect buttons[] = {size.submit, size.submit.Moved({size.submit.width + size.gap, 0})};
    ExpectButtonBandsAsInEnglish(
        size.mode, buttons, size.band, [&] { machine_.Press({keys::kEnd, keys::kEnter}); },
        "support");
  }
}

}  // namespace
}  // namespace parlen::test
