/*
 * Turns 32-bit pixels into RGB byte triples and has libpng write them in one call, with failures
 * going to Fault.
 */
#include "host/png_file.h"

#include <png.h>

#include <vector>

#include "host/fault.h"

namespace parlen::host {

void WritePngFile(const std::string& path, std::span<const uint32_t> pixels, uint32_t width) {
  std::vector<uint8_t> rgb;
  for (const uint32_t pixel : pixels) {
    // Storing into a byte keeps the low eight bits, so 0xFF112233 becomes 0x11, 0x22, 0x33.
    for (const int shift : {16, 8, 0}) rgb.push_back(pixel >> shift);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = pixels.size() / width;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), false, rgb.data(), 0, nullptr)) {
    Fault("cannot write " + path + ": " + image.message);
  }
}

}  // namespace parlen::host
