// The board's flash services. The library verifies and programs firmware images, and calls back
// into the setup driver for its screens, through a table of slots that both sides write. The
// device is the SPI flash part through which the library writes raw blocks.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct FlashDeviceProtocol {
  static constexpr EFI_GUID kGuid = Guid("755B6596-6896-4BA3-B3DD-1C629FD1EA88");

  // Memory-mapped addresses; erase and write work in whole 4 KiB blocks.
  EFI_STATUS(EFIAPI* Read)(FlashDeviceProtocol* This, uint32_t Address, size_t Size, void* Buffer);
  EFI_STATUS(EFIAPI* Erase)(FlashDeviceProtocol* This, uint32_t Address, size_t Size);
  EFI_STATUS(EFIAPI* Write)(FlashDeviceProtocol* This, uint32_t Address, size_t Size,
                            const void* Buffer);
};

inline constexpr uint32_t kFlashLibraryBlockSize = 4096;

struct FlashLibraryProtocol {
  static constexpr EFI_GUID kGuid = Guid("A7661E7C-8503-44D6-90DA-AFF3C825A11E");

  // Callbacks that the setup driver fills in.
  EFI_STATUS(EFIAPI* RunFlashFromDisk)(uint8_t MeReFlash);
  EFI_STATUS(EFIAPI* PromptDualChipBackup)();
  EFI_STATUS(EFIAPI* ShowTextMessageBox)(const char16_t* Title, const char16_t* Text, uint8_t Type,
                                         uint8_t* Choice);
  EFI_STATUS(EFIAPI* OpenFlashProgress)(const char16_t* Title, const char16_t* Text, uint8_t Phase);
  // Programs `Blocks` blocks of 4 KiB from `Source` at the memory-mapped `Address`.
  EFI_STATUS(EFIAPI* ProgramBlocks)(FlashDeviceProtocol* Device, const void* Source,
                                    uint32_t Blocks, uint32_t Address, uint64_t* Result,
                                    uint32_t BlocksAgain);
  void(EFIAPI* SetFlashProgress)(uint32_t Percent);
  // Programs `Image` under the progress title `Title`; an error means it was not programmed.
  EFI_STATUS(EFIAPI* FlashImage)();
  // For an image of exactly 16 MiB; an error means the image must not be flashed.
  EFI_STATUS(EFIAPI* VerifyImage)(void** Image, uint64_t* Reserved);
  uint64_t Unused[2];
  const void* Image;
  const char16_t* Title;
  const char16_t* Path;   // null when the image came from no file
  uint64_t RequestFlags;  // bytes 1 and 2 of a flash request
  char16_t*(EFIAPI* GetHiiStringOrNull)(EFI_HII_HANDLE Package, uint16_t Id);  // pool, caller frees
};
static_assert(sizeof(FlashLibraryProtocol) == 15 * sizeof(uint64_t));

// Where a signed image of the board carries its signature: ECDSA P-256 over the SHA-256 of the
// whole image but this block.
inline constexpr uint32_t kImageSignatureOffset = 0xFFE000;
inline constexpr uint32_t kImageSignatureBlockSize = 0x1000;

struct [[gnu::packed]] ImageSignatureBlock {
  static constexpr char kMagic[8] = {'P', 'L', 'N', 'S', 'I', 'G', '0', '1'};

  char magic[8];
  uint8_t r[32];
  uint8_t s[32];
};

}  // namespace parlen
