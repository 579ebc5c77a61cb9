// The board's rules around the setup passwords: when they are asked for, and how they are cleared.
#pragma once

namespace parlen {

// Returns only to somebody who may go on. Without `force`, the board's setting decides whether the
// password is needed now. A registered USB key stands in for the administrator's.
void CheckPasswordAtEntry(bool force);

// At setup's entry: only an administrator keeps the key that loads the defaults.
void RestrictSetupHotKeys();

// Clears the settings or the passwords when another driver asks for it. The passwords come back at
// the first boot without that request. Always false.
bool ClearPasswordsOnRequest();

}  // namespace parlen
