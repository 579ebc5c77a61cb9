// The pointer service: position, buttons, and the drawing of the pointer between two composes.
#pragma once

#include "uefi/types.h"

namespace parlen {

enum class PointerEvent : uint32_t {
  kNone = 0,
  kRightClick = 1,
  kLeftClick = 2,
  kLeftDoubleClick = 4,
  kLeftDrag = 6,
  kLeftRelease = 9,
  kLeftRepeat = 21,
  kRightRelease = 22,
};

// Shared between the screen context and the service.
struct PointerBlock {
  // Filled by the service. Pixels of the key colour in the image are transparent.
  const uint32_t* x;
  const uint32_t* y;
  const uint32_t* image;
  void* service_data;
  uint32_t image_width;
  uint32_t image_height;
  EFI_EVENT blink_timer;
  // Set while the compositor has cancelled the blink timer.
  uint8_t blink_stopped;
  // Filled by the screen context. The shown buffer is as large as the pointer's bounds.
  const uint32_t* shown_buffer;
  // The canvas pixel at the screen's top left. Negative where a larger screen shows the canvas in
  // its middle.
  const int32_t* viewport_x;
  const int32_t* viewport_y;
};
static_assert(sizeof(PointerBlock) == 80);

struct MouseDriverProtocol {
  static constexpr EFI_GUID kGuid = Guid("C7A7030C-C3D8-45EE-BED9-5D9E76762953");

  void* Reserved0;
  EFI_STATUS(EFIAPI* Poll)(MouseDriverProtocol* This);
  EFI_STATUS(EFIAPI* SetBounds)
  (MouseDriverProtocol* This, uint32_t Left, uint32_t Top, uint32_t Right, uint32_t Bottom);
  void* Reserved3;
  EFI_STATUS(EFIAPI* Hide)(MouseDriverProtocol* This);
  EFI_STATUS(EFIAPI* Refresh)(MouseDriverProtocol* This);
  EFI_STATUS(EFIAPI* GetPosition)
  (MouseDriverProtocol* This, uint32_t* X, uint32_t* Y, int32_t* Wheel);
  EFI_STATUS(EFIAPI* SetPosition)(MouseDriverProtocol* This, uint32_t X, uint32_t Y);
  void* Reserved8;
  EFI_STATUS(EFIAPI* GetButtonEvent)(MouseDriverProtocol* This, PointerEvent* Event);
  void* Reserved10[2];
  EFI_STATUS(EFIAPI* Stop)(MouseDriverProtocol* This);  // Also lets go of the pointer block.
  void* Reserved13[3];
  EFI_STATUS(EFIAPI* SetScreenKept)
  (MouseDriverProtocol* This,
   bool Kept);  // False: the screen was redrawn under the pointer.
  void* Reserved17[2];
  EFI_STATUS(EFIAPI* BindPointerBlock)(MouseDriverProtocol* This, PointerBlock* Block);
};
static_assert(offsetof(MouseDriverProtocol, BindPointerBlock) == 19 * sizeof(void*));

}  // namespace parlen
