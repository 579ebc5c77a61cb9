// The mouse pointer, over the pointer service of another driver. Everything here is harmless when
// there is no such service.
#pragma once

#include <optional>

#include "graphics/geometry.h"
#include "platform/input.h"
#include "uefi/types.h"
#include "uefi/vendor/pointer.h"

namespace parlen {

// Locates the service and keeps the pointer inside the canvas of the current graphics mode.
void InitMouse();
// The service that InitMouse found, or null.
MouseDriverProtocol* MouseInterface();

// Hide the pointer before touching the screen directly, and refresh it afterwards.
void HideMouse();
EFI_STATUS RefreshMouse();
void StopMouse();

// Lets the service and the compositor share the pointer of the live screen context.
// EFI_UNSUPPORTED without the service or the context.
EFI_STATUS BindMousePointerBlock();
// InitMouse and BindMousePointerBlock.
void StartMouse();

// Nothing without the service.
std::optional<PointerState> ReadPointerState();
// What the last ReadPointerState gave.
const PointerState& LastPointerState();
// Where the pointer is now, without counting as a read.
std::optional<Point> PointerPosition();
void SetPointerPosition(Point position);

}  // namespace parlen
