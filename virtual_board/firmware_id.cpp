#include "virtual_board/firmware_id.h"

#include <cstring>

#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

constexpr char kModel[] = "PARLEN-VB1";
constexpr char kVersion[] = "3.10";

struct FirmwareId {
  FirmwareId() {
    constexpr char kSignature[] = "$PLNID$";
    std::memcpy(record.identity.signature, kSignature, sizeof record.identity.signature);
    std::memcpy(record.identity.model, kModel, sizeof kModel);
    record.identity.version_prefix = 'P';
    record.identity.major = 3;
    record.identity.minor = 10;
    record.identity.suffix = 0;
    record.board_name = kModel;
    record.firmware_version = kVersion;
  }

  FirmwareIdRecord record{};
  EFI_HANDLE handle = nullptr;
};

}  // namespace

FirmwareIdRecord& BoardFirmwareId() { return State<FirmwareId>().record; }

void InstallFirmwareId() {
  FirmwareId& id = State<FirmwareId>();
  if (!LocateProtocol<FirmwareIdRecord>()) (void)InstallProtocol(id.handle, &id.record);
}

}  // namespace parlen::virtual_board
