// Screenshots as PNG files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace parlen::host {

// `pixels` are 0xRRGGBB, row by row; their top bytes do not count.
void WritePngFile(const std::string& path, std::span<const uint32_t> pixels, uint32_t width);

}  // namespace parlen::host
