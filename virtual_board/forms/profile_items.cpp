#include "virtual_board/forms/profile_items.h"

#include "platform/setup_variable.h"
#include "platform/variables.h"
#include "resources/board_string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/profiles.h"

namespace parlen::virtual_board {
namespace {

using namespace ifr;
namespace text = board_strings;

constexpr std::u16string_view kSerialPortSetupName = u"PNP0501_0_NV";

// The first serial port: enabled, at 3F8h and IRQ 4.
struct [[gnu::packed]] SerialPortSetup {
  uint8_t enabled = 1;
  uint16_t base = 0x3F8;
  uint8_t irq = 4;
  uint8_t mode = 0;
  uint8_t reserved[11] = {};
};
static_assert(sizeof(SerialPortSetup) == 16);

constexpr Store kUsbSupport{.id = 0x140,
                            .guid = kSetupVariableGuid,
                            .name = "UsbSupport",
                            .size = sizeof(UsbSupport),
                            .attributes = kStoredRuntimeVariable};
constexpr Store kChipsetSetup{.id = 0x141,
                              .guid = kSetupVariableGuid,
                              .name = "ChipsetSetup",
                              .size = sizeof(ChipsetSetup),
                              .attributes = kStoredRuntimeVariable};
constexpr Store kSerialPortSetup{.id = 0x142,
                                 .guid = kSerialPortSetupGuid,
                                 .name = "PNP0501_0_NV",
                                 .size = sizeof(SerialPortSetup),
                                 .attributes = kStoredRuntimeVariable};

constexpr EFI_STRING_ID kSavePrompts[] = {text::kSaveProfile1, text::kSaveProfile2,
                                          text::kSaveProfile3, text::kSaveProfile4};
constexpr EFI_STRING_ID kLoadPrompts[] = {text::kLoadProfile1, text::kLoadProfile2,
                                          text::kLoadProfile3, text::kLoadProfile4};
static_assert(std::size(kSavePrompts) == kProfileSlotCount);

void SeedWhenMissing(std::u16string_view name, const EFI_GUID& guid, ByteView bytes) {
  if (ReadVariable(name, guid).status() == EFI_NOT_FOUND) {
    (void)WriteVariable(name, guid, kStoredRuntimeVariable, bytes);
  }
}

}  // namespace

Ifr ProfileVarStores() {
  return {EfiVarStore(kUsbSupport), EfiVarStore(kChipsetSetup), EfiVarStore(kSerialPortSetup)};
}

void SeedProfileVariables() {
  SeedWhenMissing(kUsbSupportName, kSetupVariableGuid, BytesOf(UsbSupport{}));
  SeedWhenMissing(kChipsetSetupName, kSetupVariableGuid, BytesOf(ChipsetSetup{}));
  SeedWhenMissing(kSerialPortSetupName, kSerialPortSetupGuid, BytesOf(SerialPortSetup{}));
}

// Slot n is saved by item first + n and loaded by item first + 4 + n; the disk follows.
Ifr ProfileItems(EFI_QUESTION_ID first, EFI_FORM_ID form) {
  const auto command = [&](EFI_QUESTION_ID offset, EFI_STRING_ID prompt, EFI_STRING_ID help) {
    return Ref({static_cast<EFI_QUESTION_ID>(first + offset), prompt, help, {}, kInteractive},
               {form});
  };
  Ifr items;
  for (EFI_QUESTION_ID slot = 0; slot < kProfileSlotCount; ++slot) {
    items += command(slot, kSavePrompts[slot], text::kSaveProfileHelp);
  }
  for (EFI_QUESTION_ID slot = 0; slot < kProfileSlotCount; ++slot) {
    items += command(kProfileSlotCount + slot, kLoadPrompts[slot], text::kLoadProfileHelp);
  }
  items += command(2 * kProfileSlotCount, text::kSaveProfileToDisk, text::kProfileDiskHelp);
  items += command(2 * kProfileSlotCount + 1, text::kLoadProfileFromDisk, text::kProfileDiskHelp);
  return items;
}

bool RunProfileItem(EFI_QUESTION_ID first, EFI_QUESTION_ID id) {
  if (id < first || id >= first + kProfileItemCount) return false;
  const uint64_t item = id - first;
  const auto* profiles = LocateProtocol<ProfileProtocol>();
  if (!profiles) return true;
  if (item < kProfileSlotCount) {
    (void)profiles->SaveUserDefault(item);
  } else if (item < 2 * kProfileSlotCount) {
    (void)profiles->LoadUserDefault(item - kProfileSlotCount);
  } else if (const auto run = item == 2 * kProfileSlotCount ? profiles->SaveProfileToDisk
                                                            : profiles->LoadProfileFromDisk) {
    (void)run();
  }
  return true;
}

}  // namespace parlen::virtual_board
