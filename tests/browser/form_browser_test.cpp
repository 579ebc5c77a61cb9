/*
 * Drives the form browser protocol as a driver would: reading and changing the working copy from
 * inside a callback, and asking for setup to be run on given forms. A change is accepted only
 * during a driver call, which a test gets either from a real question callback or by keeping a
 * DriverCall object alive. Accepted changes go into the cached copy and mark the session as
 * changed; the driver's storage is reached only by a later Save. The protocol is installed on a
 * handle where a test uses the GetBrowserData and SetBrowserData helpers.
 */
#include "browser/form_browser.h"

#include "boot/flow_state.h"
#include "browser/driver_call.h"
#include "browser/form_callbacks.h"
#include "browser/form_sets.h"
#include "platform/browser_data.h"
#include "tests/browser/engine_fixture.h"

namespace parlen::engine_test {
namespace {

class FormBrowserTest : public EngineTest {
 protected:
  static EFI_STATUS Change(std::u16string text, const char16_t* name = u"Buffer") {
    // The protocol counts bytes, with the terminator included.
    size_t size = (text.size() + 1) * sizeof(char16_t);
    return FormBrowserProtocol()->BrowserCallback(FormBrowserProtocol(), &size, text.data(), false,
                                                  &kGuid, name);
  }
  static EFI_STATUS SendForm(std::vector<EFI_HII_HANDLE> handles) {
    return FormBrowserProtocol()->SendForm(FormBrowserProtocol(), handles.data(), handles.size(),
                                           nullptr, 0, nullptr, nullptr);
  }
};

TEST_F(FormBrowserTest, ADriverReadsAndChangesItsWorkingCopyInACallback) {
  EFI_HANDLE handle = nullptr;
  // Makes the protocol available to the library helpers that the callback uses.
  InstallProtocol(handle, FormBrowserProtocol());
  Open({NumberAt(1, kBuffer.At(0)), NumberAt(2, kBuffer.At(1), {}, kInteractive)});
  Set(1, 4);
  driver_.on_callback = [&](const TestFormDriver::Call& call) {
    // The callback is called for other actions as well; changing the copy on those would add the
    // second byte more than once.
    if (call.action != EFI_BROWSER_ACTION_CHANGED) return EFI_SUCCESS;
    auto copy = GetBrowserData(u"Buffer", kGuid);
    EXPECT_TRUE(copy && copy->size() == kBuffer.size);
    // EXPECT does not stop the callback, so this guards the two accesses that follow.
    if (!copy || copy->size() < 2) return EFI_SUCCESS;
    (*copy)[0] += (*copy)[1];
    EXPECT_EQ(SetBrowserData(u"Buffer", kGuid, *copy), EFI_SUCCESS);

    size_t size = 0;
    EXPECT_EQ(FormBrowserProtocol()->BrowserCallback(FormBrowserProtocol(), &size, nullptr, true,
                                                     nullptr, nullptr),
              EFI_BUFFER_TOO_SMALL);
    // The size needed is in bytes. The prefix takes 24 characters and a terminator, 50 bytes, and
    // each of the 64 data bytes takes two hex digits of two bytes each, so the total is 306.
    EXPECT_EQ(size, sizeof u"OFFSET=0&WIDTH=40&VALUE=" + kBuffer.size * 4);
    return EFI_SUCCESS;
  };
  // Committing question 2 runs the callback, which adds its 3 to the unsaved 4 of question 1.
  Set(2, 3);
  EXPECT_EQ(Get(1), 7u);
  EXPECT_EQ(driver_.storage[0], 0);
}

TEST_F(FormBrowserTest, ADriverThatNamesNoVariableGetsItsOwnAndNeverSetup) {
  Open({NumberAt(1, kBuffer.At(0)), Ref({2, 1, 0, {}, kInteractive}, {1}),
        NumberAt(3, {}, {}, kInteractive)});
  const Bytes setup = GetCachedVariable(variable_index::kSetup);
  driver_.on_callback = [&](const TestFormDriver::Call& call) {
    std::u16string text = u"OFFSET=0&WIDTH=1&VALUE=0";
    // The ids are 2 and 3, so one digit completes the byte: question 2 writes VALUE=02.
    text += u'0' + call.question;
    size_t size = (text.size() + 1) * sizeof(char16_t);
    return FormBrowserProtocol()->BrowserCallback(FormBrowserProtocol(), &size, text.data(), false,
                                                  nullptr, nullptr);
  };
  // Neither question has storage that could point to a store, so the one declared by the driver's
  // own forms must be picked.
  for (const uint16_t question : {2, 3}) {
    EXPECT_EQ(RunQuestionCallback(Item(question), EFI_BROWSER_ACTION_CHANGED), EFI_SUCCESS);
    EXPECT_EQ(Get(1), question);
  }
  EXPECT_EQ(GetCachedVariable(variable_index::kSetup), setup);
}

TEST_F(FormBrowserTest, AChangeAltersOnlyItsBlocksOrNothing) {
  driver_.storage.assign(kBuffer.size, 0xEE);
  Open(NumberAt(1, kBuffer.At(0, 8)), EfiVarStore(kNvram));
  const std::u16string good = u"OFFSET=4&WIDTH=2&VALUE=12&OFFSET=1&WIDTH=1&VALUE=34";
  EXPECT_EQ(Change(good), EFI_UNSUPPORTED) << "outside a callback";

  // Marks a driver call as running until the end of the test.
  const DriverCall call;
  // The store ends at 0x40, so two bytes at 0x3f run over by one. The two good blocks in front
  // must not be applied either.
  EXPECT_EQ(Change(good + u"&OFFSET=3f&WIDTH=2&VALUE=00"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Change(good + u"&OFFSET=0"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Change(good, u"Nvram"), EFI_NOT_FOUND);
  // With no name the caller's own store is meant, and this call carries no form handle to find it
  // by.
  EXPECT_EQ(Change(good, nullptr), EFI_NOT_FOUND);
  FormBrowser().browser_writes_allowed = false;
  EXPECT_EQ(Change(good), EFI_UNSUPPORTED);
  EXPECT_FALSE(Session().setup_changes_pending);

  FormBrowser().browser_writes_allowed = true;
  EXPECT_EQ(Change(good), EFI_SUCCESS);
  // In little-endian order byte 1 is now 34 and bytes 4 and 5 are 12 00. The EE bytes around them
  // show that nothing else was touched.
  EXPECT_EQ(Get(1), 0xEEEE'0012'EEEE'34EEu);
  EXPECT_TRUE(Session().setup_changes_pending);
}

TEST_F(FormBrowserTest, AStoreThatCouldNotBeReadIsNeitherReadNorChanged) {
  // With no bytes to give, the driver cannot fill the 64-byte store.
  driver_.storage.clear();
  Open(NumberAt(1, kBuffer.At(0)));

  const DriverCall call;
  EXPECT_EQ(Change(u"OFFSET=0&WIDTH=1&VALUE=05"), EFI_NOT_FOUND);
  size_t size = 0;
  EXPECT_EQ(FormBrowserProtocol()->BrowserCallback(FormBrowserProtocol(), &size, nullptr, true,
                                                   &kGuid, u"Buffer"),
            EFI_NOT_FOUND);
  EXPECT_FALSE(Session().setup_changes_pending);
}

TEST_F(FormBrowserTest, OfTwoStoresWithOneNameTheCallersIsTaken) {
  TestFormDriver twin_driver(kSetupEngineVariableGuid);
  twin_driver.storage.resize(kBuffer.size);
  TestFormSet twin;
  text_.Publish(Forms(NumberAt(1, kBuffer.At(0))), driver_.handle());
  twin.Publish(Forms(NumberAt(1, kBuffer.At(0))), twin_driver.handle());
  InitSetupData();
  {
    // The form handle tells the browser who is calling. Both form sets share the store's GUID and
    // name, so nothing else separates them. The scope ends the call before the save.
    const DriverCall call({text_.handle()});
    Change(u"OFFSET=0&WIDTH=1&VALUE=05");
  }
  Save();
  EXPECT_EQ(driver_.storage[0], 5);
  EXPECT_EQ(twin_driver.storage[0], 0);
}

// A store published in the middle of a callback is usable at once, but its pages are added only
// after the outer commit, whose caller is still going through the page table.
TEST_F(FormBrowserTest, ADriverCanUseTheStoreOfFormsThatItPublishesInsideItsCallback) {
  constexpr EFI_GUID kAddedGuid = Guid("5C0E8B42-9A17-4E63-B1D4-3F8A26C7E901");
  constexpr ifr::Store kAdded{.id = 7, .guid = kAddedGuid, .name = "Added", .size = 4};
  TestFormDriver added_driver(kAddedGuid);
  added_driver.storage = {9, 8, 7, 6};
  TestFormSet added;
  EFI_HANDLE browser = nullptr;
  InstallProtocol(browser, FormBrowserProtocol());
  Open(NumberAt(1, {}, {}, kInteractive));
  driver_.on_callback = [&](const TestFormDriver::Call& call) {
    if (call.action != EFI_BROWSER_ACTION_CHANGED) return EFI_SUCCESS;
    added.Publish(
        FormSet(kAddedGuid, 1, 0, {VarStore(kAdded), Form(1, 1, NumberAt(2, kAdded.At(1)))}),
        added_driver.handle());
    const Result<Bytes> copy = GetBrowserData(u"Added", kAddedGuid);
    EXPECT_EQ(copy.status(), EFI_SUCCESS);
    EXPECT_EQ(copy ? *copy : Bytes(), Bytes({9, 8, 7, 6}));
    // Changes byte 1 from 8 to 5, the byte that the added question shows. The value must survive
    // the later loading of the pages.
    EXPECT_EQ(SetBrowserData(u"Added", kAddedGuid, Bytes{9, 5, 7, 6}), EFI_SUCCESS);
    EXPECT_EQ(FindPageByFormSet(kAddedGuid, 1), std::nullopt) << "the caller still walks the pages";
    return EFI_SUCCESS;
  };
  ASSERT_EQ(Set(1, 3), EFI_SUCCESS);

  const auto page = FindPageByFormSet(kAddedGuid, 1);
  ASSERT_TRUE(page);
  const ControlRecord* question = FindQuestion(*page, 2);
  ASSERT_TRUE(question);
  EXPECT_EQ(GetQuestionNumber(*question), 5u) << "the change made in the callback is kept";
  EXPECT_TRUE(Save());
  // The save goes to the driver of the added forms, with the other three bytes as they were.
  EXPECT_EQ(added_driver.storage, Bytes({9, 5, 7, 6}));
}

TEST_F(FormBrowserTest, SendFormRunsSetupOnTheHandlesThatHaveForms) {
  const EFI_HII_HANDLE forms = text_.Publish(Forms({}), driver_.handle());
  // Takes the place of the setup run, so the test can look at the state during SendForm. One
  // handle is left of the two passed in, because the engine's own has no forms, and a nested
  // SendForm is refused.
  FormBrowser().host.enter_setup = [] {
    EXPECT_EQ(CurrentSendForm()->handles.size(), 1u);
    EXPECT_EQ(SendForm(CurrentSendForm()->handles), EFI_UNSUPPORTED);
    // Cleared on purpose: SendForm has to put the caller's request back when the run ends.
    Flow().enter_setup_requested = false;
    return EFI_ABORTED;
  };
  EXPECT_EQ(SendForm({}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(SendForm({OwnHiiHandle()}), EFI_NOT_FOUND);

  Flow().enter_setup_requested = true;
  // The status of the setup run is handed back to the caller unchanged.
  EXPECT_EQ(SendForm({OwnHiiHandle(), forms}), EFI_ABORTED);
  EXPECT_TRUE(Flow().enter_setup_requested);
  EXPECT_FALSE(SendFormActive());

  // While setup itself is running, SendForm is refused even for handles with forms.
  Flow().setup_running_from_post = true;
  EXPECT_EQ(SendForm({forms}), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace parlen::engine_test
