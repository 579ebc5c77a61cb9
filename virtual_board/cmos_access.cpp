#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

std::u16string TokenName(uint16_t token) { return UnicodeSPrint(u"Cmos%04X", token); }

EFI_STATUS EFIAPI Read(CmosAccessProtocol*, uint16_t token, uint8_t* value) {
  if (!value) return EFI_INVALID_PARAMETER;
  const auto stored = ReadVariable(TokenName(token), kVirtualBoardGuid);
  *value = stored && stored->data.size() == 1 ? stored->data[0] : 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Write(CmosAccessProtocol*, uint16_t token, uint8_t value) {
  if (value == 0) {
    const EFI_STATUS status = DeleteVariable(TokenName(token), kVirtualBoardGuid);
    return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
  }
  return WriteVariable(TokenName(token), kVirtualBoardGuid, kStoredBootVariable, BytesOf(value));
}

constexpr CmosAccessProtocol kCmos{nullptr, Read, Write};

}  // namespace

void InstallCmosAccess() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kCmos);
}

}  // namespace parlen::virtual_board
