#include "host/display.h"

#include <algorithm>
#include <cstring>

#include "host/fault.h"
#include "host/png_file.h"
#include "host/pool.h"

namespace parlen::host {
namespace {

constexpr uint32_t kColorBits = 0xFFFFFF;
constexpr size_t kMostRecords = 8192;

EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Describe(Resolution resolution) {
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info{};
  info.HorizontalResolution = resolution.width;
  info.VerticalResolution = resolution.height;
  info.PixelFormat = PixelBltOnly;
  info.PixelsPerScanLine = resolution.width;
  return info;
}

}  // namespace

Display::Display(std::vector<Resolution> modes) : modes_(std::move(modes)) {
  BindMethod<&Display::OnQueryMode>(QueryMode);
  BindMethod<&Display::OnSetMode>(SetMode);
  BindMethod<&Display::OnBlt>(Blt);
  Mode = &mode_;
  mode_.MaxMode = modes_.size();
  mode_.Info = &info_;
  mode_.SizeOfInfo = sizeof info_;
  SwitchTo(0);
}

void Display::SwitchTo(uint32_t mode) {
  mode_.Mode = mode;
  info_ = Describe(modes_.at(mode));
  pixels_.resize(size_t{info_.HorizontalResolution} * info_.VerticalResolution);
  std::memset(pixels_.data(), 0, pixels_.size() * sizeof(uint32_t));
}

uint32_t Display::Pixel(size_t x, size_t y) const {
  if (!CheckOnScreen(x, y, 1, 1)) return 0;
  return pixels_[y * info_.HorizontalResolution + x] & kColorBits;
}

std::vector<uint32_t> Display::Pixels() const {
  std::vector<uint32_t> pixels = pixels_;
  for (uint32_t& pixel : pixels) pixel &= kColorBits;
  return pixels;
}

void Display::SavePng(const std::string& path) const {
  WritePngFile(path, pixels_, info_.HorizontalResolution);
}

void Display::Paint(size_t x, size_t y, size_t width, size_t height, const uint32_t* pixels) {
  const auto [right, bottom] = resolution();
  if (x >= right) return;
  for (size_t row = 0; row < height && y + row < bottom; ++row) {
    std::copy_n(pixels + row * width, std::min(width, right - x), At(x, y + row));
  }
}

void Display::Clear(uint32_t color) {
  Fill(0, 0, info_.HorizontalResolution, info_.VerticalResolution, color);
}

// Row copies, which stay fast under the sanitizers.
void Display::Fill(size_t x, size_t y, size_t width, size_t height, uint32_t color) {
  std::fill_n(At(x, y), width, color);
  for (size_t row = 1; row < height; ++row) std::copy_n(At(x, y), width, At(x, y + row));
}

EFI_STATUS Display::OnQueryMode(uint32_t mode, size_t* size,
                                EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) {
  if (mode >= modes_.size() || !size || !info) return EFI_INVALID_PARAMETER;
  const auto description = Describe(modes_[mode]);
  *info = Pool::Instance().Duplicate(std::span(&description, 1));
  *size = sizeof description;
  return *info ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS Display::OnSetMode(uint32_t mode) {
  if (mode >= modes_.size()) return EFI_UNSUPPORTED;
  if (!PowerIsOff()) SwitchTo(mode);
  return EFI_SUCCESS;
}

bool Display::CheckOnScreen(size_t x, size_t y, size_t width, size_t height) const {
  const auto [right, bottom] = resolution();
  if (x <= right && width <= right - x && y <= bottom && height <= bottom - y) return true;
  Fault("an area of " + std::to_string(width) + " x " + std::to_string(height) + " at " +
        std::to_string(x) + ", " + std::to_string(y) + " is not on the screen");
  return false;
}

EFI_STATUS Display::OnBlt(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                          EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t source_x,
                          size_t source_y, size_t x, size_t y, size_t width, size_t height,
                          size_t delta) {
  const bool reads_screen = operation == EfiBltVideoToBltBuffer || operation == EfiBltVideoToVideo;
  const bool writes_screen = operation != EfiBltVideoToBltBuffer;
  if (writes_screen && PowerIsOff()) return EFI_SUCCESS;
  if (!width || !height || (!buffer && operation != EfiBltVideoToVideo) ||
      (reads_screen && !CheckOnScreen(source_x, source_y, width, height)) ||
      (writes_screen && !CheckOnScreen(x, y, width, height))) {
    return EFI_INVALID_PARAMETER;
  }
  const size_t row_size = width * sizeof *buffer;
  const auto in_buffer = [&](size_t column, size_t row) {
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(buffer + column)) +
           row * (delta ? delta : row_size);
  };
  if (operation == EfiBltVideoFill) {
    Fill(x, y, width, height, *buffer);
  } else {
    for (size_t i = 0; i < height; ++i) {
      // An area that moves down is copied from its bottom.
      const size_t row = operation == EfiBltVideoToVideo && y > source_y ? height - 1 - i : i;
      const void* from = reads_screen ? static_cast<void*>(At(source_x, source_y + row))
                                      : in_buffer(source_x, source_y + row);
      void* to = writes_screen ? static_cast<void*>(At(x, y + row)) : in_buffer(x, y + row);
      std::memmove(to, from, row_size);
    }
  }
  if (writes_screen) {
    if (blts_.size() == kMostRecords) blts_.erase(blts_.begin(), blts_.end() - kMostRecords / 2);
    blts_.push_back({operation, x, y, width, height});
  }
  return EFI_SUCCESS;
}

}  // namespace parlen::host
