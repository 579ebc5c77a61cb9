#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "graphics/screen.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/hardware.h"
#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct CompositorState {
  bool busy = false;
  bool screen_is_stale = false;
  bool smi_was_enabled = false;  // At the start of any compose so far.
  size_t last_layer_count = 0;
  std::optional<Point> resting_pointer;  // Where it was when the keyboard last placed the viewport.
};

// Keeps out other composes, hardware interrupts and system-management interrupts.
class ScreenLock {
 public:
  explicit ScreenLock(CompositorState& state)
      : state_(state),
        pic1_mask_(ReadPort<uint8_t>(kPic1MaskPort)),
        pic2_mask_(ReadPort<uint8_t>(kPic2MaskPort)) {
    state_.smi_was_enabled |= (ReadPort<uint32_t>(kSmiEnablePort) & kGlobalSmiEnable) != 0;
    SetInterruptMasks(kAllLines, kAllLines);
    SetSmiEnable(0);
    state_.busy = true;
  }
  ScreenLock(const ScreenLock&) = delete;
  ScreenLock& operator=(const ScreenLock&) = delete;

  ~ScreenLock() {
    state_.busy = false;
    if (state_.smi_was_enabled) SetSmiEnable(kGlobalSmiEnable);
    SetInterruptMasks(pic1_mask_, pic2_mask_);
  }

 private:
  static constexpr uint16_t kPic1MaskPort = 0x21;
  static constexpr uint16_t kPic2MaskPort = 0xA1;
  static constexpr uint8_t kAllLines = 0xFF;
  static constexpr uint16_t kSmiEnablePort = kAcpiIoBase + 0x30;
  static constexpr uint32_t kGlobalSmiEnable = 1 << 0;
  static constexpr uint32_t kEndOfSmi = 1 << 1;

  static void SetInterruptMasks(uint8_t pic1, uint8_t pic2) {
    WritePort(kPic1MaskPort, pic1);
    WritePort(kPic2MaskPort, pic2);
  }

  static void SetSmiEnable(uint32_t bits) {
    const uint32_t others = ReadPort<uint32_t>(kSmiEnablePort) & ~(kGlobalSmiEnable | kEndOfSmi);
    WritePort(kSmiEnablePort, others | bits);
  }

  CompositorState& state_;
  uint8_t pic1_mask_;
  uint8_t pic2_mask_;
};

std::optional<Point> BoundPointerPosition(const PointerBlock& block) {
  if (!block.x || !block.y) return std::nullopt;
  return Point{static_cast<uint16_t>(*block.x), static_cast<uint16_t>(*block.y)};
}

// Stops the service's redrawing of the pointer for a while, unless that is stopped already.
class BlinkPause {
 public:
  explicit BlinkPause(PointerBlock& block)
      : block_(block), restart_(block.blink_timer && !block.blink_stopped) {
    if (!restart_) return;
    block_.blink_stopped = true;
    BootServices().SetTimer(block_.blink_timer, TimerCancel, 0);
  }
  BlinkPause(const BlinkPause&) = delete;
  BlinkPause& operator=(const BlinkPause&) = delete;

  ~BlinkPause() {
    if (!restart_) return;
    BootServices().SetTimer(block_.blink_timer, TimerPeriodic, kBlinkPeriod);
    block_.blink_stopped = false;
  }

 private:
  static constexpr uint64_t kBlinkPeriod = Milliseconds(25);

  PointerBlock& block_;
  bool restart_;
};

// Has the pointer in the canvas for as long as it lives, so that sending a rectangle does not erase
// it. This spares a third buffer of the canvas's size, and copying into it at every compose.
class PointerOverlay {
 public:
  PointerOverlay(Surface canvas, const PointerBlock& block) : canvas_(canvas) {
    const std::optional<Point> position = BoundPointerPosition(block);
    if (!position || !block.image) return;
    const ConstSurface shape(block.image, {static_cast<uint16_t>(block.image_width),
                                           static_cast<uint16_t>(block.image_height)});
    auto covered = AllocImageBuffer(shape.size());
    if (!covered) return;
    at_ = *position;
    covered_ = std::move(*covered);
    CopyRectFromBuffer(canvas_, at_, covered_);
    BlitAlphaImage(canvas_, at_, shape, /*per_pixel_alpha=*/false);
  }
  PointerOverlay(const PointerOverlay&) = delete;
  PointerOverlay& operator=(const PointerOverlay&) = delete;
  ~PointerOverlay() { CopyRectToBuffer(canvas_, at_, covered_); }

 private:
  Surface canvas_;
  Point at_;
  Image covered_;
};

// The viewport jumps to one end of the canvas when the pointer comes near that edge of the screen.
bool PanAxis(int32_t& viewport, int pointer, int mode, int canvas) {
  constexpr int kEdge = 20;
  const int before = viewport;
  if (pointer > before + mode - kEdge) {
    viewport = canvas - mode;
  } else if (pointer < before + kEdge) {
    viewport = 0;
  }
  return static_cast<int>(viewport) != before;
}

// Returns whether the viewport moved.
bool PanViewportToPointer(ScreenContext& screen, CompositorState& state) {
  const std::optional<Point> pointer = BoundPointerPosition(screen.pointer_block);
  if (!pointer || pointer == state.resting_pointer) return false;
  state.resting_pointer.reset();
  const bool across =
      screen.mode.width < screen.canvas.width &&
      PanAxis(screen.viewport_x, pointer->x, screen.mode.width, screen.canvas.width);
  const bool down =
      screen.mode.height < screen.canvas.height &&
      PanAxis(screen.viewport_y, pointer->y, screen.mode.height, screen.canvas.height);
  return across || down;
}

// Along an axis where the screen is smaller than the canvas: the end that holds the area's end.
int32_t PannedTo(int area_end, int mode, int canvas, int32_t viewport) {
  if (mode >= canvas) return viewport;
  return area_end > mode ? canvas - mode : 0;
}

// Returns whether the viewport moved.
bool PanViewportToArea(ScreenContext& screen, CompositorState& state, Rect area) {
  state.resting_pointer = BoundPointerPosition(screen.pointer_block);
  const int32_t x =
      PannedTo(area.right(), screen.mode.width, screen.canvas.width, screen.viewport_x);
  const int32_t y =
      PannedTo(area.bottom(), screen.mode.height, screen.canvas.height, screen.viewport_y);
  const bool across = std::exchange(screen.viewport_x, x) != x;
  const bool down = std::exchange(screen.viewport_y, y) != y;
  return across || down;
}

// Brings that area of the shown buffer up to date, and returns whether that changed it.
bool UpdateShown(ScreenContext& screen, Rect area) {
  const Surface composed = screen.compose.surface().Crop(area);
  const Surface shown = screen.shown.surface().Crop(area);
  for (int y = 0; y < shown.height(); ++y) {
    const std::span<Color> row = shown.Row(y);
    if (std::memcmp(row.data(), composed.Row(y).data(), row.size_bytes()) == 0) continue;
    CopyRectToBuffer(shown, {0, y}, composed.Crop({0, y, shown.width(), shown.height()}));
    return true;
  }
  return false;
}

// Retires the pending layers, and returns the rectangles of those that changed the picture. A layer
// finds nothing left to change inside a rectangle that came before it, so when large layers are
// likely to be pending the walk starts with them, at the bottom.
std::vector<Rect> RetirePendingLayers(ScreenContext& screen, CompositorState& state) {
  DisplayList& layers = screen.layers;
  const bool upward = std::exchange(state.last_layer_count, layers.size()) != layers.size() ||
                      (screen.background_layer.listed() && screen.background_layer.pending);
  std::vector<Rect> changed;
  for (Layer* next = upward ? layers.bottom() : layers.top(); next;) {
    Layer& layer = *next;
    next = upward ? DisplayList::Above(layer) : DisplayList::Below(layer);
    if (!layer.pending) continue;
    if (UpdateShown(screen, layer.rect())) changed.push_back(layer.rect());
    layers.Retire(layer);
  }
  return changed;
}

void SendToScreen(ScreenContext& screen, std::span<const Rect> areas) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output = GraphicsOutput();
  if (!output || areas.empty()) return;
  const PointerOverlay pointer(screen.compose, screen.pointer_block);
  const Rect viewport = screen.viewport();
  auto* canvas =
      reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(screen.compose.surface().pixels());
  for (const Rect area : areas) {
    const Rect part = area.Intersect(viewport);
    if (part.empty()) continue;
    output->Blt(output, canvas, EfiBltBufferToVideo, part.x, part.y, part.x - screen.viewport_x,
                part.y - screen.viewport_y, part.width, part.height,
                screen.canvas.width * sizeof(Color));
  }
}

}  // namespace

void ResendScreen() { State<CompositorState>().screen_is_stale = true; }

EFI_STATUS ComposeScreen(std::optional<Rect> reveal) {
  ScreenContext& screen = Screen();
  CompositorState& state = State<CompositorState>();
  if (!screen.live()) return EFI_INVALID_PARAMETER;
  if (state.busy) return EFI_ACCESS_DENIED;
  const ScreenLock lock(state);
  const RaisedPriority priority(TPL_NOTIFY);
  const BlinkPause pause(screen.pointer_block);

  const bool panned = screen.virtual_canvas() && (reveal ? PanViewportToArea(screen, state, *reveal)
                                                         : PanViewportToPointer(screen, state));
  screen.layers.Compose(screen.compose);
  std::vector<Rect> changed = RetirePendingLayers(screen, state);
  if (std::exchange(state.screen_is_stale, false) || panned) {
    ClearScreenMargins();
    changed = {screen.bounds()};
  }
  SendToScreen(screen, changed);
  return EFI_SUCCESS;
}

}  // namespace parlen
