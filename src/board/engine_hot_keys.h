// The board's hooks to the management engine and to remote management: the POST keys Ctrl+P for
// the engine's menu and Ctrl+Alt+F1 for remote assistance, and the remote requests for setup,
// for a boot and for the boot manager.
#pragma once

namespace parlen {

// At the end of the logo. All answer false.
bool OfferEngineMenuHotKey();
bool OfferRemoteAssistanceHotKey();
bool EnterSetupOnRemoteRequest();
// At the first entry to setup: the keys are no longer offered.
void UnregisterMeHotKeys();
// Before the boot order is tried; may not return.
void RunRemoteBootRequest();
// At the start of the boot flow.
void SetBootManagerOnRemoteRequest();

}  // namespace parlen
