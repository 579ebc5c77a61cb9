// The screen's pixels, behind the graphics output protocol. A Blt that leaves the screen is a
// fault.
#pragma once

#include <string>
#include <vector>

#include "host/binding.h"
#include "uefi/console.h"

namespace parlen::host {

struct Resolution {
  uint32_t width;
  uint32_t height;
  bool operator==(const Resolution&) const = default;
};

// One Blt that changed the screen, with the area that it changed.
struct BltRecord {
  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation;
  size_t x, y, width, height;
};

class Display : public EFI_GRAPHICS_OUTPUT_PROTOCOL {
 public:
  // Starts in the first of `modes`.
  explicit Display(std::vector<Resolution> modes);
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  Resolution resolution() const { return modes_[mode_.Mode]; }
  // As 0xRRGGBB.
  uint32_t Pixel(size_t x, size_t y) const;
  // Row by row, as 0xRRGGBB.
  std::vector<uint32_t> Pixels() const;
  void SavePng(const std::string& path) const;

  // Holds the latest few thousand.
  const std::vector<BltRecord>& blts() const { return blts_; }
  void ClearBlts() { blts_.clear(); }

  // For the text console, which draws without leaving records. Clips.
  void Paint(size_t x, size_t y, size_t width, size_t height, const uint32_t* pixels);
  void Clear(uint32_t color);

 private:
  EFI_STATUS OnQueryMode(uint32_t mode, size_t* size, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info);
  EFI_STATUS OnSetMode(uint32_t mode);
  EFI_STATUS OnBlt(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                   EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t source_x, size_t source_y,
                   size_t x, size_t y, size_t width, size_t height, size_t delta);
  void SwitchTo(uint32_t mode);
  void Fill(size_t x, size_t y, size_t width, size_t height, uint32_t color);
  bool CheckOnScreen(size_t x, size_t y, size_t width, size_t height) const;
  uint32_t* At(size_t x, size_t y) { return &pixels_[y * info_.HorizontalResolution + x]; }

  std::vector<Resolution> modes_;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  std::vector<uint32_t> pixels_;
  std::vector<BltRecord> blts_;
};

}  // namespace parlen::host
