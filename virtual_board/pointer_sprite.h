// The pointer's picture. The compositor draws it into what it sends; between two composes it is
// moved here, over the screen content that the pointer block names.
#pragma once

#include <array>
#include <string_view>

#include "virtual_board/pointer_events.h"

namespace parlen::virtual_board {

class PointerSprite {
 public:
  // Rows of '#' outline, '.' fill and ' ' clear.
  struct Picture {
    std::string_view dots;
    uint32_t width;
    uint32_t height;
  };
  static constexpr uint32_t kMostPixels = 18 * 29;

  PointerSprite();

  // The sprite starts hidden. A null block lets go of the screen.
  void Bind(PointerBlock* block);
  // The large layout's canvas gets a larger pointer.
  void SetCanvasSize(Position size);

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
  void Draw(const Picture& picture);
  void SetShown(bool shown);
  void Paint() const;

  std::array<uint32_t, kMostPixels> image_{};
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  PointerBlock* block_ = nullptr;
  Position canvas_;
  Position position_;
  bool shown_ = false;
};

}  // namespace parlen::virtual_board
