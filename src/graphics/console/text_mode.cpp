// The choice of the console's text mode.
#include <algorithm>
#include <span>

#include "graphics/console/text_screen.h"
#include "platform/display.h"
#include "platform/setup_variable.h"
#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct [[gnu::packed]] GraphicsConsoleMode {
  uint32_t number;
  uint32_t columns_and_rows[2];
  uint32_t width;
  uint32_t height;
  uint8_t unused[5];
};
static_assert(sizeof(GraphicsConsoleMode) == 25);

// What the board's graphics console keeps behind its interface.
struct GraphicsConsole {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL text_output;
  uint32_t signature;
  uint8_t unused[20];
  const GraphicsConsoleMode* modes;
};
static_assert(offsetof(GraphicsConsole, signature) == 80 &&
              offsetof(GraphicsConsole, modes) == 104);
constexpr uint32_t kGraphicsConsoleSignature = 0x54445348;  // "HSDT"
// The full-HD text modes: 1920 wide, and 1080 or 1200 high.
constexpr uint32_t kFullHdWidth = 1920;
constexpr uint32_t kFullHdHeights[] = {1080, 1200};

std::optional<size_t> FullHdTextMode(size_t mode_count) {
  const GraphicsConsole* found = nullptr;
  for (const EFI_HANDLE handle : LocateHandles(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::kGuid)) {
    const auto* const console = reinterpret_cast<const GraphicsConsole*>(
        HandleProtocol<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(handle));
    if (console && console->signature == kGraphicsConsoleSignature) found = console;
  }
  if (!found || !found->modes) return std::nullopt;
  for (const GraphicsConsoleMode& mode : std::span(found->modes, mode_count)) {
    if (mode.width == kFullHdWidth &&
        std::ranges::find(kFullHdHeights, mode.height) != std::end(kFullHdHeights)) {
      return mode.number;
    }
  }
  return std::nullopt;
}

std::optional<TextSize> QueryMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, size_t mode) {
  TextSize size;
  if (Failed(console.QueryMode(&console, mode, &size.columns, &size.rows))) return std::nullopt;
  return size;
}

std::optional<size_t> TextModeForSize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, TextSize size) {
  const size_t mode_count = console.Mode->MaxMode > 0 ? console.Mode->MaxMode : 0;
  const auto setup = ReadSetupVariable();
  if (setup && setup->full_hd_text_mode) {
    if (const auto mode = FullHdTextMode(mode_count)) return mode;
  }
  for (size_t mode = 0; mode < mode_count; ++mode) {
    if (QueryMode(console, mode) == size) return mode;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TextSize> QueryConsoleSize() {
  auto* const console = SystemTable().ConOut;
  return console ? QueryMode(*console, console->Mode->Mode) : std::nullopt;
}

void ShrinkTextScreenToConsole() {
  const TextSize wanted = TextScreenSize();
  const TextSize console = QueryConsoleSize().value_or(kFallbackTextSize);
  SetTextScreenSize(
      {std::min(console.columns, wanted.columns), std::min(console.rows, wanted.rows)});
}

void SetTextMode() {
  auto* const console = SystemTable().ConOut;
  if (!console) return;
  MakeRoomForTextConsole();
  console->Reset(console, false);
  const auto mode = TextModeForSize(*console, TextScreenSize());
  if (!mode || Failed(console->SetMode(console, *mode))) {
    SetTextScreenSize(kFallbackTextSize);
    console->SetMode(console, 0);
  }
  ForgetConsoleContents();
}

}  // namespace parlen
