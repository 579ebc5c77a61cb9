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
  const struct {
    char code[6];
    const char16_t* tools;
  } languages[] = {{"en-US", u"Tools"}, {"de-DE", u"Werkzeuge"}, {"ja-JP", u"ツール"}};
  for (const auto& size : sizes) {
    machine_.options().modes = {size.mode};
    std::vector<uint32_t> english;
    for (const auto& language : languages) {
      SCOPED_TRACE(language.code);
      machine_.variables().Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, BytesOf(language.code));
      EnterSetup();
      GoToTab(language.tools);
      machine_.Press({keys::kEnd, keys::kEnter});
      if (const char* folder = std::getenv("PARLEN_SCREENSHOTS")) {
        machine_.display().SavePng(std::string(folder) + "/support-" + language.code + "-" +
                                   std::to_string(size.mode.width) + ".png");
      }
      auto bands = SideBands(machine_.display(), size.submit, size.band);
      const auto cancel = SideBands(
          machine_.display(), size.submit.Moved({size.submit.width + size.gap, 0}), size.band);
      bands.insert(bands.end(), cancel.begin(), cancel.end());
      if (english.empty()) {
        english = bands;
      } else {
        EXPECT_TRUE(bands == english);
      }
      machine_.PowerOff();
    }
  }
}

}  // namespace
}  // namespace parlen::test
