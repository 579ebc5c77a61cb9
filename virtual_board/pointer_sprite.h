// The pointer's picture. The compositor draws it into what it sends; between two composes it is
// moved here, over the screen content that the pointer block names.
#pragma once

#include <array>

#include "virtual_board/pointer_events.h"

namespace parlen::virtual_board {

class PointerSprite {
 public:
  PointerSprite();

  // The sprite starts hidden. A null block lets go of the screen.
  void Bind(PointerBlock* block);
  void SetCanvasSize(Position size) { canvas_ = size; }

  void ShowAt(Position position);
  void Hide();

  bool IsShownAt(Position position) const { return shown_ && position == position_; }
  // The canvas pixel at the screen's top left corner; negative where the screen is larger.
  struct Offset {
    int64_t x = 0;
    int64_t y = 0;
  };
  Offset viewport() const;

 private:
  static constexpr uint32_t kWidth = 12;
  static constexpr uint32_t kHeight = 19;

  void SetShown(bool shown);
  void Paint() const;

  std::array<uint32_t, kWidth * kHeight> image_{};
  PointerBlock* block_ = nullptr;
  Position canvas_;
  Position position_;
  bool shown_ = false;
};

}  // namespace parlen::virtual_board
