#include "virtual_board/settings.h"

#include <array>

#include "boot/access.h"
#include "platform/network_settings.h"
#include "uefi/system_table.h"
#include "uefi/vendor/board_services.h"
#include "uefi/vendor/mail.h"
#include "uefi/vendor/management_engine.h"

namespace parlen::virtual_board {
namespace {

constexpr char kLanguages[] = "en-US;zh-chs;zh-cht;es-ES;de-DE;ru-RU;ko-KR;ja-JP";
constexpr char kDefaultLanguage[] = "en-US";

void WriteIfMissing(std::u16string_view name, const EFI_GUID& guid, uint32_t attributes,
                    ByteView value) {
  if (ReadVariable(name, guid).status() == EFI_NOT_FOUND) {
    WriteVariable(name, guid, attributes, value);
  }
}

}  // namespace

void SeedVariables() {
  WriteVariable(u"PlatformLangCodes", EFI_GLOBAL_VARIABLE, kVolatileRuntimeVariable,
                BytesOf(kLanguages));
  WriteIfMissing(u"PlatformLang", EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable,
                 BytesOf(kDefaultLanguage));
  WriteIfMissing(u"Timeout", EFI_GLOBAL_VARIABLE, kStoredRuntimeVariable, BytesOf(kDefaultTimeout));
  WriteIfMissing(kSetupVariableName, kSetupVariableGuid, kStoredRuntimeVariable,
                 BytesOf(DefaultSetup()));
  VyxParlenSetup engine{};
  engine.quiet_boot = true;
  WriteIfMissing(kSetupEngineVariableName, kSetupEngineVariableGuid, kStoredBootVariable,
                 BytesOf(engine));
  // The chipset's and the engine's forms keep these; the board's hooks read them.
  WriteIfMissing(kUsbSupportName, kSetupVariableGuid, kStoredRuntimeVariable,
                 BytesOf(UsbSupport{}));
  ChipsetSetup chipset{};
  chipset.sata_hot_plug = 1;
  WriteIfMissing(kChipsetSetupName, kSetupVariableGuid, kStoredRuntimeVariable, BytesOf(chipset));
  std::array<uint8_t, kEngineMenuSetupSize> engine_menu{};
  engine_menu[kAssistanceOption] = 1;
  WriteIfMissing(kEngineMenuSetupName, kEngineMenuVariableGuid, kStoredBootVariable, engine_menu);
  // The Thunderbolt driver's finding about the host router: 0, in order.
  WriteIfMissing(ThunderboltStatusVariable::kName, ThunderboltStatusVariable::kGuid,
                 kStoredBootVariable, std::array<uint8_t, 2>{});
  WriteIfMissing(u"IdlevaultSetupData", kBoardVariableGuid, kStoredBootVariable,
                 std::array<uint8_t, 2>{1, 0});
  WriteIfMissing(kNetConfigVariableName, kBoardVariableGuid, kStoredBootVariable,
                 BytesOf(NetConfigData{}));
  WriteIfMissing(kAutoSkyfetchVariableName, kBoardVariableGuid, kStoredBootVariable,
                 BytesOf(AutoSkyfetch{}));
  // Empty contact details, so that the support form's store reads like any other.
  WriteIfMissing(RequestMailItemData::kName, RequestMailItemData::kGuid, kStoredRuntimeVariable,
                 BytesOf(RequestMailItemData{}));
}

Setup CurrentSetup() { return ReadSetupVariable().value_or(DefaultSetup()); }

}  // namespace parlen::virtual_board
