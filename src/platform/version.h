// The version that the banners print. The year's digits are hexadecimal, for "%04x".
#pragma once

#include <cstdint>

namespace parlen {

inline constexpr uint32_t kVersionMajor = 1;
inline constexpr uint32_t kVersionMinor = 0x00;
inline constexpr uint32_t kVersionBuild = 0x0001;
inline constexpr uint32_t kBuildYear = 0x2026;

}  // namespace parlen
