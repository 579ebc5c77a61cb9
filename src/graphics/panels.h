// Composite shapes of the dialogs and tool screens: cell grid, close box and framed panel.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/surface.h"
#include "uefi/types.h"

namespace parlen {

struct CellGrid {
  int x = 0;  // The grid's top is always row 2 of the surface.
  Size size = {};
  Size cell = {};
  int rows = 0;
  int columns = 0;
  Color horizontal_color = kBlack;
  Color vertical_color = kBlack;
};

// Draws the last row and column of each cell. EFI_OUT_OF_RESOURCES when the cells do not fit.
EFI_STATUS DrawCellGrid(Surface surface, const CellGrid& grid);

struct CloseBoxStyle {
  bool stair_corners = false;
  int corner_length = 0;
  bool drop_shadow = false;
  bool inner_glow = false;  // Wins over the shadow.
  Color cross = kBlack;
  Color outline = kBlack;
  Color shadow = kBlack;
  Color glow = kBlack;
};

// The boxed cross of a title bar, over the whole surface.
void DrawCloseBox(Surface surface, const CloseBoxStyle& style);

// Each list holds the opacity of one ring a pixel wide, starting next to the outline.
struct PanelStyle {
  bool filled = false;
  bool raised = false;  // Highlight rings inside the outline and a shadow outside it.
  bool glowing = false;
  std::span<const uint8_t> highlight_alphas = {};
  std::span<const uint8_t> shadow_alphas = {};
  std::span<const uint8_t> glow_alphas = {};
  Color outline = kBlack;
  Color highlight = kBlack;  // The first highlight ring; the others have the shadow's colour.
  Color fill = kBlack;
  Color shadow = kBlack;
  Color glow = kBlack;
};

// Over the whole surface. EFI_OUT_OF_RESOURCES when that is too small.
EFI_STATUS DrawCompositePanel(Surface surface, const PanelStyle& style);

}  // namespace parlen
