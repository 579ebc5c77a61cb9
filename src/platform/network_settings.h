// The board's network settings, which its forms edit and the update from the internet reads.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/setup_variable.h"

namespace parlen {

// Under kBoardVariableGuid.
inline constexpr std::u16string_view kNetConfigVariableName = u"NetConfigData";
inline constexpr std::u16string_view kAutoSkyfetchVariableName = u"AutoSkyfetch";

inline constexpr uint8_t kDownloadServerCount = 4;
// The server choice past the table's rows: the board's server selection picks one.
inline constexpr uint8_t kAutomaticDownloadServer = 4;

struct [[gnu::packed]] NetConfigData {
  uint8_t for_the_board[105];
  uint8_t download_server;  // a row of the download servers, or kAutomaticDownloadServer
};
static_assert(sizeof(NetConfigData) == 106);

enum class AutoSkyfetchMode : uint8_t { kOff = 0, kMonthly = 1, kWeekly = 2, kEveryBoot = 3 };

// When the update from the internet last ran by itself; all zero for never.
struct [[gnu::packed]] AutoSkyfetch {
  uint8_t mode;  // AutoSkyfetchMode; every other value counts as every boot
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t reserved[2];
};
static_assert(sizeof(AutoSkyfetch) == 8);

}  // namespace parlen
