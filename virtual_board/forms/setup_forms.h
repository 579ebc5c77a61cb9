// The board's setup pages.
#pragma once

#include "resources/board_string_ids.h"
#include "uefi/vendor/boot_slots.h"
#include "virtual_board/ifr_builder.h"

namespace parlen::virtual_board {

// The questions that conditions and callbacks name. The rest are numbered from kFirstUnnamed on.
namespace question {
enum : EFI_QUESTION_ID {
  kSystemAccess = 1,
  kExitSelector,
  kBootManager,
  kBootNowCount,
  kDriverManager,
  kLegacyDev,
  kLegacyGroup,
  kDynamicPageCount,
  kHealthDriverCount,
  kHealthControllerCount,
  kReadAgain,
  kDriveCount,
  kDriveEnabled,
  kDriveLocked,
  kDriveFrozen,
  kDriveHasMaster,
  kDriveShowsMaster,
  kRegisterUsbKeys,
  kForgetUsbKeys,
  kFanScreen,
  kUpdateFromInternet,
  kSupportRequest,
  kDownloadDrivers,
  kFlashFromDisk,
  kBackupChipCopy,
  kIdlevaultDetect,
  kFirstProfileItem = 0x60,  // and the nine after it
  kFirstBootSlot = 0x80,
  kFirstUnnamed = 0x100,
  // The board's tools.
  kTimingbench = 0x70,
  kBoardview,
  kSystemReport,
  kCopyDriverFromCd,
  kDownloadSataDriver,
};
}  // namespace question

// The prompts of the settings that the favourites page repeats. The driver stores a favourite by
// its place in this list, so add new ones at the end.
inline constexpr EFI_STRING_ID kFavoritePrompts[] = {
    board_strings::kFirstPage, board_strings::kPointer,     board_strings::kDoubleClick,
    board_strings::kNumLock,   board_strings::kTimeout,     board_strings::kLogo,
    board_strings::kShellBoot, board_strings::kNetworkBoot, board_strings::kLegacyBios,
};

inline constexpr EFI_STRING_ID kBootSlotPrompts[kBootSlotCount] = {
    board_strings::kBootSlot1, board_strings::kBootSlot2, board_strings::kBootSlot3,
    board_strings::kBootSlot4, board_strings::kBootSlot5, board_strings::kBootSlot6,
    board_strings::kBootSlot7, board_strings::kBootSlot8,
};

ifr::Ifr BuildSetupForms();

}  // namespace parlen::virtual_board
