// Stands in for a driver that publishes a second form set from inside a form callback, and at once
// reads and changes that form set's store through the form browser.
#include "platform/device_path.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/board_string_ids.h"
#include "tests/qemu/apps/routed_store.h"
#include "uefi/services.h"
#include "virtual_board/ifr_builder.h"

using namespace parlen;
namespace ifr = virtual_board::ifr;
namespace text = board_strings;

namespace {

constexpr EFI_GUID kFirstGuid = Guid("3E71A0C5-8B24-4D9F-A6E3-52C90B7D14F8");
constexpr EFI_GUID kAddedGuid = Guid("9A4C2E61-7D05-4B38-8F1A-C63E05B92D47");
// The size must match the four bytes that FormDriver keeps, because the browser asks for the whole
// store by this declaration.
constexpr ifr::Store kAddedStore{.id = 1, .guid = kAddedGuid, .name = "Added", .size = 4};

void Say(const std::u16string& line) {
  SystemTable().ConOut->OutputString(SystemTable().ConOut, (line + u".\r\n").c_str());
}

// Keeps four bytes behind the firmware's config routing, on a handle of its own.
struct FormDriver : RoutedStore<4> {
  static EFI_STATUS EFIAPI Callback(EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action,
                                    EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                                    EFI_BROWSER_ACTION_REQUEST*);

  // The handle starts null, so the first install makes it and the second adds to it. Both
  // protocols are in place before the forms are published, because the browser looks on this
  // handle for the store behind them.
  FormDriver(const EFI_GUID& guid, const Bytes& packages)
      : RoutedStore<4>({0x11, 0x22, 0x33, 0x44}, Callback),
        path(AppendDevicePathNode({}, HARDWARE_DEVICE_PATH, HW_VENDOR_DP, BytesOf(guid))) {
    InstallProtocol(driver, path.get());
    // The firmware keeps the address of this object itself, so a FormDriver must not be copied or
    // moved while it is installed.
    InstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver, this);
    const Bytes list = ifr::PackageList(guid, packages);
    Hii().database->NewPackageList(
        Hii().database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()), driver,
        &handle);
  }

  // Nothing of it may stay behind once the image has gone.
  ~FormDriver() {
    // Undoes the constructor's work with the forms first, so that no form is left in the database
    // whose handle has lost its config access. The path's bytes are still there for the last call,
    // as members are destroyed after this body.
    Hii().database->RemovePackageList(Hii().database, handle);
    UninstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver, this);
    UninstallProtocol(driver, path.get());
  }

  DevicePath path;
  EFI_HANDLE driver = nullptr;
  EFI_HII_HANDLE handle = nullptr;
};

// Made inside the callback, and gone with the first one. A global without a constructor: nothing
// would run one.
FormDriver* added = nullptr;

// Runs inside the first form set's callback, while SendForm is still on the stack. The new form
// set has a single number question, on byte 1 of its store.
void PublishAndUseTheAddedForms() {
  added = new FormDriver(
      kAddedGuid, ifr::FormPackage(ifr::FormSet(
                      kAddedGuid, text::kSettingsDriver, 0,
                      {ifr::VarStore(kAddedStore),
                       ifr::Form(1, text::kSettingsDriver,
                                 ifr::Numeric({1, text::kBackupController, 0, kAddedStore.At(1)},
                                              {0, 255}))})));
  auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
  char16_t read[128] = {};
  // The browser counts in bytes, not characters: 128 characters make 256.
  size_t size = sizeof(read);
  const EFI_STATUS read_status =
      browser->BrowserCallback(browser, &size, read, true, &kAddedGuid, u"Added");
  // Asks for byte 1, which starts as 0x22, to become 5. The text is an array because the browser
  // takes a writable buffer. Its size counts the terminator: 26 characters, 52 bytes.
  char16_t change[] = u"OFFSET=1&WIDTH=1&VALUE=05";
  size = sizeof(change);
  const EFI_STATUS change_status =
      browser->BrowserCallback(browser, &size, change, false, &kAddedGuid, u"Added");
  // The buffer is printed only after a successful read; otherwise the status alone tells the
  // story.
  Say(UnicodeSPrint(u"added store: read %r (%s), changed %r", read_status,
                    read_status == EFI_SUCCESS ? read : u"", change_status));
}

EFI_STATUS EFIAPI FormDriver::Callback(EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action,
                                       EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                                       EFI_BROWSER_ACTION_REQUEST*) {
  // The browser calls back for other actions too, and may report a change more than once. The
  // check on the pointer keeps it to one added form set, as a second would overwrite the only
  // pointer to the first.
  if (action == EFI_BROWSER_ACTION_CHANGED && !added) PublishAndUseTheAddedForms();
  return EFI_SUCCESS;
}

// The form's action is marked interactive, which is what makes the browser call the callback when
// it is chosen.
Bytes FirstPackages() {
  Bytes packages = ifr::FormPackage(ifr::FormSet(
      kFirstGuid, text::kSettingsDriver, 0,
      ifr::Form(1, text::kSettingsDriver,
                {ifr::Subtitle(text::kStorageHeading),
                 ifr::Action(
                     {1, text::kBackupController, text::kBackupPresent, {}, ifr::kInteractive})})));
  // A form's string ids are looked up in its own package list, so the strings have to travel with
  // the form.
  Append(packages, text::Packages());
  return packages;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  FormDriver first(kFirstGuid, FirstPackages());
  auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
  // Does not return until the browser is done with the form, so the callback and everything it
  // publishes happen within this call.
  const EFI_STATUS status =
      browser->SendForm(browser, &first.handle, 1, nullptr, 0, nullptr, nullptr);
  Say(UnicodeSPrint(u"send form: %r", status));
  // Must happen before the image returns, because the added driver's functions lie in this image.
  // Deleting null does nothing, which covers a form that was left without choosing the action. The
  // first driver goes after it, at the end of the scope.
  delete added;
  return EFI_SUCCESS;
}
