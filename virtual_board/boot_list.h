// Keeps a Boot#### option for every boot device.
#pragma once

#include "platform/setup_variable.h"

namespace parlen::virtual_board {

// Adds options for new devices, and removes those that the board made for devices that are gone.
// Options of others are never touched, and what stays keeps its order.
void UpdateBootOptions(const Setup& setup);

}  // namespace parlen::virtual_board
