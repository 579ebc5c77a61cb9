// What the setup pages tell about the machine, read from the processor and the firmware.
#pragma once

#include <string>
#include <vector>

#include "uefi/types.h"

namespace parlen::virtual_board {

struct Fact {
  EFI_STRING_ID string;  // Of the board's package; it gets the text.
  std::u16string text;
};

// What cannot be read is left out.
std::vector<Fact> ReadMachineFacts();

}  // namespace parlen::virtual_board
