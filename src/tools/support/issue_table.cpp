#include "tools/support/issue_table.h"

#include "resources/string_ids.h"

namespace parlen {
namespace {

constexpr Color kHeadingColor = 0xFF9700;
constexpr Color kItemColor = 0xFAFAFA;

constexpr IssueRow Heading(uint16_t category) {
  return {uint16_t(category * 32), false, kHeadingColor};
}
constexpr IssueRow Item(uint16_t category, uint16_t item) {
  return {uint16_t(category * 32 + item), true, kItemColor};
}

}  // namespace

// "Others" keeps code 0xF0 although it is not a category of its own: stored reports rely on it.
const std::array<IssueRow, kIssueRowCount> kIssueTable = {
    Heading(0),
    Item(0, 1),
    Item(0, 2),
    Heading(1),
    Item(1, 1),
    Item(1, 2),
    Item(1, 3),
    Heading(2),
    Item(2, 1),
    Item(2, 2),
    Item(2, 3),
    Heading(3),
    Item(3, 1),
    Item(3, 2),
    Item(3, 3),
    Heading(4),
    Item(4, 1),
    Item(4, 2),
    Item(4, 3),
    Heading(5),
    Item(5, 1),
    Item(5, 2),
    Item(5, 3),
    Item(5, 4),
    Heading(6),
    Item(6, 1),
    Item(6, 2),
    Item(6, 3),
    Heading(7),
    Item(7, 1),
    Item(7, 2),
    Item(7, 3),
    Item(7, 4),
    Item(7, 5),
    Item(7, 6),
    Item(7, 7),
    Item(7, 8),
    IssueRow{0xF0, false, kHeadingColor},
    IssueRow{0xF1, true, kItemColor},
};

EFI_STRING_ID IssueText(size_t row) { return EFI_STRING_ID(strings::kIssueRow00 + row); }

std::optional<size_t> NextSelectableIssue(size_t row) {
  for (size_t next = row + 1; next < kIssueTable.size(); ++next) {
    if (kIssueTable[next].selectable) return next;
  }
  return std::nullopt;
}

std::optional<size_t> PreviousSelectableIssue(size_t row) {
  for (size_t previous = row; previous-- > 0;) {
    if (kIssueTable[previous].selectable) return previous;
  }
  return std::nullopt;
}

}  // namespace parlen
