#include "post/post_screen.h"

#include <algorithm>
#include <array>
#include <utility>

#include "boot/access.h"
#include "boot/hot_keys.h"
#include "browser/variable_cache.h"
#include "graphics/console/post_console.h"
#include "graphics/pointer.h"
#include "graphics/saved_screen.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/firmware_font.h"
#include "platform/hooks.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "platform/volume_files.h"
#include "post/bgrt.h"
#include "post/post_images.h"
#include "post/progress_bar.h"
#include "post/sign_on.h"
#include "resources/file_guids.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr uint64_t kHotKeyPollPeriod = Milliseconds(500);

enum Console : size_t { kGraphics, kControl, kTextInput, kTextOutput, kPointer, kConsoleCount };
constexpr EFI_GUID kConsoleProtocols[kConsoleCount] = {
    EFI_GRAPHICS_OUTPUT_PROTOCOL::kGuid, ConsoleControlProtocol::kGuid,
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL::kGuid, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::kGuid,
    MouseDriverProtocol::kGuid};

struct PostScreenState {
  std::array<ProtocolWatch, kConsoleCount> watches;
  std::array<bool, kConsoleCount> arrived{};
  bool drawn = false;
  bool finished = false;
  Event hot_key_poll;
};

PostScreenState& PostScreen() { return State<PostScreenState>(); }

bool IsQuietBootWanted() {
  Bytes value = GetCachedVariable(variable_index::kSetupEngine);
  if (value.size() < sizeof(VyxParlenSetup)) {
    if (auto stored = GetSetupVariable(variable_index::kSetupEngine)) value = std::move(*stored);
  }
  const auto engine = Load<VyxParlenSetup>(value);
  return engine && engine->quiet_boot != 0;
}

bool LogoIsShown() { return Post().quiet_boot && GraphicsOutput(); }

void FitTextScreenToConsole(bool may_change_mode) {
  if (!SystemTable().ConOut) return;
  const TextSize wanted = TextScreenSize();
  const auto console = QueryConsoleSize();
  if (!console || console->columns <= wanted.columns || console->rows <= wanted.rows) {
    ShrinkTextScreenToConsole();
  } else if (may_change_mode) {
    SetTextMode();
  }
}

void InitPostScreen() {
  if (std::exchange(PostScreen().drawn, true)) return;
  LocateGop();
  LoadLanguageTable();
  Post().quiet_boot = IsQuietBootWanted();
  FitTextScreenToConsole(!Post().quiet_boot);
  PrintSignOn();

  if (LogoIsShown()) {
    SetPostState(PostState::kLogo);
    SetConsoleMode(ConsoleMode::kGraphics);
    HookDrawLogo();
    ShowPostProgressBar();
  }
  if (!SystemTable().ConOut) return;
  if (!LogoIsShown()) {
    StopAnimationsAndClear();
    RedrawPostScreen();
  }
  HookPostScreenReady();
}

void RestoreGraphicsScreen(const SavedScreen& copy) {
  if (!copy.empty()) SetConsoleMode(ConsoleMode::kGraphics);
  copy.Restore();
  if (SystemTable().ConOut && !LogoIsShown()) {
    StopAnimationsAndClear();
    RedrawPostScreen();
  }
}

void FinishPostScreenSetup() {
  if (std::exchange(PostScreen().finished, true)) return;
  LoadBootHotKeys();
  const SavedScreen screen = LogoIsShown() ? SavedScreen::Capture() : SavedScreen();
  if (HookAfterLogo()) RestoreGraphicsScreen(screen);
  StartHotKeyPollTimer();
}

// Some firmware has all its consoles on one handle but names it only as the output handle. The
// key services are looked for on the input handle.
void ShareConsoleHandle() {
  EFI_SYSTEM_TABLE& system = SystemTable();
  if (!HandleProtocol<EFI_SIMPLE_TEXT_INPUT_PROTOCOL>(system.ConsoleOutHandle)) return;
  system.ConsoleInHandle = system.ConsoleOutHandle;
  UpdateSystemTableCrc();
}

bool IsPresent(Console console) {
  if (console == kGraphics) return GraphicsOutput() != nullptr;
  if (console == kTextInput) return SystemTable().ConIn != nullptr;
  return !LocateHandles(kConsoleProtocols[console]).empty();
}

void ConsoleArrivalNotify(Console console) {
  if (console == kGraphics) LocateGop();
  auto& arrived = PostScreen().arrived;
  if (GetPostState() >= PostState::kEnteringSetup || arrived[console] || !IsPresent(console))
    return;
  arrived[console] = true;
  if (console == kTextInput) ShareConsoleHandle();

  if (!arrived[kGraphics] || !arrived[kControl] || !arrived[kTextOutput]) return;
  InitPostScreen();
  if (SystemTable().ConIn) FinishPostScreenSetup();
}

// Returns the number of text rows that the picture covers.
size_t DrawPostScreenImage() {
  if (!GraphicsOutput()) return 0;
  const auto file = ReadRawFileFromFv(files::kPostScreenImage);
  if (!file) return 0;
  // The console centres the cells of its own mode, which may hold more rows or columns than the
  // text screen uses: the picture's corner is that of the console's first cell.
  const TextSize console = QueryConsoleSize().value_or(TextScreenSize());
  const auto margin = [](int64_t screen, size_t cells, size_t cell_size) {
    return std::max<int64_t>(screen - cells * cell_size, 0) / 2;
  };
  const ImagePosition corner = {Placement::kTopLeft,
                                margin(DisplaySize().width, console.columns, kGlyphCellWidth),
                                margin(DisplaySize().height, console.rows, kGlyphCellHeight)};
  HideMouse();
  const auto size = DrawImage(file->bytes(), corner, ImageFit::kKeepMode);
  ReinstallBgrt();
  return size ? (size->height + kGlyphCellHeight - 1) / kGlyphCellHeight : 0;
}

}  // namespace

EFI_STATUS RegisterConsoleNotifies() {
  for (const Console console : {kGraphics, kControl, kTextInput, kTextOutput, kPointer}) {
    auto watch = WatchProtocol(kConsoleProtocols[console], [=] { ConsoleArrivalNotify(console); });
    // Without the others the POST flow still draws the screen; without this one nobody would
    // learn of a new display.
    if (!watch && console == kGraphics) return watch.status();
    if (!watch) continue;
    PostScreen().watches[console] = std::move(*watch);
    PostScreen().watches[console].event.Signal();  // it may be there already
  }
  return EFI_SUCCESS;
}

void UnregisterConsoleNotifies() {
  for (ProtocolWatch& watch : PostScreen().watches) watch.event.Close();
  CloseHotKeyPollTimer();
}

void EnsurePostScreen() {
  InitPostScreen();
  FinishPostScreenSetup();
}

void RedrawPostScreen() {
  if (!SystemTable().ConOut) return;
  const bool post_is_over = GetPostState() > PostState::kInSetup;
  if (!post_is_over) SetPostState(PostState::kTextScreen);
  SetConsoleMode(ConsoleMode::kText);
  MakeRoomForTextConsole();
  FitTextScreenToConsole(true);
  ClearConsole(kNormalText);
  if (post_is_over) {
    ReinstallBgrt();
    return;
  }
  ShowPostConsole(DrawPostScreenImage());
  HookTextPostScreenDrawn();
  RefreshMouse();
}

void StartHotKeyPollTimer() {
  Event& poll = PostScreen().hot_key_poll;
  if (poll) return;
  auto timer = CreateTimerEvent(TimerPeriodic, kHotKeyPollPeriod, HookPollHotKeys);
  if (!timer) return;
  poll = std::move(*timer);
  poll.Signal();
}

void CloseHotKeyPollTimer() { PostScreen().hot_key_poll.Close(); }

bool PauseHotKeyPoll() { return static_cast<bool>(std::exchange(PostScreen().hot_key_poll, {})); }

}  // namespace parlen
