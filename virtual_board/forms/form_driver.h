// The driver behind the board's setup pages: it publishes them, and stores the Setup variable.
#pragma once

namespace parlen::virtual_board {

void PublishSetupForms();

}  // namespace parlen::virtual_board
