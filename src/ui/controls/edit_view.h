// Shows an EditBuffer in a field: the part that fits, the mask and the blinking caret.
#pragma once

#include <string>

#include "graphics/geometry.h"
#include "uefi/types.h"
#include "ui/controls/edit_buffer.h"

namespace parlen {

class EditView {
 public:
  enum class Look { kPlain, kPicture };

  EditView(const EditBuffer& buffer, Look look) : buffer_(buffer), look_(look) {}

  void set_masked(bool masked) { masked_ = masked; }
  bool masked() const { return masked_; }

  // The field that the keys go to: it scrolls to keep the caret in view, and its text is marked
  // until an edit begins. `attribute` colours the text unless it is 0.
  EFI_STATUS DrawActive(Rect field, uint8_t attribute = 0);
  // Any other field: the start of the text.
  EFI_STATUS DrawIdle(Rect field, uint8_t attribute);

  // The caret index for a pointer at canvas column `x`.
  size_t IndexAt(Rect field, int x) const;
  // True when the caret came or went.
  bool Tick();

 private:
  static constexpr int kBlinkTicks = 5;

  std::u16string ShownText() const;
  int TextInset() const;
  // How wide the part of the text that shows may be, and that part from the first visible
  // character.
  int Room(Rect field) const;
  std::u16string_view VisiblePart(std::u16string_view text, int room) const;

  const EditBuffer& buffer_;
  Look look_;
  bool masked_ = false;
  size_t first_visible_ = 0;
  bool blink_phase_ = false;
  int blink_countdown_ = kBlinkTicks;
};

}  // namespace parlen
