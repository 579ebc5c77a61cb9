#include "virtual_board/console_control.h"

#include "platform/events.h"
#include "platform/module_state.h"
#include "uefi/console.h"
#include "uefi/device_path.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

using TextOutput = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

// A text console that draws on a display, with the operations that it had before they were gated.
struct Screen {
  TextOutput* console;
  TextOutput own;
};

struct ConsoleControlState {
  ConsoleMode mode = ConsoleMode::kText;
  std::vector<Screen> screens;
  Event ready_to_boot;
};

ConsoleControlState& Control() { return State<ConsoleControlState>(); }

template <auto kOperation, typename... Arguments>
EFI_STATUS EFIAPI InTextModeOnly(TextOutput* console, Arguments... arguments) {
  if (Control().mode == ConsoleMode::kGraphics) return EFI_SUCCESS;
  for (const Screen& screen : Control().screens) {
    if (screen.console == console) return (screen.own.*kOperation)(console, arguments...);
  }
  return EFI_INVALID_PARAMETER;
}

void Gate(TextOutput* console) {
  Control().screens.push_back({console, *console});
  console->Reset = InTextModeOnly<&TextOutput::Reset, bool>;
  console->OutputString = InTextModeOnly<&TextOutput::OutputString, const char16_t*>;
  console->ClearScreen = InTextModeOnly<&TextOutput::ClearScreen>;
  console->EnableCursor = InTextModeOnly<&TextOutput::EnableCursor, bool>;
}

void GateScreens() {
  for (EFI_HANDLE handle : LocateHandles(EFI_GRAPHICS_OUTPUT_PROTOCOL::kGuid)) {
    auto* console = HandleProtocol<TextOutput>(handle);
    if (console && HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle)) Gate(console);
  }
  if (Control().screens.empty() && SystemTable().ConOut) Gate(SystemTable().ConOut);
}

EFI_STATUS EFIAPI GetMode(ConsoleControlProtocol*, ConsoleMode* mode, bool* graphics_exists,
                          bool* input_locked) {
  if (mode) *mode = Control().mode;
  if (graphics_exists) *graphics_exists = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
  if (input_locked) *input_locked = false;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(ConsoleControlProtocol*, ConsoleMode mode) {
  if (mode != ConsoleMode::kText && mode != ConsoleMode::kGraphics) return EFI_INVALID_PARAMETER;
  SetScreenMode(mode);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LockStdIn(ConsoleControlProtocol*, const char16_t*) { return EFI_UNSUPPORTED; }

constexpr ConsoleControlProtocol kConsoleControl{GetMode, SetMode, LockStdIn};

}  // namespace

void InstallConsoleControl() {
  GateScreens();
  // Loaders do not know this service: their text must show, and the logo stays until it comes.
  auto event = Event::Create(
      EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [] { Control().mode = ConsoleMode::kText; },
      &EFI_EVENT_GROUP_READY_TO_BOOT);
  if (event) Control().ready_to_boot = std::move(*event);
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kConsoleControl);
}

void SetScreenMode(ConsoleMode mode) {
  if (mode == Control().mode) return;
  Control().mode = mode;
  for (const Screen& screen : Control().screens) {
    screen.own.EnableCursor(screen.console, false);
    screen.own.ClearScreen(screen.console);
  }
}

}  // namespace parlen::virtual_board
