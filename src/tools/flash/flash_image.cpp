#include "tools/flash/flash_image.h"

#include <memory>
#include <optional>

#include "board/board_support.h"
#include "board/flash_support.h"
#include "graphics/console/text_screen.h"
#include "platform/files.h"
#include "platform/firmware.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "post/post_images.h"
#include "resources/string_ids.h"
#include "tools/flash/flash_from_disk.h"
#include "tools/flash/flash_requests.h"
#include "tools/flash/image_checks.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/post_boxes.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

namespace ids = strings;

constexpr uint32_t kFullPercent = 100;
constexpr int kAttempts = 3;
constexpr size_t kUpdaterVolumeOffset = 0x290000;
constexpr EFI_GUID kUpdaterFileGuid = Guid("4E304BC0-3B03-4A97-BB55-91375189A31D");
constexpr uint8_t kVolumeImageFile = 0x0B;
constexpr uint8_t kVolumeImageSection = 0x17;
constexpr uint8_t kPe32Section = 0x10;
constexpr size_t kVolumeLengthAt = 32;
constexpr size_t kExtendedHeaderAt = 52;
constexpr uint8_t kPhaseSteadyflash = 2;
constexpr uint8_t kPhaseEngine = 3;

struct FlashProgress {
  // The box goes before the screen that it is drawn on.
  std::unique_ptr<ScopedGraphicalUi> ui;
  std::unique_ptr<MessageBox> box;
  uint32_t shown = 0;
};

struct FlashTools {
  FlashLibraryProtocol* library = nullptr;
  // Volumes handed to the core stay where they are for as long as it knows them.
  std::vector<Buffer<>> processed_volumes;
};

FlashTools& Tools() { return State<FlashTools>(); }
FlashProgress& Progress() { return State<FlashProgress>(); }

EFI_STATUS EFIAPI RunFlashFromDiskSlot(uint8_t me_reflash) {
  RunFlashFromDisk(me_reflash != 0);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PromptDualChipBackupSlot() { return PromptDualChipBackup(); }

EFI_STATUS EFIAPI ShowTextMessageBoxSlot(const char16_t* title, const char16_t* text, uint8_t type,
                                         uint8_t* choice) {
  return ShowTextMessageBox(title, text, type, choice);
}

EFI_STATUS EFIAPI OpenFlashProgressSlot(const char16_t* title, const char16_t* text,
                                        uint8_t phase) {
  return OpenFlashProgress(title, text, phase);
}

void EFIAPI SetFlashProgressSlot(uint32_t percent) { SetFlashProgress(percent); }

char16_t* EFIAPI GetHiiStringOrNull(EFI_HII_HANDLE package, uint16_t id) {
  constexpr uint16_t kNone = 0xFFFF;
  if (id == kNone) return nullptr;
  const std::u16string text = GetHiiString(package, id);
  void* copy = nullptr;
  const size_t size = (text.size() + 1) * sizeof(char16_t);
  if (Failed(BootServices().AllocatePool(EfiBootServicesData, size, &copy))) return nullptr;
  std::memcpy(copy, text.c_str(), size);
  return static_cast<char16_t*>(copy);
}

// The volume's copy is raised in its name so that the core does not take it for one it knows.
Result<EFI_HANDLE> ProcessVolume(ByteView volume) {
  const auto* services =
      static_cast<const EFI_DXE_SERVICES*>(GetConfigurationTable(DXE_SERVICES_TABLE_GUID));
  const auto length = Load<uint64_t>(volume, kVolumeLengthAt);
  if (!services || !length || *length > volume.size()) return Error{EFI_NOT_FOUND};
  auto copy = Buffer<>::CopyOf(volume.first(*length));
  if (!copy) return Error{EFI_OUT_OF_RESOURCES};
  const auto extended = Load<uint16_t>(copy->bytes(), kExtendedHeaderAt);
  if (extended && *extended != 0) {
    if (auto name = Load<uint32_t>(copy->bytes(), *extended)) {
      Store(copy->bytes(), *extended, *name + 1);
    }
  }
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status = services->ProcessFirmwareVolume(copy->data(), copy->size(), &handle);
  if (Failed(status)) return Error{status};
  Tools().processed_volumes.push_back(std::move(*copy));
  return handle;
}

Result<EFI_HANDLE> LoadEmbeddedUpdater(ByteView image) {
  auto handle = ProcessVolume(Slice(image, kUpdaterVolumeOffset));
  if (!handle) return handle.error();
  auto* volume = HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(*handle);
  if (!volume) return Error{EFI_NOT_FOUND};
  // An updater may sit in a volume inside the volume.
  std::vector<uint8_t> key(volume->KeySize);
  uint8_t type = kVolumeImageFile;
  EFI_GUID name{};
  uint32_t attributes = 0;
  size_t size = 0;
  if (!Failed(volume->GetNextFile(volume, key.data(), &type, &name, &attributes, &size))) {
    void* nested = nullptr;
    size_t nested_size = 0;
    uint32_t authentication = 0;
    if (!Failed(volume->ReadSection(volume, &name, kVolumeImageSection, 0, &nested, &nested_size,
                                    &authentication))) {
      const PoolPtr<uint8_t> owned(static_cast<uint8_t*>(nested));
      auto inner = ProcessVolume({owned.get(), nested_size});
      if (!inner) return inner.error();
      volume = HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(*inner);
      if (!volume) return Error{EFI_NOT_FOUND};
    }
  }
  void* pe = nullptr;
  size_t pe_size = 0;
  uint32_t authentication = 0;
  EFI_STATUS status = volume->ReadSection(volume, &kUpdaterFileGuid, kPe32Section, 0, &pe, &pe_size,
                                          &authentication);
  if (Failed(status)) return Error{status};
  const PoolPtr<uint8_t> owned(static_cast<uint8_t*>(pe));
  EFI_HANDLE updater = nullptr;
  status = BootServices().LoadImage(false, ImageHandle(), nullptr, pe, pe_size, &updater);
  if (Failed(status)) return Error{status};
  return updater;
}

// An image's own updater may program it only when it is no older than what runs.
bool UpdaterMayRun(ByteView image) {
  const auto version = ReadImageVersion(image);
  if (!version) return false;
  const uint32_t running = GetBiosVersionNumber();
  const uint32_t number = VersionNumber(version->version);
  return number >= ProcessorMinimumVersion() && running >= version->minimum_running &&
         number >= running;
}

void ShowFlashMessage(std::u16string_view title, EFI_STRING_ID text) {
  (void)ShowTextMessageBox(title, GetOwnString(text), MessageBoxType::kOk);
}

}  // namespace

FlashLibraryProtocol* ConnectFlashLibrary() {
  FlashLibraryProtocol* library = LocateProtocol<FlashLibraryProtocol>();
  Tools().library = library;
  if (!library) return nullptr;
  library->ShowTextMessageBox = ShowTextMessageBoxSlot;
  library->RunFlashFromDisk = RunFlashFromDiskSlot;
  library->OpenFlashProgress = OpenFlashProgressSlot;
  library->SetFlashProgress = SetFlashProgressSlot;
  library->GetHiiStringOrNull = GetHiiStringOrNull;
  library->PromptDualChipBackup = PromptDualChipBackupSlot;
  return library;
}

FlashLibraryProtocol* FlashLibrary() {
  return Tools().library ? Tools().library : ConnectFlashLibrary();
}

void PrepareFlashScreen() {
  SetTextScreenSize(kFullTextSize);
  StopAnimationsAndClear();
  StartGraphicalUi();
}

EFI_STATUS OpenFlashProgress(const char16_t* title, const char16_t* text, uint8_t phase) {
  EFI_STRING_ID id = ids::kDoNotPowerOffUefi;
  if (phase == kPhaseSteadyflash) id = ids::kProcessingSteadyflash;
  if (phase == kPhaseEngine) id = ids::kDoNotPowerOffEngine;
  const std::u16string body = text ? std::u16string(text) : GetOwnString(id);
  CloseFlashProgress();
  FlashProgress& progress = Progress();
  progress.ui = std::make_unique<ScopedGraphicalUi>();
  if (Failed(progress.ui->status())) {
    const EFI_STATUS status = progress.ui->status();
    progress.ui.reset();
    return status;
  }
  progress.box = std::make_unique<MessageBox>(title ? title : u"", body, MessageBoxType::kProgress);
  progress.box->SetProgress(kFullPercent, progress.shown = 0);
  return DrawAndCompose(*progress.box);
}

void SetFlashProgress(uint32_t percent) {
  FlashProgress& progress = Progress();
  if (!progress.box || percent == progress.shown) return;
  progress.shown = percent;
  progress.box->SetProgress(kFullPercent, std::min(percent, kFullPercent));
  DrawAndCompose(*progress.box);
}

void CloseFlashProgress() {
  FlashProgress& progress = Progress();
  progress.box.reset();
  progress.ui.reset();
}

EFI_STATUS VerifyImageSignature(ByteView image) {
  FlashLibraryProtocol* library = FlashLibrary();
  if (image.empty() || !library || !library->VerifyImage) return EFI_PROTOCOL_ERROR;
  EFI_STATUS status = EFI_BAD_BUFFER_SIZE;
  if (image.size() == kFirmwareImageSize) {
    void* pointer = const_cast<uint8_t*>(image.data());
    uint64_t reserved = 0;
    status = library->VerifyImage(&pointer, &reserved);
  }
  if (Failed(status)) ShowFlashMessage(GetOwnString(ids::kBurnway), ids::kSignatureCheckFailed);
  return status;
}

Result<std::vector<EFI_HANDLE>> FindFileSystems() {
  if (const EFI_STATUS status = FindCurrentMedia(); Failed(status)) return Error{status};
  return LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid);
}

Result<File> OpenRootDirectory(EFI_HANDLE volume) {
  auto* file_system = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(volume);
  if (!file_system) return Error{EFI_UNSUPPORTED};
  return OpenVolumeRoot(file_system);
}

Result<LoadedImage> LoadImageFile(std::u16string_view path, bool strict, EFI_HANDLE volume) {
  auto volumes = volume ? Result<std::vector<EFI_HANDLE>>(std::vector{volume}) : FindFileSystems();
  if (!volumes) return volumes.error();
  EFI_STATUS last = EFI_NOT_FOUND;
  for (const EFI_HANDLE handle : *volumes) {
    auto root = OpenRootDirectory(handle);
    if (!root) continue;
    auto file = root->Open(path, FileMode::kRead);
    if (!file) continue;
    auto bytes = file->ReadAll(kLargestRomFile);
    if (!bytes) {
      if (bytes.status() == EFI_OUT_OF_RESOURCES) return bytes.error();
      last = bytes.status();
      continue;
    }
    auto image = NormaliseImage(bytes->bytes());
    if (!image) {
      last = image.status();
      continue;
    }
    uint32_t version = 0;
    const ImageVerdict verdict = CheckImageCompatibility(image->bytes(), &version);
    if (strict && verdict != ImageVerdict::kCompatible) {
      last = verdict == ImageVerdict::kNotThisBoard ? EFI_NOT_FOUND : EFI_INCOMPATIBLE_VERSION;
      continue;
    }
    return LoadedImage{std::move(*image), handle, version};
  }
  return Error{last};
}

EFI_STATUS FlashImage(ByteView image, const char16_t* title, const char16_t* path,
                      uint16_t request_flags) {
  FlashLibraryProtocol* library = FlashLibrary();
  if (!library || !library->FlashImage) return EFI_PROTOCOL_ERROR;
  library->Image = image.data();
  library->Title = title;
  library->Path = path;
  library->RequestFlags = request_flags;
  std::optional<EFI_HANDLE> updater;
  if (UpdaterMayRun(image)) {
    if (auto loaded = LoadEmbeddedUpdater(image)) updater = *loaded;
  }
  EFI_STATUS status = EFI_DEVICE_ERROR;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (updater) {
      status = BootServices().StartImage(*updater, nullptr, nullptr);
      if (!Failed(status)) break;
      updater.reset();  // An updater that failed once is not trusted again.
    }
    status = library->FlashImage();
    if (!Failed(status)) break;
    CloseFlashProgress();
    EnableKeyboard();
    if (attempt < kAttempts) {
      ShowFlashMessage(GetOwnString(ids::kBurnway), ids::kVerifyErrorFlashAgain);
      DisableKeyboard();
    }
  }
  EnableKeyboard();
  return status;
}

void ReportFlashAndReset(EFI_STATUS status, std::u16string_view title) {
  CloseFlashProgress();
  ShowFlashMessage(title, Failed(status) ? ids::kProgrammingFailed : ids::kProgrammingSuccess);
  ResetSystemCold();
}

EFI_STRING_ID ImageRefusalText(EFI_STATUS status) {
  if (status == EFI_NOT_FOUND) return ids::kNotForThisBoard;
  if (status == EFI_INCOMPATIBLE_VERSION) return ids::kVersionRefused;
  return ids::kSignatureCheckFailed;
}

}  // namespace parlen
