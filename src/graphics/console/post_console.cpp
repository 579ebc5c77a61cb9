#include "graphics/console/post_console.h"

#include <algorithm>
#include <vector>

#include "graphics/pointer.h"
#include "platform/events.h"
#include "platform/firmware_font.h"
#include "platform/module_state.h"
#include "platform/text.h"

namespace parlen {
namespace {

size_t BottomRow() { return std::min(PostConsole().bottom, TextScreenSize().rows - 1); }

// The whole width moves, because messages without a line advance use it all.
void ScrollPostConsole() {
  const size_t bottom = BottomRow();
  if (PostConsole().top > bottom) return;
  for (size_t column = 0; column < TextScreenSize().columns; ++column) {
    for (size_t row = PostConsole().top; row < bottom; ++row) {
      SetScreenCell(column, row, GetScreenCell(column, row + 1));
    }
    SetScreenCell(column, bottom, {u' ', GetScreenCell(column, bottom).attribute});
  }
}

void ScrollIfBelowArea() {
  if (PostConsole().cursor_row <= BottomRow()) return;
  ScrollPostConsole();
  PostConsole().cursor_row = BottomRow();
}

void StartNextLine() {
  PostConsole().cursor_column = 0;
  ++PostConsole().cursor_row;
}

class MessageWriter {
 public:
  explicit MessageWriter(MessageMode mode)
      : in_lines_(mode == MessageMode::kLine),
        width_(std::min(in_lines_ ? console_.right : SIZE_MAX, TextScreenSize().columns)) {}

  void Write(std::u16string_view text) {
    // Other drivers place the cursor below the area to print there.
    if (in_lines_ || console_.cursor_row >= TextScreenSize().rows) ScrollIfBelowArea();
    MarkRowsDirty(console_.top, console_.cursor_row);
    while (!text.empty()) {
      const LineSegment segment = TakeSegment(text);
      WriteSegment(segment.text);
      if (segment.line_break == LineBreak::kNewLine) BreakLine();
      if (segment.line_break == LineBreak::kCarriageReturn) console_.cursor_column = 0;
    }
    if (in_lines_) {
      StartNextLine();
    } else if (console_.cursor_column >= width_) {
      BreakLine();
    } else {
      ScrollIfBelowArea();
    }
    MarkRowsDirty(console_.top, BottomRow());
  }

 private:
  void BreakLine() {
    StartNextLine();
    ScrollIfBelowArea();
  }

  void WriteSegment(std::u16string_view text) {
    while (!text.empty()) {
      size_t count = CountCharsThatFit(text, width_ - std::min(console_.cursor_column, width_));
      if (count == 0 && console_.cursor_column == 0) count = 1;
      const std::u16string_view part = text.substr(0, count);
      WriteScreenString(console_.cursor_column, console_.cursor_row, part, console_.attribute);
      console_.cursor_column += GetStringCells(part);
      text.remove_prefix(count);
      if (!text.empty()) BreakLine();
    }
  }

  PostConsoleState& console_ = PostConsole();
  const bool in_lines_;
  const size_t width_;
};

void MoveLinesTo(size_t new_top) {
  PostConsoleState& console = PostConsole();
  const TextSize size = TextScreenSize();
  const size_t unfinished = console.cursor_column != 0 ? 1 : 0;
  const size_t end = std::min(console.cursor_row + unfinished, size.rows);
  const size_t kept = std::min(end - std::min(console.top, end), size.rows - new_top);

  std::vector<TextCell> cells;
  for (size_t row = console.top; row < end; ++row) {
    for (size_t column = 0; column < size.columns; ++column) {
      if (row >= end - kept) cells.push_back(GetScreenCell(column, row));
      SetScreenCell(column, row, {});
    }
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    SetScreenCell(i % size.columns, new_top + i / size.columns, cells[i]);
  }

  console.top = new_top;
  console.cursor_row = new_top + kept - std::min(unfinished, kept);
  // The area must reach the last line, or the next message would land among the others.
  console.bottom = std::max(console.bottom, new_top + std::max<size_t>(kept, 1) - 1);
}

}  // namespace

PostConsoleState& PostConsole() { return State<PostConsoleState>(); }

void ResetPostConsole() {
  PostConsoleState& console = PostConsole();
  console = {.attribute = console.attribute, .shown = console.shown};
}

void ResetPostScrollRegion() {
  PostConsole().top = 0;
  PostConsole().bottom = TextScreenSize().rows - 1;
}

void WritePostMessage(std::u16string_view text, MessageMode mode) {
  const RaisedPriority exclusive(TPL_CALLBACK);  // the hot-key poll prints too
  // A launch or a menu may have asked for a full-size screen that the console does not have.
  if (PostConsole().shown) ShrinkTextScreenToConsole();
  MessageWriter(mode).Write(text);
  if (!PostConsole().shown) return;
  FlushTextScreen();
  RefreshMouse();
}

void ShowPostConsole(size_t reserved_rows) {
  const RaisedPriority exclusive(TPL_CALLBACK);
  PostConsoleState& console = PostConsole();
  const size_t last_row = TextScreenSize().rows - 1;
  if (!console.shown) MoveLinesTo(std::min(reserved_rows, last_row));
  console.shown = true;
  MarkRowsDirty(console.top, last_row);
  FlushTextScreen();
}

}  // namespace parlen
