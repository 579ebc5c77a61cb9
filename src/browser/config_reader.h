// Reads the config strings that form drivers hand to the browser. A malformed one is refused whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "browser/variable_storage.h"
#include "platform/bytes.h"

namespace parlen {

// One "OFFSET=...&WIDTH=...&VALUE=..." group.
struct ConfigBlock {
  size_t offset = 0;
  size_t width = 0;
  Bytes value;  // at most `width` bytes; the rest of the block is zero

  // Writes the part of the block that falls into `window`, which begins at `window_offset`.
  void CopyInto(MutableByteView window, size_t window_offset = 0) const;
};

// The blocks after an optional header, up to the next header. There is at least one.
std::optional<std::vector<ConfigBlock>> ParseConfigBlocks(std::u16string_view text);

// Whether an answer of ExtractConfig begins with "GUID=...&NAME=...&PATH=...".
bool CheckConfigResponse(std::u16string_view response);

// Both give exactly `width` bytes.
std::optional<StoredValue> DecodeBlockResponse(std::u16string_view response, size_t offset,
                                               size_t width);
std::optional<StoredValue> DecodeNamedResponse(std::u16string_view response,
                                               std::u16string_view name, size_t width);

}  // namespace parlen
