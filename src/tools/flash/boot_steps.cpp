#include <array>
#include <optional>

#include "board/board_support.h"
#include "board/flash_support.h"
#include "board/super_io.h"
#include "graphics/console/text_screen.h"
#include "platform/buffer.h"
#include "platform/events.h"
#include "platform/firmware.h"
#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/print.h"
#include "platform/spi_flash.h"
#include "platform/variables.h"
#include "post/post_screen.h"
#include "resources/string_ids.h"
#include "tools/flash/flash_from_disk.h"
#include "tools/flash/flash_hobs.h"
#include "tools/flash/flash_image.h"
#include "tools/flash/flash_requests.h"
#include "tools/flash/image_checks.h"
#include "tools/net/skyburn.h"
#include "uefi/services.h"
#include "ui/dialogs/message_box.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

namespace ids = strings;

constexpr uint32_t kFlashAttributes = kStoredRuntimeVariable;
constexpr size_t kRequestPathOffset = 9;
constexpr uint8_t kEntirePart = 0x08;
constexpr uint8_t kEngineRegion = 0x04;
constexpr uint8_t kBiosRegion = 0x02;
constexpr uint8_t kNoFinalMessage = 0x01;
constexpr uint32_t kWholePartBlocks = 4096;
constexpr uint32_t kBiosRegionBlocks = 3584;
constexpr uint32_t kEngineRegionBlocks = 512;
constexpr uint32_t kBiosRegionStart = 0x200000;
constexpr uint8_t kPhaseFirmware = 1;
constexpr uint8_t kPhaseEngine = 3;
constexpr uint16_t kChipDirectionPort = 0x50C;
constexpr uint32_t kChipAToB = 0x20;
constexpr uint8_t kDualChipRequested = 1;
// The request once the copy has begun to change the other chip.
constexpr uint8_t kDualChipCopyBegun = 2;

void WriteFlashVariable(std::u16string_view name, ByteView value) {
  WriteVariable(name, kFlashRequestVariableGuid, kFlashAttributes, value);
}
void DeleteFlashVariable(std::u16string_view name) {
  DeleteVariable(name, kFlashRequestVariableGuid);
}

// A UCS-2 path stored without its terminator; an odd length is no path.
std::optional<std::u16string> PathFrom(ByteView bytes) {
  if (bytes.size() % sizeof(char16_t) != 0) return std::nullopt;
  std::u16string path;
  for (size_t at = 0; at < bytes.size(); at += sizeof(char16_t)) {
    const char16_t letter = *Load<char16_t>(bytes, at);
    if (letter == 0) break;
    path.push_back(letter);
  }
  if (path.empty()) return std::nullopt;
  return path;
}

std::optional<std::u16string> ReadSelectedRomFile() {
  auto stored = ReadVariable(kSelRomFileVariable, kFlashRequestVariableGuid);
  return stored ? PathFrom(stored->data) : std::nullopt;
}

// The management engine's firmware status, as two steps that need it read it.
bool EngineStatusAllowsFlash() {
  constexpr uint16_t kAddressPort = 0xCF8;
  constexpr uint16_t kDataPort = 0xCFC;
  WritePort<uint32_t>(kAddressPort, 0x8000B042);
  if (ReadPort<uint32_t>(kDataPort) & 0x000F0000) return true;
  WritePort<uint32_t>(kAddressPort, 0x8000B041);
  return ReadPort<uint32_t>(kDataPort) & 0x0000F000;
}

bool CopiesAToB() { return ReadPort<uint32_t>(kChipDirectionPort) & kChipAToB; }

std::u16string DualChipTitle() {
  return UnicodeSPrint(GetOwnString(ids::kBackupChipCopy), CopiesAToB() ? u" (A->B)" : u" (B->A)");
}

void ShowMessage(std::u16string_view title, EFI_STRING_ID text) {
  (void)ShowTextMessageBox(title, GetOwnString(text), MessageBoxType::kOk);
}

EFI_STATUS ProgramBlocks(ByteView source, uint32_t blocks, uint32_t address) {
  FlashLibraryProtocol* library = FlashLibrary();
  auto* device = LocateProtocol<FlashDeviceProtocol>();
  if (!library || !library->ProgramBlocks || !device) return EFI_PROTOCOL_ERROR;
  if (source.size() < size_t{blocks} * kFlashLibraryBlockSize) return EFI_BAD_BUFFER_SIZE;
  uint64_t result = 0;
  return library->ProgramBlocks(device, source.data(), blocks, address, &result, blocks);
}

// Programs a region with the progress box up and every input that could cut it short shut.
[[noreturn]] void ProgramRegionAndReset(std::u16string_view title, uint8_t phase, ByteView source,
                                        uint32_t blocks, uint32_t address) {
  PrepareFlashScreen();
  const std::u16string text(title);
  OpenFlashProgress(text.c_str(), nullptr, phase);
  DisableInputForFlash();
  const EFI_STATUS status = ProgramBlocks(source, blocks, address);
  EnableInputAfterFlash();
  ReportFlashAndReset(status, title);
}

void RunRecoveryFlashStep() {
  FlashLibraryProtocol* library = FlashLibrary();
  const auto image = FindRecoveryImage();
  if (!library || !library->FlashImage || !image) return;
  const std::u16string title = GetOwnString(ids::kRecoveryUefi);
  library->Image = reinterpret_cast<const void*>(*image);
  library->Title = title.c_str();
  library->Path = nullptr;
  library->RequestFlags = 0;
  PrepareFlashScreen();
  library->FlashImage();
  ResetSystemCold();
}

void RunKelbuUtilityStep() {
  auto request = ReadVariable(kKelbuUtilityVariable, kFlashRequestVariableGuid);
  if (!request) {
    if (request.status() != EFI_NOT_FOUND) DeleteFlashVariable(kKelbuUtilityVariable);
    return;
  }
  const ByteView bytes = request->data;
  const auto path = bytes.size() > kRequestPathOffset ? PathFrom(bytes.subspan(kRequestPathOffset))
                                                      : std::nullopt;
  if (!path || !FlashLibrary()) {
    DeleteFlashVariable(kKelbuUtilityVariable);
    return;
  }
  const uint8_t flags = bytes[1];
  const std::u16string title = GetOwnString(ids::kBurnway);
  // The request goes before anything is shown or programmed, so that it is carried out once.
  DeleteFlashVariable(kKelbuUtilityVariable);
  auto loaded = LoadImageFile(*path, /*strict=*/!(flags & kBiosRegion));
  if (!loaded || Failed(VerifyImageSignature(loaded->image.bytes()))) {
    if (!loaded) ShowMessage(title, ImageRefusalText(loaded.status()));
    StopGraphicalUi();
    return;
  }
  const ByteView image = loaded->image.bytes();
  if ((flags & kEntirePart) && LocateProtocol<FlashDeviceProtocol>()) {
    if (!ReadVariableAs<uint8_t>(kFlashEntireRomVariable, kFlashRequestVariableGuid)) {
      // The first stage only marks the request; the part is programmed after the next reset.
      WriteFlashVariable(kKelbuUtilityVariable, bytes);
      WriteFlashVariable(kFlashEntireRomVariable, BytesOf(uint8_t{1}));
      SetSioGpioBeforeFlashReset();
      ResetSystemCold();
    }
    DeleteFlashVariable(kFlashEntireRomVariable);
    ProgramRegionAndReset(title, kPhaseFirmware, image, kWholePartBlocks, kFlashWindowBase);
  }
  if (flags & kEngineRegion) {
    RequestEngineReFlash(*path);
    SetSioGpioBeforeFlashReset();
    ResetSystemCold();
  }
  if ((flags & kBiosRegion) && LocateProtocol<FlashDeviceProtocol>()) {
    ProgramRegionAndReset(title, kPhaseFirmware, image.subspan(kBiosRegionStart), kBiosRegionBlocks,
                          kFlashWindowBase + kBiosRegionStart);
  }
  PrepareFlashScreen();
  const uint16_t request_flags = bytes[1] | uint16_t{bytes[2]} << 8;
  const EFI_STATUS status = FlashImage(image, title.c_str(), path->c_str(), request_flags);
  if (!(flags & kNoFinalMessage) || Failed(status)) ReportFlashAndReset(status, title);
  ResetSystemCold();
}

void RunMeReFlashStep() {
  if (ReadVariableAs<uint8_t>(kMeReFlashVariable, kFlashRequestVariableGuid) !=
      kMeReFlashFromFile) {
    return;
  }
  const auto path = ReadSelectedRomFile();
  DeleteFlashVariable(kMeReFlashVariable);
  DeleteFlashVariable(kSelRomFileVariable);
  if (!path) return;
  PrepareFlashScreen();
  FlashSelectedImage(nullptr, *path, /*me_reflash=*/false);
  StopGraphicalUi();
}

void RunMeReFlashStatusStep() {
  if (!FlashLibrary() || !LocateProtocol<FlashDeviceProtocol>() ||
      ReadVariableAs<uint8_t>(kMeReFlashVariable, kFlashRequestVariableGuid) != kMeReFlashEngine ||
      !EngineStatusAllowsFlash()) {
    return;
  }
  const auto path = ReadSelectedRomFile();
  DeleteFlashVariable(kMeReFlashVariable);
  DeleteFlashVariable(kSelRomFileVariable);
  if (!path) return;
  auto loaded = LoadImageFile(*path, /*strict=*/true);
  if (!loaded) return;
  PrepareFlashScreen();
  if (Failed(VerifyImageSignature(loaded->image.bytes()))) {
    StopGraphicalUi();
    return;
  }
  ProgramRegionAndReset(GetOwnString(ids::kEngineUpdate), kPhaseEngine, loaded->image.bytes(),
                        kEngineRegionBlocks, kFlashWindowBase);
}

void RunDualChipBackupStep() {
  const auto request = ReadVariableAs<uint8_t>(kDualChipStepVariable, kFlashRequestVariableGuid);
  if (!request || *request == 0) return;
  // Where the copy cannot start, the request goes: kept, it would be tried at every boot. But a
  // copy that a power cut stopped has left the other chip half-written, and only a later copy
  // mends it.
  if (!EngineStatusAllowsFlash() || !FlashLibrary() || !LocateProtocol<FlashDeviceProtocol>()) {
    if (*request != kDualChipCopyBegun) DeleteFlashVariable(kDualChipStepVariable);
    return;
  }
  const std::u16string title = DualChipTitle();
  auto buffer = Buffer<>::Allocate(kFirmwareImageSize);
  DetectFlashPart();
  const SpiFlashPart* part = SpiFlashDevice();
  // Only a whole copy of the running firmware may go into the other chip.
  if (!buffer || !part || part->capacity != kFirmwareImageSize ||
      !SpiFlashReadAll(kFlashWindowBase, buffer->bytes())) {
    DeleteFlashVariable(kDualChipStepVariable);
    ShowMessage(title, ids::kProgrammingFailed);
    return;
  }
  PrepareFlashScreen();
  WriteFlashVariable(kDualChipStepVariable, BytesOf(kDualChipCopyBegun));
  CopiesAToB() ? SelectFlashChipB() : SelectFlashChipA();
  OpenFlashProgress(title.c_str(), nullptr, kPhaseFirmware);
  DisableInputForFlash();
  EFI_STATUS status = ProgramBlocks(buffer->bytes(), kWholePartBlocks, kFlashWindowBase);
  if (!Failed(status) && !SpiFlashVerify(kFlashWindowBase, buffer->bytes())) {
    status = EFI_DEVICE_ERROR;
  }
  // Until the copy has been read back, a power cut leaves the request for the next boot, which
  // copies again. A copy that ended and failed is told instead: it would fail at every boot.
  DeleteFlashVariable(kDualChipStepVariable);
  SelectSioDevice(0x09);
  SetSioBits(super_io::kActivate, 0x02);
  SetSioBits(0xE4, 0x06);
  EnableInputAfterFlash();
  CloseFlashProgress();
  ShowMessage(title, Failed(status) ? ids::kProgrammingFailed : ids::kProgrammingSuccess);
  SelectSioDevice(super_io::kGpioDevice);
  SetSioBits(super_io::kActivate, 0x80);
  SetSioBits(super_io::kGpioInput, 0x02);
  ResetSystemCold();
}

using FlashStep = void (*)();
constexpr std::array<FlashStep, 6> kFlashSteps = {RunRecoveryFlashStep,  RunKelbuUtilityStep,
                                                  RunMeReFlashStep,      RunMeReFlashStatusStep,
                                                  RunDualChipBackupStep, RunAutoSkyfetchStep};

}  // namespace

void RequestEngineReFlash(std::u16string_view path) {
  WriteFlashVariable(kMeReFlashVariable, BytesOf(kMeReFlashEngine));
  WriteFlashVariable(kSelRomFileVariable, ElementBytes(path));
  DeleteFlashVariable(kKelbuUtilityVariable);
}

EFI_STATUS PromptDualChipBackup() {
  const auto answer = ShowTextMessageBox(
      DualChipTitle(), GetOwnString(ids::kDuplicatingAfterReboot), MessageBoxType::kYesNoDefaultNo);
  if (answer && *answer == kFirstButton) {
    WriteFlashVariable(kDualChipStepVariable, BytesOf(kDualChipRequested));
    SetSioGpioBeforeFlashReset();
    ResetSystemCold();
  }
  return EFI_SUCCESS;
}

void RunFlashBootSteps() {
  if (!ConnectFlashLibrary()) return;
  // The boxes speak the user's language, and the hot-key poll must not eat their Enter.
  LoadLanguageTable();
  const HotKeyPollPause poll_pause;
  const EFI_TPL found = CurrentPriority();
  if (found > TPL_APPLICATION) BootServices().RestoreTPL(TPL_APPLICATION);
  for (const FlashStep step : kFlashSteps) step();
  if (found > TPL_APPLICATION) BootServices().RaiseTPL(found);
}

}  // namespace parlen
