// Publishes PostHotKeyProtocol, on a handle of its own.
#pragma once

namespace parlen {

void InstallPostHotKeyProtocol();
// For a driver entry that fails.
void UninstallPostHotKeyProtocol();

}  // namespace parlen
