// The boxes that other drivers ask for through PostServicesProtocol, with that protocol's
// arguments. A box that any key ends shows its legend as its last line; a progress box does not.
// Colour schemes have no effect on a graphical box.
#pragma once

#include "uefi/vendor/post_services.h"

namespace parlen {

// A null title or text is an empty one. `choice` may be null, and is 255 after an error.
EFI_STATUS ShowTextMessageBox(const char16_t* title, const char16_t* text, uint8_t type,
                              uint8_t* choice);

// Ends with a button (into `choice`) or with one of `keys` (into `key`); the other is left alone.
// A box of type 0 without keys ends with any key.
EFI_STATUS ShowMessageBoxEx(const char16_t* title, const char16_t* text, const char16_t* legend,
                            uint32_t options, uint8_t type, const EFI_STRING_ID* labels,
                            uint16_t label_count, const PostKey* keys, uint16_t key_count,
                            uint8_t* choice, PostKey* key);

// `box` holds the box from kCreate to kClose. An update also waits briefly for a key.
EFI_STATUS ShowProgressBox(PostProgressOperation operation, const char16_t* title,
                           const char16_t* text, const char16_t* legend, uint64_t percent,
                           void** box, PostKey* key);

// Shows a box and returns; it replaces any earlier one, and goes after `seconds` unless that is 0.
// The timer given in `event` stays ours. EFI_NOT_READY unless the graphical UI is running.
EFI_STATUS ShowInfoBox(const char16_t* title, const char16_t* text, uint64_t seconds,
                       EFI_EVENT* event);
// Every action loop calls this between actions: a box whose time is up goes here, and not in its
// timer, which may have interrupted an edit of the screen's layers.
void CloseExpiredInfoBox();
// For a page that is about to be drawn. A box with a timer stays on top of it until its time is up;
// one without has no other way to go.
void CloseUntimedInfoBox();
void DrawInfoBox();

}  // namespace parlen
