// The HII font protocol, over the core's own glyphs. It lays out single rows only.
#pragma once

#include "uefi/hii.h"

namespace parlen::host {

class HiiFont : public EFI_HII_FONT_PROTOCOL {
 public:
  HiiFont();

 private:
  EFI_STATUS OnStringToImage(uint32_t flags, const char16_t* text,
                             const EFI_FONT_DISPLAY_INFO* style, EFI_IMAGE_OUTPUT** image, size_t x,
                             size_t y, EFI_HII_ROW_INFO** rows, size_t* row_count, size_t* columns);
  EFI_STATUS OnGetGlyph(char16_t character, const EFI_FONT_DISPLAY_INFO* style,
                        EFI_IMAGE_OUTPUT** image, size_t* baseline);
};

}  // namespace parlen::host
