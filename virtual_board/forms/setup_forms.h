// The board's setup pages.
#pragma once

#include "resources/board_string_ids.h"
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
  kFirstUnnamed = 0x100,
};
}  // namespace question

// The prompts of the settings that the favourites page repeats. The driver stores a favourite by
// its place in this list, so add new ones at the end.
inline constexpr EFI_STRING_ID kFavoritePrompts[] = {
    board_strings::kFirstPage, board_strings::kPointer,     board_strings::kDoubleClick,
    board_strings::kNumLock,   board_strings::kTimeout,     board_strings::kLogo,
    board_strings::kShellBoot, board_strings::kNetworkBoot, board_strings::kLegacyBios,
};

ifr::Ifr BuildSetupForms();

}  // namespace parlen::virtual_board
