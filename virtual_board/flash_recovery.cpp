#include "virtual_board/flash_recovery.h"

#include <optional>

#include "platform/buffer.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "uefi/services.h"
#include "uefi/vendor/flash_hob.h"
#include "virtual_board/flash_library.h"
#include "virtual_board/serial_log.h"
#include "virtual_board/settings.h"
#include "virtual_board/spi_controller.h"

namespace parlen::virtual_board {
namespace {

constexpr char16_t kProgrammingVariable[] = u"FlashProgramming";

struct [[gnu::packed]] RecoveryHobList {
  HandOffHob hand_off;
  FlashImageHob image;
  HobHeader end;
};

struct Recovery {
  std::optional<Buffer<>> image;
  RecoveryHobList list{};
};

}  // namespace

void NoteFlashProgramming() {
  if (SelectedFlashChip() != FlashChip::kA) return;
  WriteVariable(kProgrammingVariable, kVirtualBoardGuid, kStoredBootVariable, BytesOf(uint8_t{1}));
}

void NoteFlashProgrammed() {
  if (SelectedFlashChip() == FlashChip::kA) DeleteVariable(kProgrammingVariable, kVirtualBoardGuid);
}

void PrepareRecoveryBoot() {
  // A normal boot reads neither chip.
  if (!ReadVariableAs<uint8_t>(kProgrammingVariable, kVirtualBoardGuid)) return;
  const ByteView chips = FlashChips();
  if (chips.size() < 2 * kFlashChipSize) return;
  if (!Failed(VerifyFirmwareSignature(chips.first(kFlashChipSize)))) {
    DeleteVariable(kProgrammingVariable, kVirtualBoardGuid);
    return;
  }
  const ByteView backup = chips.subspan(kFlashChipSize, kFlashChipSize);
  if (Failed(VerifyFirmwareSignature(backup))) {
    LogToSerial("flash recovery: chip A is damaged and chip B holds no good image");
    // The setup driver tells the user, at every boot until chip A is good again.
    WriteVariable(DamagedFirmwareVariable::kName, DamagedFirmwareVariable::kGuid,
                  kVolatileBootVariable, BytesOf(DamagedFirmwareVariable::kNoBackup));
    return;
  }
  Recovery& recovery = State<Recovery>();
  recovery.image = Buffer<>::CopyOf(backup);
  if (!recovery.image) return;
  RecoveryHobList& list = recovery.list;
  list.hand_off.header = {kHandOffHobType, sizeof(HandOffHob), 0};
  list.hand_off.boot_mode = kBootModeRecovery;
  list.image.header = {kGuidExtensionHobType, sizeof(FlashImageHob), 0};
  list.image.name = kFlashImageHobGuid;
  list.image.image = reinterpret_cast<uintptr_t>(recovery.image->data());
  list.end = {kEndOfHobListType, sizeof(HobHeader), 0};
  if (Failed(BootServices().InstallConfigurationTable(&kHobListGuid, &list))) return;
  LogToSerial("flash recovery: chip A is damaged, recovering it from chip B");
}

}  // namespace parlen::virtual_board
