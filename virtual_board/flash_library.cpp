#include "virtual_board/flash_library.h"

#include <mbedtls/ecdsa.h>
#include <mbedtls/sha256.h>

#include <algorithm>

#include "platform/module_state.h"
#include "platform/spi_flash.h"
#include "platform/variables.h"
#include "resources/firmware_signing_key.h"
#include "uefi/services.h"
#include "uefi/vendor/flash_library.h"
#include "virtual_board/flash_recovery.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr size_t kImageSize = 16 << 20;
constexpr uint32_t kImageBlocks = kImageSize / kFlashLibraryBlockSize;
constexpr uint32_t kFullPercent = 100;
constexpr uint8_t kPhaseFirmware = 1;
// A board setting for tests: this many programming runs fail before one succeeds.
constexpr char16_t kFailuresSetting[] = u"FlashFailures";

bool KnowsPart() {
  if (!SpiFlashDevice()) {
    std::ranges::any_of(kSpiIdentifyList, [](SpiIdentify identify) { return identify(); });
  }
  return SpiFlashDevice() != nullptr;
}

bool InWindow(uint32_t address, size_t size) {
  return address >= kFlashWindowBase && size <= (uint64_t{1} << 32) - address;
}

EFI_STATUS EFIAPI ReadFlash(FlashDeviceProtocol*, uint32_t address, size_t size, void* buffer) {
  if (!KnowsPart()) return EFI_NOT_FOUND;
  if (!InWindow(address, size)) return EFI_INVALID_PARAMETER;
  return SpiFlashReadAll(address, {static_cast<uint8_t*>(buffer), size}) ? EFI_SUCCESS
                                                                         : EFI_DEVICE_ERROR;
}

EFI_STATUS EFIAPI EraseFlash(FlashDeviceProtocol*, uint32_t address, size_t size) {
  if (!KnowsPart()) return EFI_NOT_FOUND;
  if (!InWindow(address, size) || address % kFlashLibraryBlockSize) return EFI_INVALID_PARAMETER;
  for (size_t done = 0; done < size; done += kFlashLibraryBlockSize) {
    SpiFlashClearProtection(address + done);
    if (!SpiFlashEraseBlock(address + done)) return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteFlash(FlashDeviceProtocol*, uint32_t address, size_t size,
                             const void* buffer) {
  if (!KnowsPart()) return EFI_NOT_FOUND;
  if (!InWindow(address, size)) return EFI_INVALID_PARAMETER;
  return SpiFlashProgramAll(address, {static_cast<const uint8_t*>(buffer), size})
             ? EFI_SUCCESS
             : EFI_DEVICE_ERROR;
}

FlashDeviceProtocol kDevice{ReadFlash, EraseFlash, WriteFlash};

struct FlashLibrary {
  FlashLibraryProtocol protocol{};
};

FlashLibraryProtocol& Library() { return State<FlashLibrary>().protocol; }

void ReportProgress(uint32_t done, uint32_t total) {
  if (auto* progress = Library().SetFlashProgress) progress(done * kFullPercent / total);
}

// Only blocks that differ are erased and written, which spares the part and the time.
EFI_STATUS EFIAPI ProgramBlocks(FlashDeviceProtocol* device, const void* source, uint32_t blocks,
                                uint32_t address, uint64_t* result, uint32_t) {
  if (!device || !source) return EFI_INVALID_PARAMETER;
  const auto* bytes = static_cast<const uint8_t*>(source);
  Bytes present(kFlashLibraryBlockSize);
  EFI_STATUS status = EFI_SUCCESS;
  NoteFlashProgramming();
  for (uint32_t block = 0; block < blocks && !Failed(status); ++block) {
    const uint32_t at = address + block * kFlashLibraryBlockSize;
    const ByteView wanted(bytes + size_t{block} * kFlashLibraryBlockSize, kFlashLibraryBlockSize);
    status = device->Read(device, at, present.size(), present.data());
    if (!Failed(status) && !SameBytes(present, wanted)) {
      status = device->Erase(device, at, kFlashLibraryBlockSize);
      if (!Failed(status)) status = device->Write(device, at, wanted.size(), wanted.data());
    }
    ReportProgress(block + 1, blocks);
  }
  if (!Failed(status)) NoteFlashProgrammed();
  if (result) *result = status;
  return status;
}

bool TakeInjectedFailure() {
  const auto left = ReadVariableAs<uint8_t>(kFailuresSetting, kVirtualBoardGuid);
  if (!left || *left == 0) return false;
  WriteVariable(kFailuresSetting, kVirtualBoardGuid, kStoredBootVariable,
                BytesOf(static_cast<uint8_t>(*left - 1)));
  return true;
}

EFI_STATUS EFIAPI FlashImage() {
  FlashLibraryProtocol& library = Library();
  if (!library.Image) return EFI_INVALID_PARAMETER;
  if (library.OpenFlashProgress) library.OpenFlashProgress(library.Title, nullptr, kPhaseFirmware);
  if (TakeInjectedFailure()) return EFI_DEVICE_ERROR;
  return ProgramBlocks(&kDevice, library.Image, kImageBlocks, kFlashWindowBase, nullptr,
                       kImageBlocks);
}

EFI_STATUS EFIAPI VerifyImage(void** image, uint64_t*) {
  if (!image || !*image) return EFI_INVALID_PARAMETER;
  return VerifyFirmwareSignature({static_cast<const uint8_t*>(*image), kImageSize});
}

bool CheckSignature(ByteView image) {
  const auto block = Load<ImageSignatureBlock>(image, kImageSignatureOffset);
  if (!block || !SameBytes(BytesOf(block->magic), BytesOf(ImageSignatureBlock::kMagic))) {
    return false;
  }
  uint8_t hash[32];
  mbedtls_sha256_context sha;
  mbedtls_sha256_init(&sha);
  const ByteView after = image.subspan(kImageSignatureOffset + kImageSignatureBlockSize);
  const bool hashed = mbedtls_sha256_starts_ret(&sha, 0) == 0 &&
                      mbedtls_sha256_update_ret(&sha, image.data(), kImageSignatureOffset) == 0 &&
                      mbedtls_sha256_update_ret(&sha, after.data(), after.size()) == 0 &&
                      mbedtls_sha256_finish_ret(&sha, hash) == 0;
  mbedtls_sha256_free(&sha);
  if (!hashed) return false;

  mbedtls_ecp_group group;
  mbedtls_ecp_point key;
  mbedtls_mpi r, s;
  mbedtls_ecp_group_init(&group);
  mbedtls_ecp_point_init(&key);
  mbedtls_mpi_init(&r);
  mbedtls_mpi_init(&s);
  const bool valid = mbedtls_ecp_group_load(&group, MBEDTLS_ECP_DP_SECP256R1) == 0 &&
                     mbedtls_ecp_point_read_binary(&group, &key, kFirmwareSigningKey,
                                                   sizeof(kFirmwareSigningKey)) == 0 &&
                     mbedtls_mpi_read_binary(&r, block->r, sizeof(block->r)) == 0 &&
                     mbedtls_mpi_read_binary(&s, block->s, sizeof(block->s)) == 0 &&
                     mbedtls_ecdsa_verify(&group, hash, sizeof(hash), &key, &r, &s) == 0;
  mbedtls_mpi_free(&s);
  mbedtls_mpi_free(&r);
  mbedtls_ecp_point_free(&key);
  mbedtls_ecp_group_free(&group);
  return valid;
}

}  // namespace

EFI_STATUS VerifyFirmwareSignature(ByteView image) {
  if (image.size() != kImageSize) return EFI_SECURITY_VIOLATION;
  return CheckSignature(image) ? EFI_SUCCESS : EFI_SECURITY_VIOLATION;
}

void RunFlashFromDiskTool() {
  if (auto* run = Library().RunFlashFromDisk) run(0);
}

void RunBackupChipCopyTool() {
  if (auto* prompt = Library().PromptDualChipBackup) prompt();
}

void InstallFlashServices() {
  FlashLibraryProtocol& library = Library();
  library.ProgramBlocks = ProgramBlocks;
  library.FlashImage = FlashImage;
  library.VerifyImage = VerifyImage;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kDevice);
  InstallProtocol(handle, &library);
}

}  // namespace parlen::virtual_board
