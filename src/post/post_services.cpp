#include "post/post_services.h"

#include <algorithm>

#include "graphics/console/post_console.h"
#include "graphics/saved_screen.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/firmware_font.h"
#include "platform/hii_strings.h"
#include "platform/post_state.h"
#include "platform/text.h"
#include "post/bgrt.h"
#include "post/boot_flow.h"
#include "post/post_images.h"
#include "post/post_screen.h"
#include "post/progress_bar.h"
#include "uefi/services.h"
#include "ui/dialogs/post_boxes.h"
#include "ui/dialogs/selection_popup.h"

namespace parlen {
namespace {

bool HasConsole() { return SystemTable().ConOut != nullptr; }

EFI_STATUS CheckMessagesAllowed() {
  if (!Post().post_messages_enabled) return EFI_UNSUPPORTED;
  return HasConsole() ? EFI_SUCCESS : EFI_NOT_READY;
}

// Turns one of our functions into an operation of a protocol.
template <auto Function, typename... Arguments>
EFI_STATUS EFIAPI Operation(Arguments... arguments) {
  return Function(arguments...);
}

// The same for one that draws or reads keys.
template <auto Function, typename... Arguments>
EFI_STATUS EFIAPI ConsoleOperation(Arguments... arguments) {
  return HasConsole() ? Function(arguments...) : EFI_NOT_READY;
}

EFI_STATUS PostMessageLine(const char16_t* text) { return PostMessage(TextOrEmpty(text)); }

EFI_STATUS PostMessageEx(const char16_t* text, uint64_t flags) {
  if (const EFI_STATUS status = CheckMessagesAllowed(); Failed(status)) return status;
  if (flags != PostServicesProtocol::kNoLineAdvance) return EFI_UNSUPPORTED;
  WritePostMessage(TextOrEmpty(text), MessageMode::kInline);
  return EFI_SUCCESS;
}

EFI_STATUS DrawQuietBootText(const char16_t* text, int64_t x, int64_t y, uint32_t placement,
                             uint32_t foreground, uint32_t background) {
  if (!LocateGop() || Failed(LocateHiiProtocols()) || !GetGopResolution() || !Post().quiet_boot) {
    return EFI_UNSUPPORTED;
  }
  if (TextOrEmpty(text).empty()) return EFI_SUCCESS;
  const auto line = RenderStringToImage(text, foreground, background);
  if (!line) return line.status();
  const Size size = {static_cast<int>(line->width), static_cast<int>(line->height)};
  BlitWithPlacement({line->pixels.data(), size}, {Placement{placement}, x, y});
  return EFI_SUCCESS;
}

EFI_STATUS PostMessageBox(const char16_t* title, const char16_t* text, uint8_t type,
                          uint8_t* choice) {
  const SavedScreen screen =
      GetPostState() == PostState::kTextScreen ? SavedScreen::Capture() : SavedScreen();
  const EFI_STATUS status = ShowTextMessageBox(title, text, type, choice);
  screen.Restore();
  return status;
}

EFI_STATUS SetPostCursor(uint64_t column, uint64_t row) {
  if (column >= TextScreenSize().columns || row >= TextScreenSize().rows) return EFI_UNSUPPORTED;
  PostConsole().cursor_column = column;
  PostConsole().cursor_row = row;
  return EFI_SUCCESS;
}

EFI_STATUS GetPostCursor(uint64_t* column, uint64_t* row) {
  if (!column || !row) return EFI_INVALID_PARAMETER;
  *column = std::min(PostConsole().cursor_column, TextScreenSize().columns - 1);
  *row = std::min(PostConsole().cursor_row, TextScreenSize().rows - 1);
  return EFI_SUCCESS;
}

EFI_STATUS InitPostProgressBar(uint64_t x, uint64_t y, uint64_t width, uint64_t height,
                               uint64_t steps) {
  const EFI_STATUS status = SetUpPostProgressBar(x, y, width, height, steps);
  return Failed(status) ? status : EFI_UNSUPPORTED;
}

EFI_STATUS StepPostProgressBar() {
  AdvancePostProgressBar();
  return EFI_UNSUPPORTED;
}

uint32_t EFIAPI GetPostStateNumber() { return static_cast<uint32_t>(GetPostState()); }

EFI_STATUS SetPostAttribute(uint8_t attribute) {
  PostConsole().attribute = attribute;
  return EFI_SUCCESS;
}

EFI_STATUS GetPostAttribute(uint8_t* attribute) {
  if (!attribute) return EFI_INVALID_PARAMETER;
  *attribute = PostConsole().attribute;
  return EFI_SUCCESS;
}

EFI_STATUS PostSelectionMenu(EFI_HII_HANDLE package, EFI_STRING_ID title, uint64_t,
                             const PostSelectionItem* items, uint16_t count, uint16_t* choice) {
  if (GetPostState() < PostState::kBootFlow) return EFI_NOT_READY;
  if (!choice || (!items && count != 0)) return EFI_INVALID_PARAMETER;
  const auto chosen = RunSelectionPopup(package, title, {items, count});
  if (chosen) *choice = static_cast<uint16_t>(*chosen);
  return chosen.status();
}

EFI_STATUS RejectPostCall() { return EFI_UNSUPPORTED; }

EFI_STATUS InvalidateBgrt() {
  ReinstallBgrt();
  return EFI_SUCCESS;
}

constexpr PostServicesProtocol kPostServices = {
    Operation<PostBootFlow>,
    Operation<PostMessageLine>,
    Operation<PostMessageEx>,
    ConsoleOperation<DrawQuietBootText>,
    ConsoleOperation<PostMessageBox>,
    Operation<SwitchToPostScreen>,
    Operation<SetPostCursor>,
    Operation<GetPostCursor>,
    Operation<InitPostProgressBar>,
    Operation<StepPostProgressBar>,
    GetPostStateNumber,
    ConsoleOperation<ShowInfoBox>,
    Operation<SetPostAttribute>,
    ConsoleOperation<PostSelectionMenu>,
    ConsoleOperation<ShowMessageBoxEx>,
    ConsoleOperation<ShowProgressBox>,
    Operation<GetPostAttribute>,
    ConsoleOperation<RejectPostCall>,
};

constexpr BgrtInvalidateProtocol kBgrtInvalidate = {Operation<InvalidateBgrt>};

}  // namespace

const PostServicesProtocol* PostServicesInterface() { return &kPostServices; }

const BgrtInvalidateProtocol* BgrtInvalidateInterface() { return &kBgrtInvalidate; }

EFI_STATUS PostMessage(std::u16string_view text) {
  const EFI_STATUS status = CheckMessagesAllowed();
  if (!Failed(status)) WritePostMessage(text, MessageMode::kLine);
  return status;
}

EFI_STATUS SwitchToPostScreen() {
  if (!Post().post_messages_enabled) return EFI_UNSUPPORTED;
  SignalProtocolEvent(kPostScreenSwitchEventGuid);
  if (!Post().quiet_boot || !LocateGop()) return EFI_UNSUPPORTED;
  Post().quiet_boot = false;
  StopAnimationsAndClear();
  ResetPostScrollRegion();
  RedrawPostScreen();
  return EFI_SUCCESS;
}

}  // namespace parlen
