/*
 * Keeps one changeable set of setup colours in module state: ColourTable hands out the original,
 * GetColours a copy.
 */
#include "ui/colour_table.h"

#include "platform/module_state.h"

namespace parlen {
namespace {

struct ColourScheme {
  SetupColours colours = {0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                          0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};
};

}  // namespace

SetupColours& ColourTable() { return State<ColourScheme>().colours; }
SetupColours GetColours() { return ColourTable(); }

}  // namespace parlen
