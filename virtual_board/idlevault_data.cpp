#include "platform/module_state.h"
#include "uefi/services.h"
#include "uefi/vendor/storage_ports.h"
#include "virtual_board/board_services.h"

namespace parlen::virtual_board {

void InstallIdlevaultData() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &State<IdlevaultDataBlock>());
}

}  // namespace parlen::virtual_board
