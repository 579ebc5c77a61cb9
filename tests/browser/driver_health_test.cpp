/*
 * Runs the driver health list against the virtual board's settings driver and against a small
 * driver whose state the test sets directly. The tests call SaveDriverHealthCount before they ask
 * for controllers or start a repair, and the names and repairs then go by index. Repairs show
 * their effect in the driver's status, in stored variables or in what the fake view recorded.
 */
#include "browser/driver_health.h"

#include "tests/browser/engine_fixture.h"
#include "uefi/driver_model.h"
#include "virtual_board/settings.h"
#include "virtual_board/settings_health.h"

namespace parlen::engine_test {
namespace {

// Its one controller is the handle that it stands on.
struct AilingDriver : EFI_DRIVER_HEALTH_PROTOCOL {
  // With a null handle, installing the protocol creates a new handle and stores it in the member.
  // The object itself is the installed interface, so it must stay at its address while the engine
  // can call it.
  AilingDriver(EFI_HANDLE on, uint32_t first_status)
      : EFI_DRIVER_HEALTH_PROTOCOL{Report, Mend}, handle(on), status(first_status) {
    InstallProtocol<EFI_DRIVER_HEALTH_PROTOCOL>(handle, this);
  }

  // The cast back from the protocol works because the object derives from it. Anything but the
  // driver's own handle without a child is refused, and that includes the null controller with
  // which UEFI asks about a driver as a whole.
  static EFI_STATUS EFIAPI Report(EFI_DRIVER_HEALTH_PROTOCOL* self, EFI_HANDLE controller,
                                  EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* status,
                                  EFI_DRIVER_HEALTH_HII_MESSAGE**, EFI_HII_HANDLE* form_set) {
    const auto& driver = *static_cast<AilingDriver*>(self);
    if (controller != driver.handle || child) return EFI_UNSUPPORTED;
    *status = static_cast<EFI_DRIVER_HEALTH_STATUS>(driver.status);
    // The form set is an optional output, so the caller may pass null.
    if (form_set) *form_set = driver.form_set;
    return EFI_SUCCESS;
  }
  // Ignores which controller is meant; the healthy status left behind is the proof that a repair
  // ran.
  static EFI_STATUS EFIAPI Mend(EFI_DRIVER_HEALTH_PROTOCOL* self, EFI_HANDLE, EFI_HANDLE,
                                EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
    static_cast<AilingDriver*>(self)->status = EfiDriverHealthStatusHealthy;
    return EFI_SUCCESS;
  }

  EFI_HANDLE handle;
  // A plain integer, so that a test can also report a number outside the named states, such as 6.
  uint32_t status;
  EFI_HII_HANDLE form_set = nullptr;
};

using DriverHealthTest = EngineTest;

TEST_F(DriverHealthTest, TheBoardsSettingsAreBackedUpAndMended) {
  parlen::Setup settings = virtual_board::DefaultSetup();
  settings.first_page = 3;
  nvram().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(settings));
  virtual_board::InstallSettingsHealthDriver();
  Open({});
  EXPECT_EQ(GetVariableValue<uint16_t>(variable_index::kDriverHealthCount), 1);
  EXPECT_EQ(GetHealthDriverName(0), u"Settings Guard     Healthy");
  EXPECT_TRUE(
      SameBytes(Stored(u"SetupBackup", virtual_board::kVirtualBoardGuid), BytesOf(settings)));

  // Losing the backup makes the driver as a whole report Failed, while the controller for the
  // backup reports Repair Required. Controller 0 is the stored settings and controller 1 the
  // backup.
  nvram().Erase(u"SetupBackup", virtual_board::kVirtualBoardGuid);
  EXPECT_EQ(GetHealthDriverName(0), u"Settings Guard     Failed");
  SaveDriverHealthCount(0);
  EXPECT_EQ(GetVariableValue<uint64_t>(variable_index::kDriverHealthControllerCount), 2u);
  EXPECT_EQ(GetHealthControllerName(1), u"Settings Backup     Repair Required");
  RepairHealthDriver(*view_.page, 1);
  EXPECT_EQ(GetHealthDriverName(0), u"Settings Guard     Healthy");

  // Three bytes cannot be a Setup. The backup had to be mended first, while the settings were
  // still good, because the same settings are expected back at the end, byte for byte.
  nvram().Set(kSetupVariableName, kSetupVariableGuid, Bytes{1, 2, 3});
  EXPECT_EQ(GetHealthControllerName(0), u"Stored Settings     Repair Required");
  RepairHealthDriver(*view_.page, 0);
  EXPECT_EQ(GetHealthControllerName(0), u"Stored Settings     Healthy");
  EXPECT_EQ(view_.messages.back(), u"Driver Health: The stored settings are sound.\n");
  EXPECT_TRUE(SameBytes(Stored(kSetupVariableName, kSetupVariableGuid), BytesOf(settings)));
}

// State 6 lies one past the last state that UEFI names. An index past the end gives no text at all
// instead of a fallback.
TEST_F(DriverHealthTest, NamelessDriversAndUnknownStatesGetFallbackTexts) {
  AilingDriver driver(nullptr, 6);
  SaveDriverHealthCount(0);
  EXPECT_TRUE(GetHealthDriverName(0)->starts_with(u"Driver At Handle "));
  EXPECT_TRUE(GetHealthControllerName(0)->ends_with(u" Child 0"));
  EXPECT_FALSE(GetHealthDriverName(1));
  EXPECT_FALSE(GetHealthControllerName(1));
}

TEST_F(DriverHealthTest, ARebootNeedsConsent) {
  AilingDriver driver(nullptr, EfiDriverHealthStatusRebootRequired);
  SaveDriverHealthCount(0);
  // A refusal must leave the machine running with just the one question asked. After consent the
  // host reports the reset as an exception, so the repair call does not return.
  view_.agrees = false;
  RepairHealthDriver(1, 0);
  EXPECT_EQ(view_.questions, std::vector<EFI_STRING_ID>{125});
  view_.agrees = true;
  EXPECT_THROW(RepairHealthDriver(1, 0), host::SystemReset);
}

TEST_F(DriverHealthTest, AConfigurationFormOpensBelowTheList) {
  AilingDriver driver(nullptr, EfiDriverHealthStatusConfigurationRequired);
  TestFormSet repair_form;
  driver.form_set = repair_form.Publish(
      FormSet(kSetupEngineVariableGuid, 1, 0, Form(1, 1), EFI_HII_DRIVER_HEALTH_FORMSET_GUID));
  Open({});
  // Copied before the repair, which moves the view to another page.
  const uint16_t list_page = *view_.page;
  SaveDriverHealthCount(0);
  RepairHealthDriver(list_page, 0);
  EXPECT_EQ(GetPageRecord(*view_.page)->handle, driver.form_set);
  EXPECT_EQ(GetPageRecord(*view_.page)->parent, list_page);
}

// The search goes from the device to the drivers that opened it, and on to the drivers that opened
// those.
TEST_F(DriverHealthTest, ABootDeviceIsRepairedOnlyWhenAHealthDriverManagesIt) {
  AilingDriver driver(driver_.handle(), EfiDriverHealthStatusRepairRequired);
  TestFormDriver other(kSetupEngineVariableGuid);
  TestFormDriver stranger(kSystemAccessVariableGuid);
  // Opening by driver is how UEFI records that an agent manages a handle; here the agent also
  // stands as the controller.
  const auto open = [](EFI_HANDLE handle, EFI_HANDLE agent) {
    void* interface = nullptr;
    return BootServices().OpenProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL::kGuid, &interface, agent,
                                       agent, EFI_OPEN_PROTOCOL_BY_DRIVER);
  };
  const DevicePath path = *DevicePath::OfHandle(driver.handle);
  // A health protocol on the device's own handle is not enough while no driver has opened the
  // device.
  EXPECT_EQ(CheckDriverHealth(path), EFI_UNSUPPORTED);

  // The two have opened each other.
  ASSERT_EQ(open(driver.handle, other.handle()), EFI_SUCCESS);
  // This closes a ring: `other` manages the boot device and the health driver's handle manages
  // `other`. The search must come to an end in it and still find the health driver.
  ASSERT_EQ(open(other.handle(), driver.handle), EFI_SUCCESS);
  // Nobody has opened this handle, so the health driver elsewhere does not count for it.
  EXPECT_EQ(CheckDriverHealth(*DevicePath::OfHandle(stranger.handle())), EFI_UNSUPPORTED);
  EXPECT_EQ(CheckDriverHealth(path), EFI_SUCCESS);
  EXPECT_EQ(driver.status, EfiDriverHealthStatusHealthy);
}

}  // namespace
}  // namespace parlen::engine_test
