/*
 * Walks a virtual machine through setup with keys and clicks, and asks setup's own page and focus
 * where it stands. A test adds its forms, powers on into setup, moves to a tab and an item, and
 * then saves or reads what was stored. The forms must be added before the power-on, because their
 * driver is made while the machine runs. The searches for tabs and items limit their key presses,
 * so a missing title or prompt ends in a failed assertion and not in an endless loop.
 */
#include "tests/support/setup_machine.h"

#include "browser/setup_tables.h"
#include "platform/hii_strings.h"
#include "platform/post_state.h"
#include "platform/text.h"
#include "ui/application.h"

namespace parlen::test {
namespace {

constexpr std::u16string_view kTestFormTitle = u"Test Form";
constexpr int kMostTabs = 8;
constexpr int kMostRows = 100;

}  // namespace

ifr::Ifr SetupMachine::TestForms(const ifr::Ifr& items, const ifr::Ifr& more) {
  const EFI_STRING_ID title = text_(kTestFormTitle);
  return ifr::FormSet(kTestFormSetGuid, title, 0,
                      {ifr::VarStore(kTestStore), ifr::Form(1, title, items), more});
}

void SetupMachine::AddForm(const ifr::Ifr& items, const ifr::Ifr& more) {
  // The forms are built at once, so their texts have ids before the power-on, and the function
  // keeps them for later starts.
  machine_.AddDriver([this, forms = TestForms(items, more)](host::Core&) {
    // The former driver stays alive in `before` until its storage is copied, which is how saved
    // values last over a reset. The first driver gets the 64 bytes of kTestStore.
    const auto before = std::exchange(driver_, std::make_unique<TestFormDriver>(kTestFormSetGuid));
    driver_->storage = before ? before->storage : Bytes(kTestStore.size);
    text_.Publish(forms, driver_->handle());
  });
}

void SetupMachine::EnterSetup() {
  machine_.PowerOn();
  machine_.Press(keys::kDelete);
  WaitForSetup();
}

void SetupMachine::WaitForSetup() {
  ASSERT_TRUE(machine_.RunUntil([] { return GetPostState() == PostState::kInSetup; }));
}

std::u16string SetupMachine::PageTitle() {
  const Page* page = machine_.running() ? CurrentSetupPage() : nullptr;
  return page ? GetHiiString(page->handle(), GetPageRecord(page->number())->title) : u"";
}

std::u16string SetupMachine::FocusedPrompt() {
  Page* page = machine_.running() ? CurrentSetupPage() : nullptr;
  const ControlBase* control = page ? page->main_frame().current() : nullptr;
  return control ? GetHiiString(control->info().handle, control->info().prompt) : u"";
}

void SetupMachine::ExpectButtonBandsAsInEnglish(host::Resolution mode,
                                                std::span<const Rect> buttons, int band,
                                                const std::function<void()>& open,
                                                std::string_view shot) {
  machine_.options().modes = {mode};
  std::vector<uint32_t> english;
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    SetLanguage(language.code);
    EnterSetup();
    GoToTab(language.tools);
    open();
    SaveLanguageShot(shot, language.code);
    std::vector<uint32_t> bands;
    for (const Rect& button : buttons) {
      const auto sides = SideBands(machine_.display(), button, band);
      bands.insert(bands.end(), sides.begin(), sides.end());
    }
    // The first language is the standard for the others, so en-US must stay first in kLanguages.
    if (english.empty()) {
      english = bands;
    } else {
      // Comparing inside EXPECT_TRUE keeps a failure from printing lists of pixels.
      EXPECT_TRUE(bands == english);
    }
    machine_.PowerOff();
  }
}

void SetupMachine::SetLanguage(std::string_view code) {
  std::string bytes(code);
  // The terminator is stored too: en-US takes six bytes.
  bytes.push_back('\0');
  machine_.variables().Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, ElementBytes(bytes));
}

std::u16string SetupMachine::OwnString(EFI_STRING_ID id) {
  std::u16string text;
  machine_.Run([&] { text = GetOwnString(id); });
  return text;
}

void SetupMachine::SaveLanguageShot(std::string_view name, std::string_view code) {
  if (const char* folder = std::getenv("PARLEN_SCREENSHOTS")) {
    machine_.display().SavePng(std::string(folder) + "/" + std::string(name) + "-" +
                               std::string(code) + "-" +
                               std::to_string(machine_.display().resolution().width) + ".png");
  }
}

void SetupMachine::GoToTab(std::u16string_view title) {
  for (int i = 0; i < kMostTabs && PageTitle() != title; ++i) machine_.Press(keys::kRight);
  ASSERT_EQ(UnicodeToAscii(PageTitle()), UnicodeToAscii(title));
}

void SetupMachine::GoToItem(std::u16string_view prompt) {
  // The loop below only goes down, so the focus is sent up first, unless it is already on the
  // item.
  if (FocusedPrompt() != prompt) machine_.Press({keys::kHome, keys::kPageUp});
  for (int i = 0; i < kMostRows && FocusedPrompt() != prompt; ++i) machine_.Press(keys::kDown);
  ASSERT_EQ(UnicodeToAscii(FocusedPrompt()), UnicodeToAscii(prompt));
}

void SetupMachine::Open(std::u16string_view prompt) {
  GoToItem(prompt);
  machine_.Press(keys::kEnter);
}

void SetupMachine::OpenTestForm() {
  GoToTab(u"Advanced");
  Open(kTestFormTitle);
}

void SetupMachine::Choose(std::u16string_view prompt, std::u16string_view option) {
  Open(prompt);
  // The first match gets the click, and matches are ordered by font size, smallest first. The
  // option's text should therefore not stand elsewhere in a smaller font.
  ASSERT_TRUE(ClickText(machine_, option)) << UnicodeToAscii(option);
}

void SetupMachine::Confirm(host::Key key) { machine_.Press({key, keys::kEnter}); }

void SetupMachine::SaveAndReset() {
  Confirm(keys::F(10));
  ASSERT_TRUE(machine_.RunUntilStopped());
  EXPECT_EQ(machine_.reset_request(), EfiResetCold);
}

Setup SetupMachine::StoredSetup() {
  const auto bytes = machine_.variables().Get(kSetupVariableName, kSetupVariableGuid);
  // ASSERT needs a method that returns void, so a missing variable fails the test here and the
  // caller goes on with a default Setup.
  EXPECT_EQ(bytes.value_or(Bytes()).size(), sizeof(Setup));
  return Load<Setup>(bytes.value_or(Bytes())).value_or(Setup{});
}

}  // namespace parlen::test
