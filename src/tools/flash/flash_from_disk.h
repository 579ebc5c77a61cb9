// The board's firmware update from a disk, "Burnway": it finds the ROM files of this board on
// every volume, lists the acceptable ones newest first, asks, verifies, programs and resets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"
#include "post/boot_flow.h"
#include "uefi/types.h"
#include "uefi/vendor/key_code.h"

namespace parlen {

// One image that a scan accepted. The volume is kept so that the choice is read from there again.
struct FoundImage {
  EFI_HANDLE volume = nullptr;
  std::u16string path;
  std::u16string label;
  uint32_t version = 0;
};

inline constexpr size_t kMostFoundImages = 255;
// The board's project code, the second name that its ROM files may begin with.
inline constexpr char16_t kProjectCode[] = u"PVB";

// Every acceptable image of this board on the volumes, newest first (equal versions in the order
// found). Removable media are searched whole, fixed disks at their root only. EFI_NO_MEDIA
// without a volume. `show_path` sees each path searched; `aborted` ends the scan early.
Result<std::vector<FoundImage>> ScanDisksForImages(
    const std::function<void(std::u16string_view)>& show_path = {},
    const std::function<bool()>& aborted = {});

// The folder and the name, tidied of "\..\" and "\.\".
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// What the scan box shows of a path: at most 46 characters, the file's name kept at the end.
std::u16string FitScanPath(std::u16string_view path, std::u16string_view shown);

// The tool, from the Tools item or the library: scan, list, ask, flash and reset. With
// `me_reflash` the choice is only recorded for the boot step that programs the engine's region.
void RunFlashFromDisk(bool me_reflash);
// F6 at the POST.
BootFlowHandler LookupFlashHotKey(const KeyCodeData& key);
EFI_STATUS EnterFlashFromDiskByHotKey();

// Loads, verifies and flashes the image at `path` on `volume` (any volume when null); returns
// only when nothing was programmed.
void FlashSelectedImage(EFI_HANDLE volume, std::u16string_view path, bool me_reflash);

}  // namespace parlen
