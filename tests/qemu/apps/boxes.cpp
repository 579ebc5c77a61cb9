// Stands in for another driver that shows each kind of box, with no setup running.
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/board_string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"
#include "virtual_board/ifr_builder.h"

using namespace parlen;

namespace {

// The texts are borrowed from the board.
std::u16string AskForDrive(EFI_HANDLE image, const PostServicesProtocol& post) {
  namespace text = board_strings;
  // The menu below names its rows by string id, so the strings have to be in the HII database
  // first. This vector owns the bytes that the call below reads through a cast pointer, and so it
  // must outlive that call.
  const Bytes list = virtual_board::ifr::PackageList(Guid("8E4A1C73-52D9-4F0B-96A8-C3E75B10D2F4"),
                                                     text::Packages());
  EFI_HII_DATABASE_PROTOCOL* database = Hii().database;
  EFI_HII_HANDLE package = nullptr;
  database->NewPackageList(
      database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()), image, &package);
  // The middle row carries kHidden, so the menu is given three rows of which one is marked as not
  // to be shown.
  const PostSelectionItem items[] = {{text::kDrives, {}, 0, {}},
                                     {text::kSlow, {}, PostSelectionItem::kHidden, {}},
                                     {text::kVolumes, {}, 0, {}}};
  uint16_t choice = 0;
  const EFI_STATUS status =
      post.PostSelectionMenu(package, text::kDrives, 0, items, std::size(items), &choice);
  // The list goes before the status is looked at, so a failed menu leaves no strings behind
  // either.
  database->RemovePackageList(database, package);
  return Failed(status) ? UnicodeSPrint(u"%r", status) : UnicodeSPrint(u"%d", choice);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  const auto* post = LocateProtocol<PostServicesProtocol>();
  // Starts at 0xFF, so the report shows 255 if the box writes no choice.
  uint8_t choice = 0xFF;
  post->PostMessageBox(u"Storage", u"Rebuild the array now?", 7, &choice);

  using enum PostProgressOperation;
  void* box = nullptr;
  PostKey key{};
  post->PostProgressBox(kCreate, u"Storage", u"Rebuilding the array", u"", 0, &box, &key);
  // The key starts zeroed, which is not Escape, so the box is updated at least once. Each update
  // hands back the latest key through the same variable.
  while (key.Key.ScanCode != SCAN_ESC) {
    // A failing update ends the loop, since no Escape could come from it any more. The close below
    // runs after either way out.
    if (Failed(post->PostProgressBox(kUpdate, nullptr, nullptr, nullptr, 60, &box, &key))) break;
  }
  post->PostProgressBox(kClose, nullptr, nullptr, nullptr, 0, &box, nullptr);

  const PostKey f5{{SCAN_F5, 0}, {}};
  PostKey ending{};
  uint8_t unused = 0xFF;
  post->PostMessageBoxEx(u"Storage", u"The array needs a check.", u"Press F5 to go on.", 0, 0,
                         nullptr, 0, &f5, 1, &unused, &ending);

  EFI_EVENT timer = nullptr;
  const EFI_STATUS info = post->PostInfoBox(u"Storage", u"The array is whole.", 1, &timer);
  // The menu is opened while these arguments are worked out, so it comes after the info box, and
  // the line is printed only once the menu has returned.
  const std::u16string report =
      UnicodeSPrint(u"boxes: choice %d, scan codes %d and %d, info %r, menu %s.\r\n", choice,
                    key.Key.ScanCode, ending.Key.ScanCode, info, AskForDrive(image, *post));
  return system_table->ConOut->OutputString(system_table->ConOut, report.c_str());
}
