// A machine on which a test walks through setup as a person does:
//
//   TEST_F(SomeTest, ...) {
//     AddForm(OneOf({1, text_(u"Fan"), 0, kTestStore.At(0)}, ...));
//     EnterSetup();
//     OpenTestForm();
//     Choose(u"Fan", u"Quiet");
//     SaveAndReset();
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "host/machine.h"
#include "platform/setup_variable.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_form_driver.h"
#include "tests/support/test_form_set.h"

namespace parlen::test {

namespace keys = host::keys;
namespace ifr = virtual_board::ifr;

inline constexpr EFI_GUID kTestFormSetGuid = Guid("5C1D7E43-A0B9-4F26-8D35-E79B20C4F618");
inline constexpr ifr::Store kTestStore{
    .id = 100, .guid = kTestFormSetGuid, .name = "TestStore", .size = 64};

// The languages of the driver's strings, and the title of their Tools tab.
struct Language {
  std::string_view code;
  std::u16string_view tools;
};
inline constexpr Language kLanguages[] = {
    {"en-US", u"Tools"}, {"de-DE", u"Werkzeuge"}, {"es-ES", u"Utilidades"}, {"ru-RU", u"Утилиты"},
    {"ko-KR", u"도구"},  {"ja-JP", u"ツール"},    {"zh-chs", u"工具"},      {"zh-cht", u"工具"}};

class SetupMachine : public testing::Test {
 protected:
  using Setup = parlen::Setup;  // GoogleTest has a private member of this name.

  // Before the first power-on: a driver whose form set, "Test Form" on the Advanced tab, has
  // `items` as form 1. `more` holds further forms and stores. What is saved in kTestStore is in
  // `driver_->storage`, which lasts over a reset.
  void AddForm(const ifr::Ifr& items, const ifr::Ifr& more = {});
  // That form set, for `text_.Update`. Ask `text_` for all strings before the power-on.
  ifr::Ifr TestForms(const ifr::Ifr& items, const ifr::Ifr& more = {});

  // Powers on, presses Del and waits for the first page.
  void EnterSetup();
  // Waits until setup shows a page.
  void WaitForSetup();
  // These press keys until they get there, and fail the test when they do not. Items are known by
  // their whole prompt.
  void GoToTab(std::u16string_view title);
  void GoToItem(std::u16string_view prompt);
  void Open(std::u16string_view prompt);
  void OpenTestForm();
  // Opens the item's list and clicks the option.
  void Choose(std::u16string_view prompt, std::u16string_view option);
  // Presses the key, and then Enter for the "Yes" of its question.
  void Confirm(host::Key key);
  // F10 and Yes. The machine then stands still until the next power-on.
  void SaveAndReset();

  // For the next power-on.
  void SetLanguage(std::string_view code);
  // A string of the driver's own package, in the language of the setup that runs.
  std::u16string OwnString(EFI_STRING_ID id);
  // Saves the screen as `name`-`code`-`width`.png when PARLEN_SCREENSHOTS names a folder, for a
  // person to look at.
  void SaveLanguageShot(std::string_view name, std::string_view code);

  // In every language in turn, at `mode`: powers on into the Tools tab, lets `open` go on from
  // there, and expects the bands inside the buttons' borders (SideBands) to show what they show in
  // English, where no label comes near a border. `shot` names the screenshots.
  void ExpectButtonBandsAsInEnglish(host::Resolution mode, std::span<const Rect> buttons, int band,
                                    const std::function<void()>& open, std::string_view shot);

  // Empty outside setup, and without a focus.
  std::u16string PageTitle();
  std::u16string FocusedPrompt();
  bool Shows(std::u16string_view text) { return test::Shows(machine_, text); }
  parlen::Setup StoredSetup();

  TestFormSet text_;
  std::unique_ptr<TestFormDriver> driver_;  // A new one at each power-on.
  host::Machine machine_;
};

}  // namespace parlen::test
