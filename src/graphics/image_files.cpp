/*
 * Loads pictures from the firmware volumes, and can keep them in the screen context's cache, keyed
 * by file GUID.
 */
#include "graphics/image_files.h"

#include <memory>
#include <utility>

#include "graphics/images/image.h"
#include "graphics/screen.h"
#include "platform/volume_files.h"

namespace parlen {

Image LoadImageFromFv(const EFI_GUID& file) {
  const Result<VolumeSection> section = ReadRawFileFromFv(file);
  if (!section) return {};
  Result<Image> image = DecodeAnyImage(section->bytes());
  return image ? std::move(*image) : Image();
}

const Image& CachedImage(const EFI_GUID& file) {
  auto& cache = Screen().image_cache;
  for (const auto& entry : cache) {
    if (entry->file == file) return entry->image;
  }
  // Entries are held by pointer, so references given out earlier survive growth. A failed load is
  // kept too, as an empty image.
  cache.push_back(std::make_unique<ScreenContext::CachedFile>(file, LoadImageFromFv(file)));
  return cache.back()->image;
}

}  // namespace parlen
