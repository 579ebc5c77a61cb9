// What every flash path shares: the board's flash library and its progress box, the signature
// check, reading an image file from a volume, and programming through the updater that a newer
// image carries or through the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/buffer.h"
#include "platform/files.h"
#include "platform/result.h"
#include "uefi/vendor/flash_library.h"

namespace parlen {

// The board's flash library with this driver's callbacks in its slots; null without one.
FlashLibraryProtocol* ConnectFlashLibrary();
FlashLibraryProtocol* FlashLibrary();

// Takes the whole screen for a flash: the large text geometry, no animations, the graphical UI.
void PrepareFlashScreen();

// Phase 2: the Steadyflash text, 3: the management engine's, any other: the firmware's.
EFI_STATUS OpenFlashProgress(const char16_t* title, const char16_t* text, uint8_t phase);
void SetFlashProgress(uint32_t percent);
void CloseFlashProgress();

// Refuses every image that is not exactly 16 MiB with a valid signature, and says so in a box.
EFI_STATUS VerifyImageSignature(ByteView image);

// Every volume with a file system, once the media in the drives are current (FindCurrentMedia).
// EFI_OUT_OF_RESOURCES when not even a block could be read into.
Result<std::vector<EFI_HANDLE>> FindFileSystems();
Result<File> OpenRootDirectory(EFI_HANDLE volume);

// A ROM file read from a volume, made into an image of its own buffer (see NormaliseImage).
struct LoadedImage {
  Buffer<> image;
  EFI_HANDLE volume = nullptr;
  uint32_t version = 0;
};

// The file at `path` on `volume`, or on the first volume in the order of FindFileSystems where it
// opens and passes: the board check when `strict`, else only the size rule. Files above 32 MiB
// are not read.
Result<LoadedImage> LoadImageFile(std::u16string_view path, bool strict,
                                  EFI_HANDLE volume = nullptr);

// Programs `image` under `title`, in up to three attempts with a box between them. The keyboard is
// usable again afterwards. The last failure is returned.
EFI_STATUS FlashImage(ByteView image, const char16_t* title, const char16_t* path,
                      uint16_t request_flags = 0);

// Says that the firmware was programmed, or that it was not, and resets.
[[noreturn]] void ReportFlashAndReset(EFI_STATUS status, std::u16string_view title);

// The text that says why an image was refused.
EFI_STRING_ID ImageRefusalText(EFI_STATUS status);

}  // namespace parlen
