#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/board_services.h"

namespace parlen::virtual_board {
namespace {

// The board's factory values, which loading the defaults copies into setup.
constexpr PlatformRecord kRecord = {{0x01, 0x02, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00, 0x04, 0x01,
                                     0x01, 0x00, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x05}};

}  // namespace

void InstallPlatformRecord() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kRecord);
}

}  // namespace parlen::virtual_board
