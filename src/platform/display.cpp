#include "platform/display.h"

#include "platform/edid.h"
#include "platform/module_state.h"
#include "uefi/device_path.h"
#include "uefi/services.h"
#include "uefi/vendor/console_control.h"

namespace parlen {
namespace {

constexpr Resolution kFallbackResolution = {1024, 768};

struct DisplayAccess {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output = nullptr;
  // The mode before our first change, which is the one that the text console was laid out for.
  std::optional<Resolution> console_resolution;
};

std::optional<Resolution> ModeResolution(EFI_GRAPHICS_OUTPUT_PROTOCOL& output, uint32_t mode) {
  size_t size = 0;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* answer = nullptr;
  if (Failed(output.QueryMode(&output, mode, &size, &answer))) return std::nullopt;
  const PoolPtr<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> info(answer);
  if (!info || size == 0) return std::nullopt;
  return Resolution{info->HorizontalResolution, info->VerticalResolution};
}

EFI_STATUS SwitchMode(EFI_GRAPHICS_OUTPUT_PROTOCOL& output, uint32_t mode) {
  std::optional<Resolution>& console = State<DisplayAccess>().console_resolution;
  if (!console) console = GetGopResolution();
  return output.SetMode(&output, mode);
}

uint64_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

EFI_GRAPHICS_OUTPUT_PROTOCOL* GraphicsOutput() { return State<DisplayAccess>().output; }

void SetGraphicsOutput(EFI_GRAPHICS_OUTPUT_PROTOCOL* output) {
  State<DisplayAccess>().output = output;
}

// The console splitter's instance exists without a display; only a real one has a device path.
EFI_GRAPHICS_OUTPUT_PROTOCOL* LocateGop() {
  bool has_display = false;
  for (const EFI_HANDLE handle : LocateHandles(EFI_GRAPHICS_OUTPUT_PROTOCOL::kGuid)) {
    has_display |= HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle) != nullptr;
  }
  SetGraphicsOutput(has_display ? LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>() : nullptr);
  return GraphicsOutput();
}

std::optional<Resolution> GetGopResolution() {
  const auto* const output = GraphicsOutput();
  if (!output || !output->Mode || !output->Mode->Info) return std::nullopt;
  const auto& info = *output->Mode->Info;
  return Resolution{info.HorizontalResolution, info.VerticalResolution};
}

EFI_STATUS SetGopModeNearest(Resolution wanted) {
  auto* const output = GraphicsOutput();
  if (!output) return EFI_UNSUPPORTED;
  uint32_t nearest = 0;
  uint64_t least = UINT64_MAX;
  for (uint32_t mode = 0; mode < output->Mode->MaxMode; ++mode) {
    const auto size = ModeResolution(*output, mode);
    if (!size) continue;
    const uint64_t distance =
        Distance(size->width, wanted.width) + Distance(size->height, wanted.height);
    if (distance <= least) {
      least = distance;
      nearest = mode;
    }
  }
  SwitchMode(*output, nearest);
  return EFI_SUCCESS;
}

EFI_STATUS SetGopModeExact(Resolution wanted) {
  auto* const output = GraphicsOutput();
  if (!output) return EFI_UNSUPPORTED;
  for (uint32_t mode = 0; mode < output->Mode->MaxMode; ++mode) {
    if (ModeResolution(*output, mode) != wanted) continue;
    if (mode == output->Mode->Mode || !Failed(SwitchMode(*output, mode))) return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS SetNativeGopMode() {
  const auto* const active = LocateProtocol<EFI_EDID_ACTIVE_PROTOCOL>();
  if (active && active->Edid && active->SizeOfEdid >= sizeof(Edid)) {
    const auto& edid = *reinterpret_cast<const Edid*>(active->Edid);
    if (!(edid.features & Edid::kHasPreferredTiming)) return EFI_UNSUPPORTED;
    const Resolution preferred = {edid.horizontal.active(), edid.vertical.active()};
    if (!Failed(SetGopModeExact(preferred))) return EFI_SUCCESS;
  }
  return SetGopModeExact(kFallbackResolution);
}

void MakeRoomForTextConsole() {
  const auto console = State<DisplayAccess>().console_resolution;
  const auto current = GetGopResolution();
  if (console && current &&
      (current->width < console->width || current->height < console->height)) {
    SetGopModeExact(*console);
  }
}

void ClearGraphicsScreen() {
  const auto size = GetGopResolution();
  if (!size) return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black = 0;
  GraphicsOutput()->Blt(GraphicsOutput(), &black, EfiBltVideoFill, 0, 0, 0, 0, size->width,
                        size->height, 0);
}

std::optional<ConsoleMode> GetConsoleMode() {
  auto* const control = LocateProtocol<ConsoleControlProtocol>();
  ConsoleMode mode = ConsoleMode::kText;
  if (!control || Failed(control->GetMode(control, &mode, nullptr, nullptr))) return std::nullopt;
  return mode;
}

void SetConsoleMode(ConsoleMode mode) {
  if (auto* const control = LocateProtocol<ConsoleControlProtocol>()) {
    control->SetMode(control, mode);
  }
}

}  // namespace parlen
