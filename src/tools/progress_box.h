// The box that a tool shows while it works through a long job on the setup screen. The tool calls
// Tick between its pieces of work, so the page's clock goes on without a timer that could draw
// while the tool itself is drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/events.h"
#include "ui/dialogs/message_box.h"

namespace parlen {

class ProgressBox {
 public:
  // Replaces a box that is open.
  void Open(std::u16string title, std::u16string text, MessageBoxType type);
  void Close() { box_.reset(); }
  bool is_open() const { return box_ != nullptr; }

  // Each redraws only when something changed. A text longer than all before it gets a box that
  // is wide enough for it.
  void SetPercent(uint32_t percent);
  void SetText(std::u16string text);
  // Redraws the page's clock and the box once a second.
  void Tick();

 private:
  void Create();
  void Redraw();

  std::unique_ptr<MessageBox> box_;
  std::u16string title_;
  MessageBoxType type_ = MessageBoxType::kProgress;
  std::u16string text_;
  size_t longest_ = 0;
  uint32_t percent_ = 0;
  std::optional<Event> clock_;
};

}  // namespace parlen
