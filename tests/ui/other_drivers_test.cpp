// What other drivers get from the setup screen: their own forms by SendForm, and the health pages.
#include "tests/support/boot_variables.h"
#include "tests/support/setup_machine.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

// Its one-of is interactive, so a change to it reaches the driver's callback, from which a test
// can send the form a second time. The link leads to form 2, which gives Esc a level to come back
// from.
class SendFormTest : public SetupMachine {
 protected:
  SendFormTest() {
    AddForm({ifr::OneOf({1, text_(u"Stripe Size"), 0, kTestStore.At(0), ifr::kInteractive},
                        {ifr::Option(text_(u"Small"), 0), ifr::Option(text_(u"Large"), 1)}),
             ifr::Ref({2, text_(u"More Options")}, {2})},
            ifr::Form(2, text_(u"More"), ifr::Text(text_(u"Nothing More"))));
  }

  // The status is appended when the browser's SendForm returns. An empty results_ therefore means
  // that the form is still open, and one entry means one finished call. The program that sent the
  // form ends with the same status.
  EFI_STATUS SendForm() {
    auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    const EFI_HII_HANDLE handle = text_.handle();
    return results_.emplace_back(
        browser->SendForm(browser, &handle, 1, &kTestFormSetGuid, 0, nullptr, nullptr));
  }

  // The only option of a "Boot" or "Driver" list is a program that sends the form.
  void SendFrom(const std::u16string& list) {
    host::Disk& disk = machine_.AddDisk();
    disk.AddProgram(u"\\raid", [this](EFI_HANDLE) { return SendForm(); });
    // For the list "Driver" this writes Driver0001 and, below, DriverOrder with the single number
    // 1, which names that option.
    machine_.variables().Set(list + u"0001", EFI_GLOBAL_VARIABLE,
                             LoadOption(u"RAID", disk.PathOf(u"\\raid")));
    SetNumbers(machine_.variables(), list + u"Order", {1});
    machine_.PowerOn();
    ASSERT_TRUE(WaitForText(machine_, u"Stripe Size", std::chrono::seconds(30)));
    // This text belongs to the machine's own setup, so its absence shows that the form was sent
    // alone.
    EXPECT_FALSE(Shows(u"Performance"));
  }

  // Esc comes back from the sub-form first. Afterwards the machine's own setup is as ever.
  void LeaveAndEnterSetup() {
    Open(u"More Options");
    EXPECT_TRUE(Shows(u"Nothing More"));
    machine_.Press(keys::kEscape);
    // Nothing has returned yet: the first Esc left the sub-form and not the call.
    EXPECT_TRUE(results_.empty());
    machine_.Press(keys::kEscape);
    EXPECT_EQ(results_, std::vector{EFI_SUCCESS});
    ASSERT_TRUE(machine_.running());

    machine_.Press(keys::kDelete);
    ASSERT_TRUE(WaitForText(machine_, u"Performance", std::chrono::seconds(30)));
    OpenTestForm();
    EXPECT_TRUE(Shows(u"Stripe Size"));
  }

  std::vector<EFI_STATUS> results_;
};

// UEFI starts Driver options ahead of Boot options, so here the form is sent earlier in the boot
// than from a loader.
TEST_F(SendFormTest, WorksBeforeThePostFlow) {
  SendFrom(u"Driver");
  LeaveAndEnterSetup();
}

TEST_F(SendFormTest, WorksFromALoader) {
  SendFrom(u"Boot");
  LeaveAndEnterSetup();
}

TEST_F(SendFormTest, IsRefusedFromItsOwnCallbackAndSavesTheChange) {
  SendFrom(u"Boot");
  // The callback succeeds whatever the inner SendForm returns, so the refusal does not undo the
  // change that led to it.
  driver_->on_callback = [this](const TestFormDriver::Call& call) {
    if (call.action == EFI_BROWSER_ACTION_CHANGED) SendForm();
    return EFI_SUCCESS;
  };
  machine_.Press(u'+');
  EXPECT_TRUE(Shows(u"SendForm Unsupported"));
  machine_.Press(keys::kEnter);
  // One entry, and it is that of the inner call; the outer one adds its own when the form closes.
  EXPECT_EQ(results_, std::vector{EFI_UNSUPPORTED});

  // Esc does not drop the change silently.
  machine_.Press({keys::kEscape, keys::kEnter});
  EXPECT_TRUE(Shows(u"Large"));
  Confirm(keys::F(10));
  EXPECT_EQ(driver_->storage[0], 1);
}

using ActionRequestTest = SetupMachine;

TEST_F(ActionRequestTest, OneThatComesWhileTheFormsOpenIsCarriedOutOnTheFirstPage) {
  AddForm(ifr::OneOf({1, text_(u"Stripe Size"), 0, kTestStore.At(0), ifr::kInteractive},
                     {ifr::Option(text_(u"Small"), 0), ifr::Option(text_(u"Large"), 1)}));
  // The callback is put in place while the machine's drivers load. Set after EnterSetup, it would
  // miss the calls made as the forms open.
  machine_.AddDriver([this](host::Core&) {
    driver_->on_callback = [](const TestFormDriver::Call& call) {
      if (call.action != EFI_BROWSER_ACTION_FORM_OPEN) return EFI_UNSUPPORTED;
      *call.request = EFI_BROWSER_ACTION_REQUEST_EXIT;
      return EFI_SUCCESS;
    };
  });
  EnterSetup();
  EXPECT_TRUE(WaitForText(machine_, u"Discard changes and exit setup?"));
  machine_.Press(keys::kEscape);
  EXPECT_FALSE(Shows(u"Discard changes and exit setup?")) << "and only once";
}

class HealthPagesTest : public SetupMachine {
 protected:
  void OpenHealthPage() {
    EnterSetup();
    GoToTab(u"Tools");
    Open(u"Driver Health");
  }
};

TEST_F(HealthPagesTest, ANewMachineIsHealthyAndALostBackupIsRepaired) {
  OpenHealthPage();
  EXPECT_TRUE(Shows(u"Settings Guard     Healthy"));
  EXPECT_FALSE(Shows(u"Failed"));
  // The operating system may delete the backup.
  machine_.variables().Erase(u"SetupBackup", virtual_board::kVirtualBoardGuid);
  machine_.Press(keys::kEscape);
  Open(u"Driver Health");
  // Name and state are matched as one text, so Failed has to stand on this very row. Before the
  // backup was erased the same row read Healthy.
  Open(u"Settings Guard     Failed");
  Open(u"Settings Backup     Repair Required");
  EXPECT_TRUE(Shows(u"There is a backup"));
  machine_.Press(keys::kEnter);
  EXPECT_EQ(FocusedPrompt(), u"Settings Backup     Healthy");
  EXPECT_FALSE(Shows(u"Repair Required"));
  EXPECT_FALSE(Shows(u"Failed"));
  machine_.Press(keys::kEscape);
  EXPECT_TRUE(Shows(u"Settings Guard     Healthy"));
}

EFI_STATUS EFIAPI WantReboot(EFI_DRIVER_HEALTH_PROTOCOL* self, EFI_HANDLE controller,
                             EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* status,
                             EFI_DRIVER_HEALTH_HII_MESSAGE**, EFI_HII_HANDLE*) {
  *status = EfiDriverHealthStatusRebootRequired;
  // A null controller asks about the driver as a whole and ends the test before HandleProtocol is
  // called. A controller counts as its own if it carries this same protocol instance; another
  // controller, or a child, gets EFI_UNSUPPORTED.
  const bool own = !controller || HandleProtocol<EFI_DRIVER_HEALTH_PROTOCOL>(controller) == self;
  return own && !child ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

TEST_F(HealthPagesTest, ADeclinedRebootDoesNothing) {
  // Static, because the handle keeps the address of the protocol after the lambda has returned,
  // and because a lambda without captures may use it then.
  static constexpr EFI_DRIVER_HEALTH_PROTOCOL kHealth{WantReboot, nullptr};
  machine_.AddDriver([](host::Core&) {
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, &kHealth);
  });
  OpenHealthPage();
  machine_.Press({keys::kEnter, keys::kEnter});
  EXPECT_TRUE(Shows(u"Proceed with Sytem Reboot"));
  // The question is declined in two ways, by moving to the other button and then by Esc. After
  // both the machine runs on and the row still asks for its reboot.
  machine_.Press({keys::kRight, keys::kEnter});
  machine_.Press({keys::kEnter, keys::kEscape});
  ASSERT_TRUE(machine_.running());
  EXPECT_TRUE(FocusedPrompt().ends_with(u"Reboot Required"));
  Confirm(keys::kEnter);
  EXPECT_EQ(machine_.reset_request(), EfiResetCold);
}

}  // namespace
}  // namespace parlen::test
