#include "host/text_screen.h"

#include <algorithm>

#include "host/fault.h"
#include "host/glyphs.h"

namespace parlen::host {
namespace {

constexpr uint8_t kLightGrayOnBlack = 0x07;
constexpr size_t kLargestAttribute = 0x7F;
constexpr uint32_t kPalette[] = {0x000000, 0x000098, 0x009800, 0x009898, 0x980000, 0x980098,
                                 0x989800, 0x989898, 0x303030, 0x0000FF, 0x00FF00, 0x00FFFF,
                                 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

uint32_t Foreground(uint8_t attribute) { return kPalette[attribute % std::size(kPalette)]; }
uint32_t Background(uint8_t attribute) { return kPalette[attribute / std::size(kPalette)]; }

}  // namespace

TextScreen::TextScreen(Display* display) : display_(display) {
  BindMethod<&TextScreen::OnReset>(Reset);
  BindMethod<&TextScreen::OnOutputString>(OutputString);
  BindStatus<EFI_SUCCESS>(TestString);
  BindMethod<&TextScreen::OnQueryMode>(QueryMode);
  BindMethod<&TextScreen::OnSetMode>(SetMode);
  BindMethod<&TextScreen::OnSetAttribute>(SetAttribute);
  BindMethod<&TextScreen::OnClearScreen>(ClearScreen);
  BindMethod<&TextScreen::OnSetCursorPosition>(SetCursorPosition);
  BindMethod<&TextScreen::OnEnableCursor>(EnableCursor);
  Mode = &mode_;
  grids_ = {{80, 25}, {0, 0}, {100, 31}};
  if (display) {
    const auto [width, height] = display->resolution();
    const Resolution full{uint32_t(width / EFI_GLYPH_WIDTH), uint32_t(height / EFI_GLYPH_HEIGHT)};
    if (full.width < grids_.back().width) grids_.resize(1);
    if (full.width > grids_.back().width && grids_.size() > 1) grids_.push_back(full);
  }
  mode_.MaxMode = grids_.size();
  OnReset(false);
}

std::u16string TextScreen::Line(size_t row) const {
  std::u16string line;
  for (size_t column = 0; column < columns_; ++column) {
    if (const char16_t character = At(column, row).character) line += character;
  }
  line.erase(line.find_last_not_of(u' ') + 1);
  return line;
}

std::u16string TextScreen::Text() const {
  std::u16string text;
  for (size_t row = 0; row < rows_; ++row) text += Line(row) + u'\n';
  return text;
}

EFI_STATUS TextScreen::OnReset(bool) {
  mode_.Attribute = kLightGrayOnBlack;
  return OnSetMode(0);
}

EFI_STATUS TextScreen::OnQueryMode(size_t mode, size_t* columns, size_t* rows) {
  if (mode >= grids_.size() || !grids_[mode].width) return EFI_UNSUPPORTED;
  *columns = grids_[mode].width;
  *rows = grids_[mode].height;
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::OnSetMode(size_t mode) {
  if (PowerIsOff()) return EFI_SUCCESS;
  const EFI_STATUS status = OnQueryMode(mode, &columns_, &rows_);
  if (Failed(status)) return status;
  mode_.Mode = mode;
  return OnClearScreen();
}

EFI_STATUS TextScreen::OnSetAttribute(size_t attribute) {
  if (attribute > kLargestAttribute) return EFI_UNSUPPORTED;
  mode_.Attribute = attribute;
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::OnClearScreen() {
  if (PowerIsOff()) return EFI_SUCCESS;
  cells_.assign(columns_ * rows_, {u' ', uint8_t(mode_.Attribute)});
  if (display_) display_->Clear(Background(mode_.Attribute));
  return OnSetCursorPosition(0, 0);
}

EFI_STATUS TextScreen::OnSetCursorPosition(size_t column, size_t row) {
  if (column >= columns_ || row >= rows_) return EFI_UNSUPPORTED;
  mode_.CursorColumn = column;
  mode_.CursorRow = row;
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::OnEnableCursor(bool visible) {
  mode_.CursorVisible = visible;
  return EFI_SUCCESS;
}

EFI_STATUS TextScreen::OnOutputString(const char16_t* text) {
  // The markers that switch between narrow and wide glyphs; here each character has its own width.
  constexpr char16_t kNarrowMarker = 0xFFF0, kWideMarker = 0xFFF1;
  if (PowerIsOff()) return EFI_SUCCESS;
  transcript_ += text;
  for (const char16_t character : std::u16string_view(text)) {
    if (character == u'\r') {
      mode_.CursorColumn = 0;
    } else if (character == u'\n') {
      FeedLine();
    } else if (character == u'\b') {
      mode_.CursorColumn = std::max(mode_.CursorColumn - 1, 0);
    } else if (character != kNarrowMarker && character != kWideMarker) {
      Put(character);
    }
  }
  return EFI_SUCCESS;
}

void TextScreen::Put(char16_t character) {
  const auto wrap_unless_room_for = [this](size_t cells) {
    if (mode_.CursorColumn + cells <= columns_) return;
    mode_.CursorColumn = 0;
    FeedLine();
  };
  const size_t width = IsWide(character) ? 2 : 1;
  wrap_unless_room_for(width);
  Cell* cell = &cells_[mode_.CursorRow * columns_ + mode_.CursorColumn];
  cell[0] = {character, uint8_t(mode_.Attribute)};
  if (width == 2) cell[1] = {0, cell->attribute};
  Draw(mode_.CursorColumn, mode_.CursorRow);
  mode_.CursorColumn += width;
  wrap_unless_room_for(1);
}

void TextScreen::FeedLine() {
  if (size_t(mode_.CursorRow) + 1 < rows_) {
    ++mode_.CursorRow;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.resize(columns_ * rows_, {u' ', uint8_t(mode_.Attribute)});
  for (size_t i = 0; i < cells_.size(); ++i) Draw(i % columns_, i / columns_);
}

// The grid is centred on the display.
void TextScreen::Draw(size_t column, size_t row) {
  const auto [character, attribute] = At(column, row);
  if (!display_ || !character) return;
  const auto margin = [](size_t room, size_t used) { return room > used ? (room - used) / 2 : 0; };
  const auto [width, height] = display_->resolution();
  display_->Paint(margin(width, columns_ * EFI_GLYPH_WIDTH) + column * EFI_GLYPH_WIDTH,
                  margin(height, rows_ * EFI_GLYPH_HEIGHT) + row * EFI_GLYPH_HEIGHT,
                  GlyphWidth(character), EFI_GLYPH_HEIGHT,
                  RenderGlyph(character, Foreground(attribute), Background(attribute)).data());
}

}  // namespace parlen::host
