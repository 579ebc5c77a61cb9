// The fixed list of issues that a support request can name: category headings and their items.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "graphics/surface.h"
#include "uefi/hii.h"

namespace parlen {

struct IssueRow {
  uint16_t code;  // category * 32 + item; item 0 is the category's heading
  bool selectable;
  Color color;
};

inline constexpr size_t kIssueRowCount = 39;
extern const std::array<IssueRow, kIssueRowCount> kIssueTable;

// The driver's string of the row's text.
EFI_STRING_ID IssueText(size_t row);

// The nearest selectable row after or before `row`; nothing at either end.
std::optional<size_t> NextSelectableIssue(size_t row);
std::optional<size_t> PreviousSelectableIssue(size_t row);

}  // namespace parlen
