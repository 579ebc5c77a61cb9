// Stands in for another maker's utility, which shows a form of its own through the form browser.
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/board_string_ids.h"
#include "uefi/services.h"
#include "virtual_board/ifr_builder.h"

using namespace parlen;
namespace ifr = virtual_board::ifr;
namespace text = board_strings;

namespace {

// Names both the form set and the package list that carries it.
constexpr EFI_GUID kFormSetGuid = Guid("2B8E6F14-C953-4A7D-B0E2-94D17A5C38F6");

// The texts are borrowed from the board.
Bytes Packages() {
  Bytes packages = ifr::FormPackage(
      ifr::FormSet(kFormSetGuid, text::kSettingsDriver, 0,
                   ifr::Form(1, text::kSettingsDriver,
                             {ifr::Subtitle(text::kStorageHeading),
                              ifr::Checkbox({1, text::kBackupController, text::kBackupPresent})})));
  // The form holds only string ids, which are looked up in its own package list, so the strings
  // are packed in with it.
  Append(packages, text::Packages());
  return ifr::PackageList(kFormSetGuid, packages);
}

// Publishes the forms under the image's own handle, shows them, and takes them out again before
// the image returns.
EFI_STATUS ShowForm(EFI_HANDLE image) {
  EFI_HII_DATABASE_PROTOCOL* database = Hii().database;
  EFI_HII_HANDLE handle = nullptr;
  // The temporary from Packages() lives until the end of this statement, which is long enough, as
  // the database keeps its own copy.
  database->NewPackageList(database,
                           reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(Packages().data()),
                           image, &handle);
  auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
  // With no form set named and a form id of 0, the browser starts at the first form. The call
  // returns when the user leaves it.
  const EFI_STATUS status = browser->SendForm(browser, &handle, 1, nullptr, 0, nullptr, nullptr);
  // Runs whatever the browser answered; the status was saved first so that it can still be
  // reported.
  database->RemovePackageList(database, handle);
  return status;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  // The form is shown while the arguments are worked out, so this line is printed only after it
  // has closed.
  const std::u16string report = UnicodeSPrint(u"send form: %r.\r\n", ShowForm(image));
  return system_table->ConOut->OutputString(system_table->ConOut, report.c_str());
}
